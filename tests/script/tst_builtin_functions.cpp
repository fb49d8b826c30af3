/*
 * Checks what the built-in script functions ask of the window, by running short scripts through a
 * ScriptInterpreter connected to a recorder. RecordedActions turns the calls it gets into lines of
 * text, and the tests compare the whole list, so a missing, extra or misplaced action fails. The
 * interpreter has to be connected before eval() runs. The tests for write-screen look at the file
 * on disk instead, and two others set a field of the recorder first to steer what it answers or
 * does during a call.
 */
#include "script/ScriptActions.h"
#include "script/ScriptInterpreter.h"
#include "tests/support/LogCapture.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <stdexcept>

namespace {

// Writes down every action a script takes, in order.
class RecordedActions : public ScriptActions {
public:
    // One entry a call: a word or two for the action, then its arguments as they arrived.
    QStringList calls;
    // The answer charProposed() gives, set by a test before it runs the script.
    bool proposed = false;
    // Runs inside pickChar(), while the script that called it is still under way. Left empty
    // unless a test sets it.
    std::function<void()> onPick;

    void send(const QString& text) override { calls << "send " + text; }
    void pasteClipboard() override { calls << "paste"; }
    // The call is recorded before it is refused, so a row for an unknown key still expects "key
    // Nope".
    bool sendKey(const QString& name) override {
        calls << "key " + name;
        return name != "Nope";
    }
    // False tells the interpreter that the modifier is unknown, which has to end the script.
    bool oneShot(const QString& modifier) override {
        calls << "one-shot " + modifier;
        return modifier == "Control" || modifier == "Alt";
    }
    // Asking leaves no entry, so the rows show just the action chosen from the answer.
    bool charProposed() const override { return proposed; }
    // The bar keeps pages apart: "ab" and "c" become "ab|c", which differs from a single page
    // "abc".
    void pickChar(const QStringList& pages) override {
        calls << "pick char " + pages.join('|');
        // Calling an empty std::function throws std::bad_function_call, hence the check.
        if (onPick)
            onPick();
    }
    void pickKey(const QStringList& pages) override { calls << "pick key " + pages.join('|'); }
    void pickControl(const QString& cells, const QString& held, const QString& arrows) override {
        calls << "pick control " + cells + "|" + held + "|" + arrows;
    }
    void report(const QString& text) override { calls << "report " + text; }
    void suggestChar(const QString& chars) override { calls << "suggest " + chars; }
    void shiftLockCapsLock() override { calls << "shift-lock"; }
    void acceptPendingChar() override { calls << "accept"; }
    void askAndSendChar() override { calls << "char dialog"; }
    void askAndSendHexChar() override { calls << "hex dialog"; }
    void askAndSendString() override { calls << "string dialog"; }
    void showFile(const QString& name) override { calls << "show " + name; }
    void scrollHome() override { calls << "home"; }
    void scrollPages(int pages) override { calls << "scroll " + QString::number(pages); }
    // The fixed text that write-screen must put into its file byte for byte.
    std::string screenText() const override { return "top row\nsecond row\n"; }
    void zoom(int steps) override { calls << "zoom " + QString::number(steps); }
    void predictKey(const QString& letters) override { calls << "predict " + letters; }
    bool predictNext() override {
        calls << "next";
        return true;
    }
    bool predictErase() override {
        calls << "erase";
        return true;
    }
    void toggleKbdMode(const QString& mode) override { calls << "mode " + mode; }
    void toggleFullScreen() override { calls << "fullscreen"; }
    void hideWindow() override { calls << "hide"; }
    void quit() override { calls << "quit"; }
    void addMenuItem(const QString& path, const QString& script) override {
        calls << "menu " + path + " " + script;
    }
    void askAndSearch() override { calls << "search dialog"; }
    // The text is decoded as UTF-8 here, so a search for a letter beyond ASCII must arrive in that
    // encoding.
    void search(const std::string& text) override {
        calls << "search " + QString::fromStdString(text);
    }
    void searchNext(int direction) override {
        calls << "search next " + QString::number(direction);
    }
};

} // namespace

