// Keys in, bytes out, for each way a program can ask keys to be sent: xterm's
// (the default), modifyOtherKeys 1 and 2, and the CSI u protocol's
// enhancements.
#include "input/KeyEncoder.h"

#include <QTest>

namespace {

// A key as the platform reports it, written "Ctrl+Shift+Return", "Alt+a",
// "KP+*" (the keypad's), "Ctrl+Shift+#" (Shift+3 is reported as #): the
// modifiers Ctrl, Shift, Alt, Super, KP, then a key name or a character.
KeyEvent keyEvent(const QString& written, KeyEventType type) {
    KeyEvent event;
    event.type = type;
    QStringList parts = written.split('+');
    // "KP++": the last part is the character '+'.
    QString key = parts.takeLast();
    // Splitting "KP++" gives "KP", "" and "": the last part is the key and the empty one before it
    // shows that the key was '+' itself. A lone "+" gives two empty parts and ends the same way,
    // with no modifiers left.
    if (key.isEmpty() && !parts.isEmpty() && parts.last().isEmpty()) {
        parts.removeLast();
        key = "+";
    }
    for (const QString& modifier : parts) {
        // The modifiers are ORed together, so their order in a name does not matter. An unknown
        // one ends the run, so that a misspelt row cannot pass as some other key.
        if (modifier == "Ctrl")
            event.modifiers |= Qt::ControlModifier;
        else if (modifier == "Shift")
            event.modifiers |= Qt::ShiftModifier;
        else if (modifier == "Alt")
            event.modifiers |= Qt::AltModifier;
        else if (modifier == "Super")
            event.modifiers |= Qt::MetaModifier;
        else if (modifier == "KP")
            event.modifiers |= Qt::KeypadModifier;
        else
            qFatal("unknown modifier %s", qPrintable(modifier));
    }
    const bool shift = event.modifiers & Qt::ShiftModifier;
    const bool control = event.modifiers & Qt::ControlModifier;
    // Anything longer than one UTF-16 unit is looked up as a key name, so a character outside the
    // basic plane cannot be written here. "Shift" with nothing before it is a name too: it is the
    // Shift key, and the event carries no Shift modifier.
    if (key.size() > 1) {
        const KeyEncoder::NamedKey named = KeyEncoder::keyNamed(key);
        if (named.code == 0)
            qFatal("no key named %s", qPrintable(key));
        event.code = named.code;
        // A keypad name brings the keypad modifier with it, so "KP_Home" needs no "KP+" in front.
        if (named.keypad)
            event.modifiers |= Qt::KeypadModifier;
        // Backspace carries \b here while the rows expect 0x7f for a plain press, so an encoder
        // that merely copied the text would fail. Named keys missing from the map get an empty
        // text.
        const QMap<QString, QString> texts{{"Return", "\r"},
                                           {"Enter", "\r"},
                                           {"Tab", "\t"},
                                           {"Escape", "\x1b"},
                                           {"Backspace", "\b"}};
        event.text = texts.value(key);
        // Codes below 0x1000 are the characters themselves: KP_Add has the code '+' and so the
        // text "+". Return, at 0x1004, keeps the text from the map.
        if (named.code < 0x1000)
            event.text = QString(QChar(named.code));
        return event;
    }
    const QChar c = key[0];
    // The code is the capital whether or not Shift is held: "a" gives 0x41. Shift shows up in the
    // modifiers and the text alone.
    event.code = c.toUpper().unicode();
    if (control && c.isLetter() && c.unicode() < 0x80)
        event.text = QString(QChar(c.toUpper().unicode() - 'A' + 1));
    else if (c.isLetter())
        event.text = shift ? c.toUpper() : c.toLower();
    else
        event.text = c;
    return event;
}

// Modes written "k3" (the protocol's flags), "mok2" (modifyOtherKeys), "app"
// (cursor keys and keypad in application mode), separated by spaces.
ProgramKeyModes programModes(const QString& written) {
    ProgramKeyModes modes;
    // Skipping empty parts lets "" mean the default modes; otherwise it would yield one empty word
    // and end in qFatal.
    for (const QString& word : written.split(' ', Qt::SkipEmptyParts)) {
        // One word sets both application modes, so no row here has one without the other. The
        // numbers are decimal sums of flags: "k10" is 2 + 8.
        if (word == "app")
            modes.cursorKeysApplication = modes.keypadApplication = true;
        else if (word.startsWith("mok"))
            modes.modifyOtherKeys = word.mid(3).toInt();
        else if (word.startsWith('k'))
            modes.keyboardFlags = word.mid(1).toInt();
        else
            qFatal("unknown mode %s", qPrintable(word));
    }
    return modes;
}

} // namespace

