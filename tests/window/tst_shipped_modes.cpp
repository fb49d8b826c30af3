/*
 * Plays key presses against the shipped configuration and compares what they do with a separately
 * written model of the intended behaviour. KeyPlayer turns the steps into bytes or binding names;
 * a binding's script runs in the interpreter, whose actions are only logged, and the log comes
 * back to the player as that key's result. Mode switches are the exception: they are logged and
 * also applied to the player's own reader. Both kinds of result therefore end up in one byte
 * string, which intended must predict exactly.
 */
#include "tests/input/KeyPlayer.h"

#include "script/ScriptActions.h"
#include "script/ScriptInterpreter.h"

#include <QTest>

namespace {

// Writes down what scripts do; keyboard modes also go to the key reader.
class RecordedActions : public ScriptActions {
public:
    // Borrowed from the KeyPlayer, which is built later; it must be set before a script can switch
    // a mode, as toggleKbdMode uses it unchecked.
    KeyReader* reader = nullptr;
    // Entries are joined without separators, and the player's callback empties the log after each
    // binding.
    QByteArray log;

    void send(const QString& text) override { log += "send(" + text.toUtf8() + ")"; }
    void pasteClipboard() override { log += "paste"; }
    bool sendKey(const QString& name) override {
        log += "key(" + name.toUtf8() + ")";
        return true;
    }
    bool oneShot(const QString& modifier) override {
        log += "one-shot(" + modifier.toUtf8() + ")";
        return true;
    }
    // With no letter ever pending, a script that asks takes the same path on each press, and
    // suggestions show up only in the log.
    bool charProposed() const override { return false; }
    void pickChar(const QStringList&) override { log += "pick-char"; }
    void pickKey(const QStringList&) override { log += "pick-key"; }
    void pickControl(const QString&, const QString&, const QString&) override {
        log += "pick-control";
    }
    void report(const QString&) override {}
    void suggestChar(const QString& chars) override { log += "suggest(" + chars.toUtf8() + ")"; }
    void shiftLockCapsLock() override { log += "shift-lock"; }
    void acceptPendingChar() override {}
    void askAndSendChar() override { log += "char-dialog"; }
    void askAndSendHexChar() override { log += "hex-dialog"; }
    void askAndSendString() override { log += "string-dialog"; }
    void showFile(const QString&) override { log += "show-file"; }
    void scrollHome() override { log += "home"; }
    void scrollPages(int pages) override { log += "scroll(" + QByteArray::number(pages) + ")"; }
    std::string screenText() const override { return {}; }
    void zoom(int steps) override { log += "zoom(" + QByteArray::number(steps) + ")"; }
    void predictKey(const QString& letters) override { log += "predict(" + letters.toUtf8() + ")"; }
    bool predictNext() override { return false; }
    bool predictErase() override { return false; }
    // Logging alone would leave the reader in its old mode, and later keys of the same play would
    // be looked up wrongly.
    void toggleKbdMode(const QString& mode) override {
        log += "mode(" + mode.toUtf8() + ")";
        reader->toggleMode(mode);
    }
    void toggleFullScreen() override { log += "fullscreen"; }
    void hideWindow() override { log += "hide"; }
    void quit() override { log += "quit"; }
    void addMenuItem(const QString&, const QString&) override {}
    void askAndSearch() override { log += "search-dialog"; }
    void search(const std::string& text) override {
        log += "search(" + QByteArray::fromStdString(text) + ")";
    }
    void searchNext(int direction) override {
        log += "search-next(" + QByteArray::number(direction) + ")";
    }
};

// What the shipped file means a key to do. toggled: the modes switched on;
// held: Shift, Control, Alt as held; caps: Caps Lock on.
QByteArray intended(const QString& key, bool longPress, const QStringList& toggled,
                    const QStringList& held, bool caps) {
    // The order of the tests below is the precedence of the rules: mode keys first, then keypad
    // typing, shortcuts, and last what a plain keyboard sends.
    const bool digits = toggled.contains("digits");
    // Digits wins when both modes are on, so 2 then types "2" instead of proposing letters.
    const bool keypad = toggled.contains("keypad") && !digits;
    const bool shift = held.contains("Shift"), control = held.contains("Control"),
               alt = held.contains("Alt");
    static const QMap<QString, QByteArray> letters{{"2", "abc2"}, {"7", "pqrs7"}, {"0", " 0"}};
    // A long # does this in each mode and with whatever modifiers are held; a short one is special
    // only while keypad is on, even under digits.
    if (key == "#" && longPress)
        return "mode(keypad)";
    if (key == "#" && toggled.contains("keypad"))
        return "mode(digits)";
    // Held modifiers make no difference here: in keypad mode Control with 0 still proposes a space
    // and never reaches the zoom rule below.
    if (keypad && letters.contains(key))
        return longPress ? "send(" + key.toUtf8() + ")" : "suggest(" + letters[key] + ")";
    if (keypad && key == "*")
        return "shift-lock";
    // The shortcuts compare the whole list, so an extra modifier turns them off: Control+Alt+0
    // falls through and types Escape and "0". A long press acts like a short one.
    if (key == "0" && held == QStringList{"Control"})
        return "zoom(0)";
    if (key == "PageUp" && held == QStringList{"Shift"})
        return "scroll(-1)";
    if (key == "Up" && held == QStringList{"Shift", "Control"})
        return "search-next(-1)";
    if (key == "F" && held == QStringList{"Shift", "Control"})
        return "search-dialog";
    // The usual xterm modifier number: Control+Alt gives 1 + 2 + 4 = 7, so PageUp sends
    // "\x1b[5;7~". With nothing held it is 1 and is left out.
    const int parameter = 1 + (shift ? 1 : 0) + (alt ? 2 : 0) + (control ? 4 : 0);
    const QByteArray modified = parameter > 1 ? ";" + QByteArray::number(parameter) : "";
    QByteArray typed;
    if (key == "PageUp")
        return "\x1b[5" + modified + "~";
    if (key == "Up")
        return parameter > 1 ? "\x1b[1" + modified + "A" : "\x1b[A";
    // Control takes a letter's distance from @, so H (72 - 64) gives byte 8, whatever Shift and
    // Caps Lock say. Without Control, Shift and Caps Lock cancel each other. Control+2 is a zero
    // byte, built with an explicit length because a string literal would end before it.
    if (key == "Return")
        typed = "\r";
    else if (key == "H" || key == "F")
        typed = control ? QByteArray(1, char(key[0].unicode() - '@'))
                        : (shift != caps ? key.toUtf8() : key.toLower().toUtf8());
    else if (key == "2")
        typed = control ? QByteArray(1, '\0') : "2";
    else if (key == "7")
        typed = control ? "\x1f" : "7";
    else
        typed = key.toUtf8();
    // Only typed characters get the Escape prefix; PageUp and Up returned earlier with Alt counted
    // in their number.
    return alt ? "\x1b" + typed : typed;
}

// The order matters twice: it gives the mask bits in keys_data their meaning, and it makes the
// held lists match those intended compares with, such as Shift before Control.
const QStringList modifierNames{"Shift", "Control", "Alt"};

} // namespace