// The built-in functions as calls on the window's actions, with no window.
class BuiltinFunctionsTest : public QObject {
    Q_OBJECT

private slots:
    // Syntax errors show a dialog; let it close itself at once.
    void initTestCase() { qputenv("VELMORA_DIALOG_TIMEOUT_MS", "0"); }

    void calls_data() {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("every function but suggest-char takes the pending character first")
            << QByteArray("(suggest-char \"abc\")(send \"x\")(paste)(scroll-home)")
            << QStringList{"suggest abc", "accept", "send x", "accept", "paste", "accept", "home"};
        QTest::newRow("dialogs") << QByteArray(
                                        "(send-char-dlg)(send-hex-char-dlg)(send-string-dlg)")
                                 << QStringList{"accept",     "char dialog", "accept",
                                                "hex dialog", "accept",      "string dialog"};
        // The blank between the quote and hide is deliberate input: the name must be read the same
        // with it.
        QTest::newRow("window") << QByteArray("(toggle 'fullscreen)(toggle ' hide)(quit)")
                                << QStringList{"accept", "fullscreen", "accept",
                                               "hide",   "accept",     "quit"};
        QTest::newRow("arguments") << QByteArray("(scroll-page -2)(toggle-kbd-mode \"keypad\")"
                                                 "(cat-dlg \"f.txt\")(shift-lock_caps-lock)")
                                   << QStringList{"accept", "scroll -2",  "accept", "mode keypad",
                                                  "accept", "show f.txt", "accept", "shift-lock"};
        QTest::newRow("zoom by steps, either way, and back")
            << QByteArray("(zoom 1)(zoom -2)(zoom 0)")
            << QStringList{"accept", "zoom 1", "accept", "zoom -2", "accept", "zoom 0"};
        // The three predict functions bring no "accept" of their own; the first one comes from
        // send, just before its text.
        QTest::newRow("predictive typing keeps the word pending until another action")
            << QByteArray("(predict-key \"abc\")(predict-next)(predict-erase)(send \"x\")")
            << QStringList{"predict abc", "next", "erase", "accept", "send x"};
        // The second call lacks its script. It still accepts the pending character but must not
        // add a menu item.
        QTest::newRow("menu reads both strings first")
            << QByteArray("(menu \"Left.Paste\" \"(paste)\")(menu \"Left.X\")")
            << QStringList{"accept", "menu Left.Paste (paste)", "accept"};
        QTest::newRow("an unknown function still takes the pending character")
            << QByteArray("(pasted)") << QStringList{"accept"};
        QTest::newRow("keys and one-shot modifiers")
            << QByteArray("(send-key \"Up\")(one-shot \"Control\")")
            << QStringList{"accept", "key Up", "accept", "one-shot Control"};
        // Neither "send x" nor the "accept" before it follows, so the script stops at the error.
        QTest::newRow("an unknown key is an error")
            << QByteArray("(send-key \"Nope\")(send \"x\")") << QStringList{"accept", "key Nope"};
        QTest::newRow("an unknown modifier is an error")
            << QByteArray("(one-shot \"Hyper\")(send \"x\")")
            << QStringList{"accept", "one-shot Hyper"};
        // With nothing proposed there is no "accept" either: the key goes out alone.
        QTest::newRow("accept-char-or-key sends the key when nothing is proposed")
            << QByteArray("(accept-char-or-key \"Right\")") << QStringList{"key Right"};
        QTest::newRow("a message for the user")
            << QByteArray("(show-message \"Screen saved to f\")")
            << QStringList{"accept", "report Screen saved to f"};
        // Each string is one page, so "Escape Tab" stays a single entry with its blank.
        QTest::newRow("pickers take every page given")
            << QByteArray("(pick-char \"ab\" \"c\")(pick-key \"Escape Tab\")")
            << QStringList{"accept", "pick char ab|c", "accept", "pick key Escape Tab"};
        QTest::newRow("pick-control: cells, held cells, arrows")
            << QByteArray("(pick-control \"cd\" \"ae\" \"pnbf\")")
            << QStringList{"accept", "pick control cd|ae|pnbf"};
        // The doubled backslashes leave the escapes to the script's own reader. Byte E4 becomes
        // the letter U+00E4, b follows as itself, and the NUL cuts off the c.
        QTest::newRow("search: the text one character a byte, up to a NUL")
            << QByteArray("(search-dlg)(search \"\\xe4b\\x00c\")(search-next -1)(search-next 1)")
            << QStringList{"accept", "search dialog",  "accept", "search \u00e4b",
                           "accept", "search next -1", "accept", "search next 1"};
        QTest::newRow("send stops at NUL")
            << QByteArray("(send \"a\\x00b\")") << QStringList{"accept", "send a"};
    }
    // An exception from eval() would fail the row, as nothing here catches one; the errors in the
    // table must end the script without throwing.
    void calls() {
        QFETCH(QByteArray, script);
        QFETCH(QStringList, calls);
        const LogCapture quiet;
        // Declared before the interpreter, so it is destroyed after it and the connected pointer
        // stays valid throughout.
        RecordedActions actions;
        ScriptInterpreter interpreter;
        interpreter.connect(&actions);
        interpreter.eval(script.toStdString());
        QCOMPARE(actions.calls, calls);
    }