// Qt Test runs each test slot once for every row its _data slot adds. The _data slots built on
// columns() and row() share one table layout, and their test slots just call check(), which turns
// the written key and modes into a KeyEvent and ProgramKeyModes, encodes them and compares the
// bytes. A new group of rows needs both slots, with matching names.
class KeyEncoderTest : public QObject {
    Q_OBJECT

    static void columns() {
        // Has to run before the first row(). The order and types must match what row() streams,
        // and the names must match those fetched in check(). The event type travels as an int and
        // is cast back there.
        QTest::addColumn<QString>("modes");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("bytes");
    }
    // Rows: a name, the modes, the key, the bytes, and the event when it is not a press.
    static void row(const char* name, const char* modes, const char* key, const QByteArray& bytes,
                    KeyEventType type = KeyEventType::Press) {
        QTest::newRow(name) << QString(modes) << QString(key) << int(type) << bytes;
    }
    static void check() {
        QFETCH(QString, modes);
        QFETCH(QString, key);
        QFETCH(int, type);
        QFETCH(QByteArray, bytes);
        // QFETCH reads the row of the test that is running, which is why one function can serve
        // all the callers. A failed check returns from here and not from the caller, so callers
        // should do nothing after it.
        const QByteArray got =
            KeyEncoder::encode(keyEvent(key, KeyEventType(type)), programModes(modes));
        // Percent encoding makes control bytes readable in the log: ESC is printed as %1B.
        QVERIFY2(got == bytes, qPrintable("sent " + got.toPercentEncoding() + ", not " +
                                          bytes.toPercentEncoding()));
    }

    static constexpr KeyEventType release = KeyEventType::Release;
    static constexpr KeyEventType repeat = KeyEventType::Repeat;

private slots:
    // What the other ways tell apart, xterm's default way does not.
    void legacy_data() {
        columns();
        row("Ctrl+Return is a carriage return", "", "Ctrl+Return", "\r");
        row("Shift+Return too", "", "Shift+Return", "\r");
        row("Ctrl+Tab is a tab", "", "Ctrl+Tab", "\t");
        row("Ctrl+I too", "", "Ctrl+i", "\t");
        row("Ctrl+Shift+A is Ctrl+A", "", "Ctrl+Shift+a", "\x01");
        // '/' is 0x2f, and masking it with 0x1f would give 0x0f, so the expected 0x1f takes a case
        // of its own.
        row("Ctrl+/ is US", "", "Ctrl+/", "\x1f");
        row("Alt+Enter sends ESC first", "", "Alt+Enter", "\x1b\r");
        // The event still has the text "a", as keyEvent() fills it in for releases too; the
        // encoder must look at the type before the text.
        row("a release sends nothing", "", "a", "", release);
        row("a repeat is a press", "", "Up", "\x1b[A", repeat);
        row("F1 and F2 go to the program", "", "F1", "\x1bOP");
        // The modifier parameter is 1 plus 1 for Shift, 2 for Alt, 4 for Ctrl and 8 for Super,
        // here 1 + 1 = 2. The later groups count the same way.
        row("Shift+F2", "", "Shift+F2", "\x1b[1;2Q");
        row("the keypad's plus", "", "KP++", "+");
        row("the keypad's digits", "", "KP+7", "7");
        row("the keypad's Home with Num Lock off", "", "KP_Home", "\x1b[H");
        row("the keypad's middle key with Num Lock off", "", "KP_Begin", "\x1b[E");
    }
    void legacy() { check(); }

