/*
 * Drives a MainWindow through WindowSession and checks what comes out: bytes sent to the child,
 * text on the screen, titles, menus and log lines. Table-driven tests pair a _data function with a
 * test that builds a new session per row, so no window state passes between rows. A plain session
 * has a child whose input is recorded, NotStarted serves tests that look at the window alone, and
 * ChildFromOptions runs the command chosen by the options or SHELL. childReceived() compares the
 * whole input since the session began, so a second check in one test repeats the earlier bytes.
 */
#include "tests/window/WindowSession.h"

#include "child/QAppExec.h"
#include "platform/ZOptionsMenu.h"
#include "screen/view/TextArea.h"
#include "script/ScriptInterpreter.h"
#include "tests/support/EnvironmentSetting.h"
#include "tests/support/LogCapture.h"
#include "window/MainWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

namespace {

// Goes to the window as --long-key-ms and to playKeys() as well. The two must agree, or a "w" in a
// sequence would no longer match the threshold that the window uses.
const int longKeyMs = 150;

void play(QWidget& window, const QString& sequence) {
    playKeys(window, sequence, longKeyMs);
}

// Runs a function on the next modal dialog that opens.
template <class Action> void onNextDialog(Action action) {
    // Has to be armed before the call that opens the dialog, because that call returns only when
    // the dialog closes; the timer then fires inside the dialog's own event loop. If no dialog is
    // open after 50 ms the action is skipped without an error, so callers check a title that the
    // action recorded. Whatever the action captures by reference must live until then.
    QTimer::singleShot(50, [action] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog)
            action(dialog);
    });
}

// Selecting everything first makes the typed text replace a prefilled one. Return accepts the
// dialog and Escape cancels it.
void typeIntoDialog(QWidget* dialog, const QString& text, Qt::Key closeWith) {
    if (auto* line = dialog->findChild<QLineEdit*>()) {
        line->selectAll();
        QTest::keyClicks(line, text);
        QTest::keyClick(line, closeWith);
    }
}