// Every combination of the modes the shipped file uses (keypad, digits)
// with the held modifiers and Caps Lock, for the keys the file binds and a
// few it leaves to the keyboard: what each press does.
class ShippedModesTest : public QObject {
    Q_OBJECT

    ReadOptions options;

private slots:
    // The file is read once and the options are shared by all rows. If this check fails, Qt Test
    // runs none of them, since the expectations hold only for desktop keys.
    void initTestCase() {
        options = readOptions({"--conf-file=" VELMORA_SOURCE_DIR "/etc/velmora.conf"});
        QVERIFY(options.settings.keys.desktopKeys);
    }

    void keys_data() {
        QTest::addColumn<QStringList>("toggled");
        QTest::addColumn<QStringList>("held");
        QTest::addColumn<bool>("caps");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("longPress");
        // Four mode sets, eight modifier sets, Caps Lock on or off, ten keys and two press lengths
        // make 1280 rows.
        const QList<QStringList> toggledSets{{}, {"keypad"}, {"digits"}, {"digits", "keypad"}};
        const QStringList keys{"2", "7", "0", "*", "#", "H", "F", "PageUp", "Up", "Return"};
        for (const QStringList& toggled : toggledSets) {
            for (int mask = 0; mask < 8; ++mask) {
                QStringList held;
                // Mask 3, for example, has bits 0 and 1 set and gives Shift and Control.
                for (int i = 0; i < 3; ++i)
                    if (mask & (1 << i))
                        held << modifierNames[i];
                for (const bool caps : {false, true}) {
                    for (const QString& key : keys) {
                        for (const bool longPress : {false, true}) {
                            // Gives names such as "keypad Shift+Control caps 2 long", different
                            // for each combination, so that a failing row can be run alone.
                            const QString name =
                                QString("%1 %2%3%4%5")
                                    .arg(toggled.join('+'), held.join('+'), caps ? " caps " : " ",
                                         key, longPress ? " long" : "");
                            QTest::newRow(qPrintable(name))
                                << toggled << held << caps << key << longPress;
                        }
                    }
                }
            }
        }
    }
    void keys() {
        QFETCH(QStringList, toggled);
        QFETCH(QStringList, held);
        QFETCH(bool, caps);
        QFETCH(QString, key);
        QFETCH(bool, longPress);
        // New objects for each row, so no mode or Caps Lock state carries over. The player's
        // callback refers to actions and interpreter, so they are declared first and destroyed
        // after it.
        RecordedActions actions;
        ScriptInterpreter interpreter;
        interpreter.connect(&actions);
        KeyPlayer player(options, true, {}, [&](const std::string& name) {
            interpreter.eval(options.scripts.binding(name));
            // Hands over the log and leaves it empty in one step; otherwise a second binding in
            // the same play would return the first one's entries again.
            return std::exchange(actions.log, QByteArray());
        });
        actions.reader = &player.reader();
        // Switched directly on the reader, not through the actions, so that the preparation leaves
        // nothing in the log.
        for (const QString& mode : toggled)
            player.reader().toggleMode(mode);
        // Caps Lock is tapped before the modifiers go down, and the modifiers are released after
        // the key. Shift and Control with a short F and Caps Lock on give "dCapsLock uCapsLock
        // dShift dControl dF uF uShift uControl".
        QString steps = caps ? "dCapsLock uCapsLock " : "";
        for (const QString& modifier : held)
            steps += "d" + modifier + " ";
        steps += "d" + key + (longPress ? " w " : " ") + "u" + key;
        for (const QString& modifier : held)
            steps += " u" + modifier;
        const QByteArray got = player.play(steps);
        const QByteArray want = intended(key, longPress, toggled, held, caps);
        // Percent encoding makes control bytes readable and keeps a zero byte from cutting the
        // message short; the listed signs stay as they are, so log entries can still be read.
        QVERIFY2(got == want,
                 qPrintable(QString::fromLatin1(got.toPercentEncoding("()#*+-")) + " instead of " +
                            QString::fromLatin1(want.toPercentEncoding("()#*+-"))));
    }
};

QTEST_MAIN(ShippedModesTest)
#include "tst_shipped_modes.moc"