    // DECKPAM: xterm's SS3 letters for the operators, digits stay digits.
    void applicationKeypad_data() {
        columns();
        // The letter is the character plus 0x40: '+' is 0x2b and 'k' is 0x6b. Enter fits as well,
        // 0x0d giving 'M', but '=' does not: it would give '}' and is expected as 'X'.
        row("plus", "app", "KP++", "\x1bOk");
        row("minus", "app", "KP+-", "\x1bOm");
        row("times", "app", "KP+*", "\x1bOj");
        row("divided", "app", "KP+/", "\x1bOo");
        row("decimal point", "app", "KP+.", "\x1bOn");
        row("separator", "app", "KP+,", "\x1bOl");
        row("equals", "app", "KP+=", "\x1bOX");
        row("Enter", "app", "Enter", "\x1bOM");
        row("with Alt", "app", "Alt+KP++", "\x1b\x1bOk");
        row("a digit", "app", "KP+5", "5");
        // Same code and text as the keypad's plus; the keypad modifier is all that tells them
        // apart.
        row("the main keyboard's plus", "app", "+", "+");
        row("the keypad in numeric mode", "", "KP+-", "-");
    }
    void applicationKeypad() { check(); }

    // xterm's modifyOtherKeys: ESC [ 27 ; modifier ; code ~.
    void modifyOtherKeys_data() {
        columns();
        // Ctrl gives 1 + 4 = 5, and 13 is the character code of Return in decimal.
        row("1: Ctrl+Return", "mok1", "Ctrl+Return", "\x1b[27;5;13~");
        row("1: Shift+Return", "mok1", "Shift+Return", "\x1b[27;2;13~");
        row("1: Ctrl+Tab", "mok1", "Ctrl+Tab", "\x1b[27;5;9~");
        // Level 1 leaves alone the Ctrl keys that have a control character, even where it equals
        // another key's, as with Tab. Level 2 reports this key as 105.
        row("1: Ctrl+I keeps its control character", "mok1", "Ctrl+i", "\t");
        row("1: Ctrl+A too", "mok1", "Ctrl+a", "\x01");
        // With Shift the code is that of the capital, 65, while Ctrl+Alt+A below has 97. The CSI u
        // protocol differs: it names the unshifted key in both cases.
        row("1: Ctrl+Shift+A", "mok1", "Ctrl+Shift+a", "\x1b[27;6;65~");
        row("1: Ctrl with a key that has no control character", "mok1", "Ctrl+.", "\x1b[27;5;46~");
        row("1: Ctrl+Alt+A", "mok1", "Ctrl+Alt+a", "\x1b[27;7;97~");
        row("1: Alt+A", "mok1", "Alt+a", "\x1b[27;3;97~");
        row("1: Shift+A types A", "mok1", "Shift+a", "A");
        // The length is given because a QByteArray made from the literal "\0" would be empty.
        row("1: Ctrl+Space is NUL", "mok1", "Ctrl+ ", QByteArray(1, '\0'));
        row("1: Shift+Tab", "mok1", "Shift+Backtab", "\x1b[Z");
        row("1: Ctrl+Shift+Tab", "mok1", "Ctrl+Shift+Backtab", "\x1b[27;6;9~");
        // The event has Ctrl but no Shift, yet 6 = 1 + 1 + 4 is expected: Backtab itself implies
        // Shift, and its code becomes that of Tab, 9.
        row("1: Backtab is Tab with Shift", "mok1", "Ctrl+Backtab", "\x1b[27;6;9~");
        row("1: Ctrl+Backspace", "mok1", "Ctrl+Backspace", "\x08");
        row("1: Alt+Escape", "mok1", "Alt+Escape", "\x1b[27;3;27~");
        row("1: the cursor keys are as ever", "mok1", "Ctrl+Up", "\x1b[1;5A");
        row("1: a plain letter", "mok1", "a", "a");
        row("2: Ctrl+I", "mok2", "Ctrl+i", "\x1b[27;5;105~");
        row("2: Ctrl+A", "mok2", "Ctrl+a", "\x1b[27;5;97~");
        row("2: Ctrl+Return", "mok2", "Ctrl+Return", "\x1b[27;5;13~");
        row("2: Ctrl+Space", "mok2", "Ctrl+ ", "\x1b[27;5;32~");
        row("2: Shift+Space", "mok2", "Shift+ ", "\x1b[27;2;32~");
        row("2: Shift+A types A", "mok2", "Shift+a", "A");
        // The code is 33 for '!', the character reported; it is not traced back to the 1 key.
        row("2: Ctrl+Shift+1 as the layout names it", "mok2", "Ctrl+Shift+!", "\x1b[27;6;33~");
        row("2: Ctrl+Backspace", "mok2", "Ctrl+Backspace", "\x1b[27;5;127~");
        // Shift alone does not make Backspace an escape sequence even at level 2, unlike
        // Shift+Space above.
        row("2: Shift+Backspace is DEL", "mok2", "Shift+Backspace", "\x7f");
        row("2: Return", "mok2", "Return", "\r");
        row("2: a release sends nothing", "mok2", "Ctrl+a", "", release);
    }
    void modifyOtherKeys() { check(); }