// A name is made of the active modes, an optional "long_" and the key code. The gaps matter as
// much as the entries: mode m has no binding for 0x42 and none for a long 0x41, and those are what
// the fallback rows of keyDispatch use. 0x1004 is the code under which the Return key is looked
// up.
const QString bindings[] = {
    "--set-key.keycode-0x41=(send \"a\")",
    "--set-key.long_keycode-0x41=(send \"A\")",
    "--set-key.keycode-0x42=(send \"b\")",
    "--set-key.mode-m_keycode-0x41=(send \"<m a>\")",
    "--set-key.mode-m_mode-n_keycode-0x41=(send \"<mn a>\")",
    "--set-key.mode-n_keycode-0x42=nil",
    "--set-key.keycode-0x4d=(toggle-kbd-mode \"m\")",
    "--set-key.keycode-0x4e=(toggle-kbd-mode \"n\")",
    "--set-key.keycode-0x1004=(send \"\\n\")",
};

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Holds for the whole process; childChoice sets the variable anew for its own sessions.
    void initTestCase() { qputenv("SHELL", "/bin/sh"); }

    void keyDispatch_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QByteArray>("sent");
        // In a sequence "d" presses a key, "u" releases it, "r" repeats it and "w" waits past the
        // long-key threshold. The rows show that a short press sends nothing until its release,
        // since only then is it known not to be a long one.
        QTest::newRow("short press fires at the release") << "dA uA" << QByteArray("a");
        QTest::newRow("released after the threshold") << "dA w uA" << QByteArray("A");
        QTest::newRow("repeats past the threshold fire once")
            << "dA rA w rA rA uA" << QByteArray("A");
        QTest::newRow("repeats before the threshold") << "dA rA uA" << QByteArray("a");
        // A key fires on release only if no other key went down after it. Here B's press cancels
        // A, and A's release in turn cancels B.
        QTest::newRow("A B A B fires nothing") << "dA dB uA uB" << QByteArray("");
        // B is released straight after its own press and sends "b"; A was cancelled by B's press
        // and its later release sends nothing.
        QTest::newRow("A B B A fires B") << "dA dB uB uA" << QByteArray("b");
        QTest::newRow("special key") << "dReturn uReturn" << QByteArray("\n");
        QTest::newRow("mode-qualified binding") << "dM uM dA uA" << QByteArray("<m a>");
        // N is switched on before M, yet the name looked up is mode-m_mode-n_keycode-0x41. The
        // order of toggling must not matter, or half of the ways into two modes would miss the
        // binding.
        QTest::newRow("modes in name order") << "dN uN dM uM dA uA" << QByteArray("<mn a>");
        QTest::newRow("mode toggled off again") << "dM uM dM uM dA uA" << QByteArray("a");
        // There is no mode-m_keycode-0x42, so the plain keycode-0x42 applies and sends "b".
        QTest::newRow("unbound in a mode falls back") << "dM uM dB uB" << QByteArray("b");
        // A nil binding counts as found: it does nothing, and the plain binding for B is not
        // tried.
        QTest::newRow("nil in a mode stops the fallback") << "dN uN dB uB" << QByteArray("");
        // The fallback drops the mode but keeps the length of the press: mode-m_long_keycode-0x41
        // is unbound, so long_keycode-0x41 sends "A", not the mode's short "<m a>".
        QTest::newRow("long in a mode falls back to the long name")
            << "dM uM dA w uA" << QByteArray("A");
        QTest::newRow("unbound key") << "dZ uZ dA uA" << QByteArray("a");
    }
    void keyDispatch() {
        QFETCH(QString, keys);
        QFETCH(QByteArray, sent);
        QStringList args{"--long-key-ms=" + QString::number(longKeyMs)};
        for (const QString& b : bindings)
            args << b;
        WindowSession session(args);
        play(session.window(), keys);
        QVERIFY2(session.childReceived(sent), session.childInput().constData());
    }

    void keysOfAHiddenWindowDoNothing() {
        WindowSession session({bindings[0]});
        session.window().slotHide();
        play(session.window(), "dA uA");
        session.window().show();
        // The first "uA" is a release without a press seen by the visible window and must send
        // nothing. The full press after it gives the single "a" that is expected.
        play(session.window(), "uA dA uA");
        QVERIFY2(session.childReceived("a"), session.childInput().constData());
    }

    void menus_data() {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QStringList>("menuKeys");
        QTest::addColumn<QString>("error");
        // These two menus exist before a path is added, so they appear in each row's expected
        // keys, which are listed in ascending order.
        const QStringList softKeys{"Left", "Right"};
        QTest::newRow("entry") << QStringList{"Left.Item"} << softKeys << "";
        // The first path creates Left.A and Left.A.B on its way; the second finds Left.A there and
        // adds only its entry.
        QTest::newRow("submenus on demand, reused")
            << QStringList{"Left.A.B.Item", "Left.A.Other"}
            << QStringList{"Left", "Left.A", "Left.A.B", "Right"} << "";
        QTest::newRow("empty entry text") << QStringList{"Right."} << softKeys << "";
        // Both paths end at the key "Left.b.c". The first reaches it as one submenu named "b.c";
        // the second goes through a new submenu "Left.b" and then finds the key taken, so Y joins
        // X in the same menu.
        QTest::newRow("escaped dot joins the name")
            << QStringList{"Left.b\\.c.X", "Left.b.c.Y"}
            << QStringList{"Left", "Left.b", "Left.b.c", "Right"} << "";
        QTest::newRow("configuration files' menu")
            << QStringList{"ViewConfFiles_.a\\.conf"}
            << QStringList{"Left", "Left.View Conf...", "Right"} << "";
        QTest::newRow("no menu") << QStringList{"Item"} << softKeys
                                 << "Menu item should be in some menu";
        QTest::newRow("leading dot") << QStringList{".Item"} << softKeys
                                     << "MainWindow::addMenuItem is dissatisfied by \".Item\"";
        // The message quotes what remains of the path once "Left." has been taken off, which is
        // why it is the same text as for a leading dot.
        QTest::newRow("empty name between dots")
            << QStringList{"Left..Item"} << softKeys
            << "MainWindow::addMenuItem is dissatisfied by \".Item\"";
        QTest::newRow("unknown soft key") << QStringList{"Up.Item"} << softKeys
                                          << "Menu \"Up\" is neither \"Left\" nor \"Right\"";
    }
    void menus() {
        QFETCH(QStringList, paths);
        QFETCH(QStringList, menuKeys);
        QFETCH(QString, error);
        WindowSession session({}, WindowSession::NotStarted);
        MainWindow& w = session.window();
        QCOMPARE(w.nextMenuItemId, 1001);
        QString failure;
        int added = 0;
        for (const QString& path : paths) {
            try {
                w.addMenuItem(path, "(send \"" + path + "\")");
                // Reached only when addMenuItem() did not throw. The check of the bindings below
                // pairs paths[i] with id 1001 + i, so a row must not put a failing path ahead of a
                // good one.
                ++added;
            } catch (const std::runtime_error& e) {
                failure = e.what();
            }
        }
        QCOMPARE(failure, error);
        QCOMPARE(w.menus.keys(), menuKeys);
        // A rejected path uses up no id: the next id moves on by the number of entries added, and
        // stays 1001 in the error rows.
        QCOMPARE(w.nextMenuItemId, 1001 + added);
        for (int i = 0; i < added; ++i)
            QCOMPARE(QString::fromStdString(
                         w.scripts().binding("menu-item-id-" + std::to_string(1001 + i))),
                     "(send \"" + paths[i] + "\")");
    }

    void menuEntryTextsAndIds() {
        WindowSession session({}, WindowSession::NotStarted);
        MainWindow& w = session.window();
        w.addMenuItem("Left.Item", "nil");
        w.addMenuItem("ViewConfFiles_.a\\.conf", "nil");
        w.addMenuItem("Left.b\\.c.X", "nil");
        w.addMenuItem("Left.b.c.Y", "nil");
        ZOptionsMenu* left = w.menus["Left"];
        // Ids run on across all menus in the order of adding, not per menu: 1001 is in Left, 1002
        // in the configuration files' menu, 1003 and 1004 in Left.b.c.
        QCOMPARE(left->text(1001), QString("Item"));
        QCOMPARE(w.menus["Left.View Conf..."]->text(1002), QString("a.conf"));
        QCOMPARE(w.menus["Left.b.c"]->text(1003), QString("X"));
        QCOMPARE(w.menus["Left.b.c"]->text(1004), QString("Y"));
        QCOMPARE(left->count(), 4); // Item and the submenus View Conf..., b.c and b
    }

    void chosenMenuEntryRunsItsScript() {
        WindowSession session({"--eval=(menu \"Left.Say\" \"(send \\\"said\\\")\")",
                               "--set-key.keycode-0x32=(suggest-char \"abc\")"});
        MainWindow& w = session.window();
        play(w, "d2 u2"); // a pending "a" becomes final before the entry runs
        // Emitting the signal stands in for a user's choice. Id 1001 is the first entry added, and
        // its script is found under the binding menu-item-id-1001.
        emit w.menus["Left"]->activated(1001);
        QVERIFY2(session.childReceived("asaid"), session.childInput().constData());
        emit w.menus["Left"]->activated(4711); // no binding: nothing
        QVERIFY(session.childReceived("asaid"));
    }

    // Scripts as bindings and start-up expressions run them.
    void builtins_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QString>("warning");
        QTest::newRow("send stops at NUL") << "(send \"a\\x00b\")" << QByteArray("a") << "";
        QTest::newRow("send escapes") << "(send \"\\x1b[A\\t\")" << QByteArray("\x1b[A\t") << "";
        // In the warnings [<--] stands right after the last character read. Here the space was
        // read where \")\" was due, so the mark follows the space. By then the send has already
        // run, and its \"a\" is not taken back.
        QTest::newRow("calls run before the error")
            << "(send \"a\" )" << QByteArray("a")
            << "\")\" expected when interpreting \"(send \"a\" [<--])\"";
        QTest::newRow("names compared with case")
            << "(SEND \"a\")" << QByteArray("")
            << "Unknown function: \"SEND\" when interpreting \"(SEND \"[<--]a\")\"";
        QTest::newRow("unknown variable") << "(toggle 'light)" << QByteArray("")
                                          << "Attempt to toggle unknown variable: \"light\" when "
                                             "interpreting \"(toggle 'light)[<--]\"";
        QTest::newRow("toggle needs an apostrophe")
            << "(toggle fullscreen)" << QByteArray("")
            << "' expected at start of unevaluated symbol expression when interpreting \"(toggle "
               "f[<--]ullscreen)\"";
        // The path is read, then the closing parenthesis turns up where the second string should
        // start. The error comes before an entry is made, which the count of menus at the end of
        // builtins() confirms.
        QTest::newRow("menu with one argument adds nothing")
            << "(menu \"Left.Item\")" << QByteArray("")
            << "<double quotes> expected as string constant start when interpreting \"(menu "
               "\"Left.Item\")[<--]\"";
        // The second suggest-char moves the pending character from "a" to "b". Calling foo makes
        // "b" final although foo itself is unknown, so the byte is sent and the warning is logged
        // too.
        QTest::newRow("another function confirms the pending character")
            << "(suggest-char \"abc\")(suggest-char \"abc\")(foo)" << QByteArray("b")
            << "Unknown function: \"foo\" when interpreting \"(suggest-char \"abc\")(suggest-char "
               "\"abc\")(foo)[<--]\"";
        // Sending an empty string adds no bytes but makes the pending character final. The shift
        // is spent on the first one, giving "A"; the second comes out as a plain "a".
        QTest::newRow("shift for one character")
            << "(shift-lock_caps-lock)(suggest-char \"abc\")(send \"\")(suggest-char \"abc\")(send "
               "\"\")"
            << QByteArray("Aa") << "";
        QTest::newRow("scroll and home")
            << "(scroll-page -2)(scroll-page 3)(scroll-home)(send \"ok\")" << QByteArray("ok")
            << "";
        QTest::newRow("modes from scripts")
            << "(toggle-kbd-mode \"x\")(toggle-kbd-mode \"x\")(send \"x\")" << QByteArray("x")
            << "";
    }
    void builtins() {
        QFETCH(QString, script);
        QFETCH(QByteArray, sent);
        QFETCH(QString, warning);
        const EnvironmentSetting closeDialogs("VELMORA_DIALOG_TIMEOUT_MS", "0");
        WindowSession session;
        // Starts after the session is up, so that start-up messages cannot be taken for the
        // script's own.
        LogCapture log;
        session.interpreter().eval(script.toStdString());
        QVERIFY2(session.childReceived(sent), session.childInput().constData());
        const QString expected = warning.isEmpty()
                                     ? QString()
                                     : "[WARN]    ScriptInterpreter::EvalException: " + warning;
        // Rows without a warning require that no [WARN] was logged at all; the others look for
        // their text somewhere in the log.
        QVERIFY2(warning.isEmpty() ? !log.text().contains("[WARN]") : log.text().contains(expected),
                 qPrintable(log.text()));
        // Still just Left and Right: no script in the table may leave a menu behind.
        QCOMPARE(session.window().menus.size(), 2);
    }

    void toggles() {
        WindowSession session({}, WindowSession::NotStarted);
        MainWindow& w = session.window();
        QVERIFY(!w.getFullScreenMode());
        session.interpreter().eval("(toggle 'fullscreen)");
        QVERIFY(w.getFullScreenMode());
        session.interpreter().eval("(toggle 'fullscreen)");
        QVERIFY(!w.getFullScreenMode());
        // The space after the apostrophe is accepted and is not part of the name.
        session.interpreter().eval("(toggle ' hide)");
        QVERIFY(w.isHidden());
    }

    void dialogs_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("string") << "(send-string-dlg)"
                                << "ls -l" << true << QByteArray("ls -l");
        QTest::newRow("string cancelled") << "(send-string-dlg)"
                                          << "ls" << false << QByteArray("");
        QTest::newRow("hex escape") << "(send-hex-char-dlg)"
                                    << "1b" << true << QByteArray("\x1b");
        QTest::newRow("hex letter") << "(send-hex-char-dlg)"
                                    << "41" << true << QByteArray("A");
        // 0x10041 keeps only its low 16 bits, 0x0041, which is "A".
        QTest::newRow("hex low 16 bits") << "(send-hex-char-dlg)"
                                         << "10041" << true << QByteArray("A");
        QTest::newRow("hex not a number") << "(send-hex-char-dlg)"
                                          << "zz" << true << QByteArray("");
        QTest::newRow("hex cancelled") << "(send-hex-char-dlg)"
                                       << "41" << false << QByteArray("");
        QTest::newRow("number") << "(send-char-dlg)"
                                << "65" << true << QByteArray("A");
        // 65601 is 65536 + 65, so the low 16 bits leave 65, again "A".
        QTest::newRow("number beyond 16 bits") << "(send-char-dlg)"
                                               << "65601" << true << QByteArray("A");
        // Accepting zero sends nothing, not a NUL byte.
        QTest::newRow("number zero") << "(send-char-dlg)"
                                     << "0" << true << QByteArray("");
        QTest::newRow("number cancelled") << "(send-char-dlg)"
                                          << "65" << false << QByteArray("");
    }
    void dialogs() {
        QFETCH(QString, script);
        QFETCH(QString, typed);
        QFETCH(bool, accept);
        QFETCH(QByteArray, sent);
        WindowSession session;
        QString title;
        onNextDialog([&](QWidget* dialog) {
            title = dialog->windowTitle();
            // The spin box is looked for first because it has a line edit inside it, which
            // typeIntoDialog() would also find.
            if (auto* number = dialog->findChild<QSpinBox*>()) {
                number->selectAll();
                QTest::keyClicks(number, typed);
                QTest::keyClick(number, accept ? Qt::Key_Return : Qt::Key_Escape);
            } else {
                typeIntoDialog(dialog, typed, accept ? Qt::Key_Return : Qt::Key_Escape);
            }
        });
        // Blocks until the dialog is closed, so the locals captured by reference above are still
        // alive when the timer fires.
        session.interpreter().eval(script.toStdString());
        // Proves that a dialog opened. Without this the cancelled rows, which expect no bytes,
        // would pass with no dialog at all.
        QVERIFY(!title.isEmpty());
        QVERIFY2(session.childReceived(sent), session.childInput().constData());
    }

    void statusTexts_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("shown");
        QTest::newRow("success") << "exit 0"
                                 << "\nEXITED with success";
        QTest::newRow("code") << "exit 3"
                              << "\nEXITED with code 3";
        // $$ is the shell's own process id: the child kills itself, so it ends by signal 9 and not
        // with an exit code.
        QTest::newRow("signal") << "kill -9 $$"
                                << "\nTERMINATED ABNORMALLY\nGNU status: 9";
    }
    void statusTexts() {
        QFETCH(QString, command);
        QFETCH(QString, shown);
        WindowSession session({"--hold=1", "-e", "sh", "-c", command},
                              WindowSession::ChildFromOptions);
        QTRY_VERIFY(!session.window().childProcess()->running());
        // The end of the process and the status text are waited for separately, as the text may
        // reach the screen after the child has stopped running. Only the end of the log is
        // compared.
        QTRY_VERIFY2(session.screenLog().endsWith(shown), qPrintable(session.screenLog()));
    }

    void noStatusWithShowStatusOff() {
        WindowSession session({"--hold=1", "--show-status=0", "-e", "sh", "-c", "printf x"},
                              WindowSession::ChildFromOptions);
        QTRY_VERIFY(!session.window().childProcess()->running());
        // Missing text gives no condition to wait for, so a fixed pause leaves time for a status
        // line that would be wrong here.
        QTest::qWait(100);
        QCOMPARE(session.screenLog(), QString("x"));
    }

    void childChoice_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("shellVariable");
        QTest::addColumn<QString>("shown");
        // /bin/echo ends with success and /bin/false with code 1, so the status alone tells which
        // of the two was run.
        QTest::newRow("shell option") << QStringList{"--shell=/bin/echo"}
                                      << QByteArray("/bin/false") << "\nEXITED with success";
        QTest::newRow("SHELL variable")
            << QStringList{} << QByteArray("/bin/false") << "\nEXITED with code 1";
        QTest::newRow("SHELL set empty")
            << QStringList{} << QByteArray("") << "\nEXITED with code 1";
        // Code 4 can come only from the -e command; /bin/false, given both as a word and in SHELL,
        // would end with code 1.
        QTest::newRow("-e wins over the shell word")
            << QStringList{"/bin/false", "-e", "sh", "-c", "exit 4"} << QByteArray("/bin/false")
            << "\nEXITED with code 4";
    }
    void childChoice() {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, shellVariable);
        QFETCH(QString, shown);
        // Must come before the session, which picks and starts its child while it is being built.
        const EnvironmentSetting shell("SHELL", QFile::decodeName(shellVariable));
        WindowSession session(QStringList{"--hold=1"} + args, WindowSession::ChildFromOptions);
        QTRY_VERIFY(!session.window().childProcess()->running());
        QTRY_VERIFY2(session.screenLog().endsWith(shown), qPrintable(session.screenLog()));
    }

    // With hold on, the next text sent after the child's end ends the event loop.
    void sendAfterTheEndQuits() {
        WindowSession session({"--hold=1", "-e", "true"}, WindowSession::ChildFromOptions);
        QTRY_VERIFY(!session.window().childProcess()->running());
        // Sent from a timer because quitting has an effect only on a loop that is already running;
        // called before exec() it would be lost.
        QTimer::singleShot(0, [&] { session.window().send("x"); });
        // A guard against hanging: if the send does not end the loop, exec() returns 99 after five
        // seconds and the compare fails.
        QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });
        QCOMPARE(QCoreApplication::exec(), 0);
    }

    void catDialog() {
        WindowSession session({"--hold=1", "-e", "true"}, WindowSession::ChildFromOptions);
        QTRY_VERIFY(!session.window().childProcess()->running());
        const QString file = session.path("three.txt");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // Has no newline at the end and one character of two bytes. The expected text below has a
        // newline after "three", added so that the end banner starts on a line of its own.
        out.write("one\ntw\xc3\xb6\nthree");
        out.close();
        const qsizetype before = session.screenLog().size();
        session.interpreter().eval(("(cat-dlg \"" + file + "\")").toStdString());
        // A file that cannot be opened still gets both banners, with nothing between them.
        session.interpreter().eval("(cat-dlg \"/nonexistent/x\")");
        QTRY_VERIFY(session.screenLog().size() > before);
        const QString g = "\x1b[1;32m", o = "\x1b[0m";
        QCOMPARE(session.screenLog().mid(before),
                 "\n" + g + "### START OF FILE: \"" + file + "\"\n" + o + "one\ntw\u00f6\nthree\n" +
                     g + "### END OF FILE: \"" + file + "\"\n" + o + "\n" + g +
                     "### START OF FILE: \"/nonexistent/x\"\n" + o + g +
                     "### END OF FILE: \"/nonexistent/x\"\n" + o);
        // On the screen each line of the file is a row of its own from column 0.
        session.interpreter().eval(("(cat-dlg \"" + file + "\")").toStdString());
        // The log holds characters, the terminal shows where they landed. If a newline only moved
        // down, "tw" would start at column 3, after "one", and the search for "\none\ntw" would
        // fail.
        const std::string rows = session.window().screen()->terminal().screenText();
        QVERIFY2(rows.find("\none\ntw\xc3\xb6\nthree\n") != std::string::npos, rows.c_str());
    }

    void suggestionInTheTitle_data() {
        QTest::addColumn<QChar>("c");
        QTest::addColumn<QString>("title");
        QTest::newRow("printable") << QChar('a') << "velmora - \"a\"";
        QTest::newRow("escape") << QChar(27) << "velmora - \"\\x1B\"";
    }
    void suggestionInTheTitle() {
        QFETCH(QChar, c);
        QFETCH(QString, title);
        WindowSession session;
        MainWindow& w = session.window();
        w.slotCharSuggested(c);
        QCOMPARE(w.windowTitle(), title);
        // A null character ends the suggestion without a choice: the title goes back to the bare
        // name and nothing is sent.
        w.slotCharConfirmed(QChar());
        QCOMPARE(w.windowTitle(), QString("velmora"));
        QVERIFY(session.childReceived(""));
        // Confirming sends the character even though no suggestion is pending at this point.
        w.slotCharConfirmed(c);
        QVERIFY(session.childReceived(QByteArray(1, char(c.unicode()))));
    }

    void showMessageRaisesTheWindow() {
        WindowSession session({}, WindowSession::NotStarted);
        MainWindow& w = session.window();
        w.slotHide();
        QString dialogTitle;
        onNextDialog([&](QWidget* dialog) {
            dialogTitle = dialog->windowTitle();
            QTest::keyClick(dialog, Qt::Key_Return);
        });
        // Begun after slotHide(), so the log holds only what the two messages cause.
        LogCapture log;
        // Returns once the INFO dialog is closed, which the timer armed above does with Return.
        w.slotQCopReceived("show()", QByteArray());
        QCOMPARE(dialogTitle, QString("INFO"));
        QVERIFY(w.isVisible());
        w.slotQCopReceived("show", QByteArray()); // anything else: ignored
        // An exact match of the whole log, so it also shows that "show" without parentheses logged
        // nothing.
        QCOMPARE(log.text(), QString("[INFO]    show() is called by QCop; trying to unhide\n"
                                     "[INFO]    slotRaise() is activated; trying to unhide\n"
                                     "[INFO]    Now will unhide\n"));
    }
};

QTEST_MAIN(MainWindowTest)
#include "tst_main_window.moc"