    void writeScreen() {
        QTemporaryDir dir;
        RecordedActions actions;
        ScriptInterpreter interpreter;
        interpreter.connect(&actions);
        const QString file = dir.filePath("screen.txt");
        interpreter.eval(("(write-screen \"" + file + "\")").toStdString());
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("top row\nsecond row\n"));
        // The mask leaves just the read bits of group and others, and both must be clear: mode
        // 0600 passes, 0644 doesn't.
        QCOMPARE(written.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
    }

    // A link planted at the name is not followed: its target stays as it was.
    void writeScreenRefusesALink() {
        QTemporaryDir dir;
        const QString target = dir.filePath("passwd");
        QFile kept(target);
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.write("root:x:0:0\n");
        // Closing writes out the buffered text, so the file has its content before the script
        // runs.
        kept.close();
        const QString file = dir.filePath("screen.txt");
        // The target comes first and the link's own name second; the script is then given the name
        // of the link.
        QVERIFY(QFile::link(target, file));
        RecordedActions actions;
        ScriptInterpreter interpreter;
        interpreter.connect(&actions);
        try {
            interpreter.eval(("(write-screen \"" + file + "\")").toStdString());
            // Reached when eval() returns normally. QFAIL leaves the test at once, so the checks
            // below run just after the expected exception.
            QFAIL("the screen was written through a link");
        } catch (const std::runtime_error& e) {
            QCOMPARE(QString(e.what()),
                     "Screen isn't written to \"" + file + "\": it is a symbolic link");
        }
        // Opened by its real name, the target must still hold the line written above; an emptied
        // file would fail too.
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("root:x:0:0\n"));
    }

    // A character proposed is taken, not the key sent.
    void acceptCharOrKeyTakesTheProposal() {
        RecordedActions actions;
        actions.proposed = true;
        ScriptInterpreter interpreter;
        interpreter.connect(&actions);
        // The same script as in the table, where nothing was proposed. Here a lone "accept" must
        // be recorded, with no "key Right" after it.
        interpreter.eval("(accept-char-or-key \"Right\")");
        QCOMPARE(actions.calls, QStringList{"accept"});
    }

    // A function that runs another script before it returns (a key typed
    // into the dialog it opened) lets the outer script go on where it stood.
    void nestedScriptLetsTheOuterOneGoOn() {
        RecordedActions actions;
        ScriptInterpreter interpreter;
        interpreter.connect(&actions);
        // The nested eval() uses the same interpreter, so it must put back the outer script's
        // position when it is done. If that were lost, "send outer" would be missing from the end
        // of the list.
        actions.onPick = [&] { interpreter.eval("(send \"inner\")"); };
        interpreter.eval("(pick-char \"a\")(send \"outer\")");
        QCOMPARE(actions.calls, QStringList({"accept", "pick char a", "accept", "send inner",
                                             "accept", "send outer"}));
    }
};

// Dialogs need an application object, which QTEST_APPLESS_MAIN would not create.
QTEST_MAIN(BuiltinFunctionsTest)
#include "tst_builtin_functions.moc"