    // The CSI u protocol: disambiguate (1).
    void disambiguate_data() {
        columns();
        // Escape becomes a sequence of its own, since a bare ESC byte could also be the start of
        // one. Return, Tab and Backspace keep their single bytes until a modifier is held.
        row("Escape", "k1", "Escape", "\x1b[27u");
        row("Return stays CR", "k1", "Return", "\r");
        row("Tab stays TAB", "k1", "Tab", "\t");
        row("Backspace stays DEL", "k1", "Backspace", "\x7f");
        row("Shift+Return", "k1", "Shift+Return", "\x1b[13;2u");
        row("Ctrl+Return", "k1", "Ctrl+Return", "\x1b[13;5u");
        row("Ctrl+Tab", "k1", "Ctrl+Tab", "\x1b[9;5u");
        row("Shift+Tab is Tab with Shift", "k1", "Shift+Backtab", "\x1b[9;2u");
        row("Ctrl+Shift+Tab", "k1", "Ctrl+Shift+Backtab", "\x1b[9;6u");
        row("Ctrl+I", "k1", "Ctrl+i", "\x1b[105;5u");
        // The code is 105 for the small i, although the event's code is 0x49; Shift is told by the
        // modifier, 1 + 1 + 4 = 6.
        row("Ctrl+Shift+I: the unshifted key", "k1", "Ctrl+Shift+i", "\x1b[105;6u");
        row("Ctrl+Shift+A", "k1", "Ctrl+Shift+a", "\x1b[97;6u");
        row("Ctrl+C", "k1", "Ctrl+c", "\x1b[99;5u");
        row("Alt+A", "k1", "Alt+a", "\x1b[97;3u");
        row("Shift+Alt+A", "k1", "Shift+Alt+a", "\x1b[97;4u");
        row("Super+A", "k1", "Super+a", "\x1b[97;9u");
        row("Ctrl+3", "k1", "Ctrl+3", "\x1b[51;5u");
        // With Shift held, '#' (35) is traced back to the key 3 (51). In the next row '!' comes
        // without Shift, so it is itself the unshifted key of that layout and stays 33.
        row("Ctrl+Shift+3 as its unshifted key", "k1", "Ctrl+Shift+#", "\x1b[51;6u");
        row("a layout's unshifted ! stays !", "k1", "Ctrl+!", "\x1b[33;5u");
        row("a letter types itself", "k1", "a", "a");
        row("Shift+A types A", "k1", "Shift+a", "A");
        row("Ctrl+Backspace", "k1", "Ctrl+Backspace", "\x1b[127;5u");
        row("Up", "k1", "Up", "\x1b[A");
        // Flag 1 overrides application mode, which would otherwise give ESC O A, as it still does
        // with flag 2 alone.
        row("Up in cursor application mode", "k1 app", "Up", "\x1b[A");
        row("Ctrl+Up", "k1", "Ctrl+Up", "\x1b[1;5A");
        row("F1", "k1", "F1", "\x1b[P");
        // CSI R with parameters would read like the answer to a cursor position request, so F3
        // leaves the pattern of F1.
        row("F3 is not a position report", "k1", "F3", "\x1b[13~");
        row("Shift+F3", "k1", "Shift+F3", "\x1b[13;2~");
        row("F5", "k1", "F5", "\x1b[15~");
        row("Page Down with Alt", "k1", "Alt+PageDown", "\x1b[6;3~");
        row("F13", "k1", "F13", "\x1b[57376u");
        // The codes run on from digit to digit: 1 is 57400 here, and 7 is 57406 under flag 8.
        row("the keypad's 1", "k1", "KP+1", "\x1b[57400u");
        row("the keypad's plus", "k1", "KP++", "\x1b[57413u");
        row("the keypad's Enter", "k1", "Enter", "\x1b[57414u");
        row("the keypad's Home", "k1", "KP_Home", "\x1b[57423u");
        row("no release without event types", "k1", "a", "", release);
        row("a modifier alone sends nothing", "k1", "Shift", "");
    }
    void disambiguate() { check(); }

    // Report event types (2): repeats and releases.
    void eventTypes_data() {
        columns();
        row("a letter's press is its text", "k3", "a", "a");
        row("its repeat too", "k3", "a", "a", repeat);
        // The event type follows the modifier after a colon, 2 for a repeat and 3 for a release; a
        // press is left without one. The modifier has to be written even when none is held, hence
        // the 1.
        row("its release", "k3", "a", "\x1b[97;1:3u", release);
        row("Shift+A released", "k3", "Shift+a", "\x1b[97;2:3u", release);
        row("Up pressed", "k3", "Up", "\x1b[A");
        // A plain CSI A has no parameters, so a leading 1 is put in to make the modifier and type
        // the second one.
        row("Up repeated", "k3", "Up", "\x1b[1;1:2A", repeat);
        row("Up released", "k3", "Up", "\x1b[1;1:3A", release);
        row("Ctrl+A pressed", "k3", "Ctrl+a", "\x1b[97;5u");
        row("Ctrl+A released", "k3", "Ctrl+a", "\x1b[97;5:3u", release);
        row("F5 released", "k3", "F5", "\x1b[15;1:3~", release);
        row("Escape released", "k3", "Escape", "\x1b[27;1:3u", release);
        // Without flag 8 the releases of Return, Tab and Backspace are dropped, with modifiers
        // too. Flag 8 brings them back, as "Return released" under k10 shows.
        row("Return has no release", "k3", "Return", "", release);
        row("nor Ctrl+Return", "k3", "Ctrl+Return", "", release);
        row("Return repeats as CR", "k3", "Return", "\r", repeat);
        row("Tab has no release", "k3", "Tab", "", release);
        row("Backspace has no release", "k3", "Backspace", "", release);
        // Without flag 1 presses keep their default bytes, while repeats of cursor keys and
        // releases already use the longer forms.
        row("alone: presses as ever", "k2", "Ctrl+a", "\x01");
        row("alone: Up in application mode", "k2 app", "Up", "\x1bOA");
        row("alone: Up repeated", "k2", "Up", "\x1b[1;1:2A", repeat);
        row("alone: a letter's release", "k2", "a", "\x1b[97;1:3u", release);
        row("alone: Escape pressed", "k2", "Escape", "\x1b");
    }
    void eventTypes() { check(); }

    // Report alternate keys (4): the shifted key after a colon.
    void alternateKeys_data() {
        columns();
        // The flags are 1 + 4. The unshifted key comes first and the shifted one after the colon:
        // 97 for a, 65 for A.
        row("Ctrl+Shift+A", "k5", "Ctrl+Shift+a", "\x1b[97:65;6u");
        row("Ctrl+Shift+3", "k5", "Ctrl+Shift+#", "\x1b[51:35;6u");
        row("without Shift none", "k5", "Ctrl+a", "\x1b[97;5u");
        row("text stays text", "k5", "Shift+a", "A");
        row("released", "k7", "Ctrl+Shift+a", "\x1b[97:65;6:3u", release);
    }
    void alternateKeys() { check(); }

    // Report all keys as escape codes (8), with the text (16).
    void allKeys_data() {
        columns();
        row("a letter", "k8", "a", "\x1b[97u");
        row("Shift+A", "k8", "Shift+a", "\x1b[97;2u");
        row("Return", "k8", "Return", "\x1b[13u");
        row("Tab", "k8", "Tab", "\x1b[9u");
        row("Backspace", "k8", "Backspace", "\x1b[127u");
        row("the keypad's 7", "k8", "KP+7", "\x1b[57406u");
        // A modifier's press counts itself: the event holds no Shift modifier, yet 1 + 1 = 2 is
        // sent. Its release, written "Shift+Shift" below, does hold it and must leave it out,
        // giving 1.
        row("Shift pressed", "k8", "Shift", "\x1b[57441;2u");
        row("Shift released", "k10", "Shift+Shift", "\x1b[57441;1:3u", release);
        row("Control pressed with Shift held", "k8", "Shift+Control", "\x1b[57442;6u");
        row("Alt pressed", "k8", "Alt", "\x1b[57443;3u");
        row("Super pressed", "k8", "Super_R", "\x1b[57450;9u");
        row("Caps Lock pressed: no modifier of its own", "k8", "CapsLock", "\x1b[57358u");
        row("Alt alone sends nothing without flag 8", "k1", "Alt", "");
        row("Return released", "k10", "Return", "\x1b[13;1:3u", release);
        // The flags are 8 + 16. The text is the third parameter, as decimal code points, and the
        // modifier's place stays empty when there is none.
        row("with text", "k24", "a", "\x1b[97;;97u");
        row("Shift+A with text", "k24", "Shift+a", "\x1b[97;2;65u");
        // 233 is the small letter, though keyEvent() gives the capital's code, 201: lowering must
        // work beyond ASCII too.
        row("beyond ASCII with text", "k24", "\u00e9", "\x1b[233;;233u");
        // The event's text is \x01, and control characters must not be reported as text.
        row("Ctrl+A types no text", "k24", "Ctrl+a", "\x1b[97;5u");
        row("a release carries no text", "k26", "a", "\x1b[97;1:3u", release);
        row("the keypad's 1 with text", "k24", "KP+1", "\x1b[57400;;49u");
    }
    void allKeys() { check(); }

    // The names a script can send keys by.
    void keyNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("keypad");
        QTest::newRow("Up") << "Up" << 0x1013 << false;
        QTest::newRow("F12") << "F12" << 0x103b << false;
        QTest::newRow("Return") << "Return" << 0x1004 << false;
        QTest::newRow("the keypad's plus") << "KP_Add" << int('+') << true;
        QTest::newRow("the keypad's Home") << "KP_Home" << 0x1010 << true;
        // Code 0 is the answer for an unknown name; keyEvent() relies on it to stop at a misspelt
        // key.
        QTest::newRow("no such key") << "Upp" << 0 << false;
    }
    void keyNames() {
        QFETCH(QString, name);
        QFETCH(int, code);
        QFETCH(bool, keypad);
        const KeyEncoder::NamedKey key = KeyEncoder::keyNamed(name);
        QCOMPARE(key.code, code);
        QCOMPARE(key.keypad, keypad);
    }
};

// Supplies main(), so this is a test program by itself. The moc output has to be included below
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(KeyEncoderTest)
#include "tst_key_encoder.moc"
