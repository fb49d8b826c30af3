#include "tests/support/EnvironmentSetting.h"
#include "tests/window/WindowSession.h"

#include "platform/ZLineEdit.h"
#include "screen/TerminalSession.h"
#include "screen/view/TextArea.h"
#include "script/ScriptInterpreter.h"
#include "window/MainWindow.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMap>
#include <QTest>
#include <QTimer>

namespace {

const int longKeyMs = 150;

// The shipped files as the installed program reads them with --desktop-keys=0.
const QString mainConf = VELMORA_SOURCE_DIR "/etc/velmora.conf";
const QStringList phoneOptions{"--desktop-keys=0", "--long-key-ms=150", "--key-accept-ms=5000",
                               "--phone-conf-file=" VELMORA_SOURCE_DIR "/etc/velmora-phone.conf"};

// Presses the phone's keys one after the other, each to the window that has
// the keyboard (a dialog a key opened, or the terminal), as the phone's
// platform delivers them: "K" a short press, "K_" a long one. K is 0-9, *,
// #, or Up, Down, Left, Right, Return (select), Backspace (clear), Back, F1,
// F2 (the soft keys); "K~" a long press held with repeats.
class PhoneKeypad {
public:
    explicit PhoneKeypad(QWidget& window) : window(window) {}

    void press(const QString& steps) {
        pending = steps.split(' ', Qt::SkipEmptyParts);
        QEventLoop loop;
        done = [this, &loop] {
            leftOpen = QApplication::activeModalWidget() != nullptr;
            loop.quit();
        };
        QTimer::singleShot(0, [this] { next(); });
        loop.exec();
    }

    // A dialog was still open after the last key.
    bool dialogLeftOpen() const { return leftOpen; }

private:
    static int qtKey(const QString& name) {
        static const QMap<QString, int> named{
            {"*", Qt::Key_Asterisk},    {"#", Qt::Key_NumberSign},
            {"Up", Qt::Key_Up},         {"Down", Qt::Key_Down},
            {"Left", Qt::Key_Left},     {"Right", Qt::Key_Right},
            {"Return", Qt::Key_Return}, {"Backspace", Qt::Key_Backspace},
            {"Back", Qt::Key_Back},     {"F1", Qt::Key_F1},
            {"F2", Qt::Key_F2},         {"Escape", Qt::Key_Escape}};
        return name.size() == 1 && name[0].isDigit() ? int(name[0].unicode()) : named.value(name);
    }

    QWidget& target() const {
        QWidget* modal = QApplication::activeModalWidget();
        return modal ? *modal : window;
    }

    void send(QEvent::Type type, int key, const QString& name, bool autoRepeat = false) {
        // X11 sets Shift for * and #.
        const Qt::KeyboardModifiers modifiers =
            name == "*" || name == "#" ? Qt::ShiftModifier : Qt::NoModifier;
        const QString text = name.size() == 1 ? name : QString();
        QWidget& to = target();
        QWidget* focus = to.focusWidget() ? to.focusWidget() : &to;
        QKeyEvent event(type, key, modifiers, text, autoRepeat);
        QCoreApplication::sendEvent(focus, &event);
    }

    void next() {
        if (pending.isEmpty()) {
            QTimer::singleShot(20, [this] { done(); });
            return;
        }
        QString step = pending.takeFirst();
        const bool isLong = step.endsWith('_') && step.size() > 1;
        const bool held = step.endsWith('~') && step.size() > 1;
        if (isLong || held)
            step.chop(1);
        const int key = qtKey(step);
        QVERIFY2(key != 0, qPrintable("no such key: " + step));
        if (!held) {
            // Timed before the press: a desktop key's binding runs at its
            // press, and a dialog it opens runs the release and what follows.
            QTimer::singleShot(isLong ? longKeyMs + 40 : 5, [this, key, step] {
                // First the next step: the release may open a dialog, whose loop runs it.
                QTimer::singleShot(60, [this] { next(); });
                send(QEvent::KeyRelease, key, step);
            });
            send(QEvent::KeyPress, key, step);
            return;
        }
        send(QEvent::KeyPress, key, step);
        {
            // As X repeats a held key: the long action fires at a repeated
            // press, and the release comes once its dialog is open.
            QTimer::singleShot(longKeyMs + 40, [this, key, step] {
                QTimer::singleShot(60, [this, key, step] {
                    send(QEvent::KeyRelease, key, step);
                    QTimer::singleShot(20, [this] { next(); });
                });
                send(QEvent::KeyPress, key, step, true);
            });
        }
    }

    QWidget& window;
    QStringList pending;
    std::function<void()> done;
    bool leftOpen = false;
};

const QByteArray cursorKeysApplication = "\x1b[?1h";

} // namespace

// The shipped phone map in a whole window: the phone's keys in, the child's
// bytes out, with the cursor keys in their normal and application modes.
class PhoneMapTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qputenv("VELMORA_DIALOG_TIMEOUT_MS", "4000"); }

    void keys_data() {
        QTest::addColumn<QByteArray>("modes");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QByteArray>("sent");
        const QByteArray normal, application = cursorKeysApplication;
        QTest::newRow("select is Enter") << normal << "Return" << QByteArray("\r");
        QTest::newRow("clear erases") << normal << "Backspace" << QByteArray("\x7f");
        QTest::newRow("Back erases") << normal << "Back" << QByteArray("\x7f");
        QTest::newRow("arrows") << normal << "Up Down Left Right"
                                << QByteArray("\x1b[A\x1b[B\x1b[D\x1b[C");
        QTest::newRow("arrows, application mode")
            << application << "Up Down Left Right" << QByteArray("\x1bOA\x1bOB\x1bOD\x1bOC");
        QTest::newRow("letters from the first press")
            << normal << "5 7 0 1 5 Return" << QByteArray("ls -l\r");
        QTest::newRow("Right takes the proposed letter at once")
            << normal << "7 Right 7 Right Right" << QByteArray("ss\x1b[C");
        QTest::newRow("a long press types the digit")
            << normal << "5_ 0_ 9_ Return" << QByteArray("509\r");
        QTest::newRow("digits mode types digits, and back")
            << normal << "#_ 2 3 #_ 2 Return" << QByteArray("23a\r");
        QTest::newRow("shift for one letter")
            << normal << "* 2 2 Right 2 Return" << QByteArray("Ca\r");
        QTest::newRow("letters ordered as shell text uses them")
            << normal << "3 Right 3 3 Right 3 3 3 7 Right 7 7 Right 7 7 7 Right 7 7 7 7 Right"
            << QByteArray("edfsrpq");
        QTest::newRow("Ctrl keys: a key's letter")
            << normal << "*_ 2 Return" << QByteArray("\x03\r");
        QTest::newRow("Ctrl keys: a held key's letter")
            << normal << "*_ 2_ *_ 3_" << QByteArray("\x01\x05");
        QTest::newRow("Ctrl keys: the arrows' letters")
            << normal << "*_ Up *_ Down *_ Left *_ Right" << QByteArray("\x10\x0e\x02\x06");
        QTest::newRow("Ctrl keys: beyond the letters")
            << normal << "*_ * *_ *_ *_ 9 *_ 9_" << QByteArray("\x1c\x1f\x1a\x17");
        QTest::newRow("Ctrl keys: a held key with its repeats")
            << normal << "*_ 2~" << QByteArray("\x01");
        QTest::newRow("Ctrl keys opened by a held key, as X repeats it")
            << normal << "*~ 2" << QByteArray("\x03");
        QTest::newRow("Ctrl keys take a proposed letter first")
            << normal << "2 *_ 3" << QByteArray("a\x04");
        QTest::newRow("Ctrl keys cancelled by clear: nothing sent")
            << normal << "*_ Backspace 2 Return" << QByteArray("a\r");
        QTest::newRow("Ctrl keys with a one-shot Alt")
            << normal << "Return_ 4 *_ 2" << QByteArray("\x1b\x03");
        QTest::newRow("one-shot Ctrl on a letter") << normal << "Return_ 3 2 2 Right 2 Return"
                                                   << QByteArray("\x03"
                                                                 "a\r");
        QTest::newRow("one-shot Ctrl on an arrow")
            << normal << "Return_ 3 Up" << QByteArray("\x1b[1;5A");
        QTest::newRow("keys picker: Escape and Tab")
            << normal << "Return_ 1 Return_ 2" << QByteArray("\x1b\t");
        QTest::newRow("keys picker: Home, application mode")
            << application << "Return_ 5" << QByteArray("\x1bOH");
        QTest::newRow("keys picker: Page Down, Delete")
            << normal << "Return_ 8 Return_ *" << QByteArray("\x1b[6~\x1b[3~");
        QTest::newRow("keys picker: F5 on the second page")
            << normal << "Return_ Right 5" << QByteArray("\x1b[15~");
        QTest::newRow("keys picker: one-shot Alt") << normal << "Return_ 4 2 Return"
                                                   << QByteArray("\x1b"
                                                                 "a\r");
        QTest::newRow("symbols: \" on the first page, | and ( on the second")
            << normal << "# 1 # Right 1 # Right 5 Return" << QByteArray("\"|(\r");
        QTest::newRow("symbols: the last page") << normal << "# Left 4" << QByteArray("^");
        QTest::newRow("a picker cancelled by the right soft key")
            << normal << "# F2 2 Return" << QByteArray("a\r");
        QTest::newRow("a picker cancelled by Back")
            << normal << "Return_ Back 2 Return" << QByteArray("a\r");
        QTest::newRow("a picker cancelled by clear")
            << normal << "# Backspace 2 Return" << QByteArray("a\r");
    }
    void keys() {
        QFETCH(QByteArray, modes);
        QFETCH(QString, keys);
        QFETCH(QByteArray, sent);
        WindowSession session(phoneOptions, WindowSession::Recorder, mainConf);
        session.window().terminalSession().printOutput(modes);
        PhoneKeypad(session.window()).press(keys);
        QVERIFY2(session.childReceived(sent), session.childInput().toHex(' ').constData());
    }

    // The line editor: keypad typing with multi-press, erase and the cursor
    // keys, sent with select, with or without a line end.
    void lineEditor_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("typed and sent as it is") << "Left_ 5 7 Return" << QByteArray("ls");
        QTest::newRow("with a line end") << "Left_ 5 Down Return" << QByteArray("l\r");
        QTest::newRow("corrected: erase and the cursor")
            << "Left_ 5 7 Backspace Left 0 Right 2 Return" << QByteArray(" la");
        QTest::newRow("a symbol and a digit") << "Left_ # 1 8_ Return" << QByteArray("\"8");
        QTest::newRow("no control character in the line")
            << "Left_ *_ 2 5 Return" << QByteArray("l");
        QTest::newRow("no letter proposed with a one-shot Ctrl in the line")
            << "Left_ 5 Return_ 3 2 Return 2 Return" << QByteArray("la\r");
        QTest::newRow("opened by a held key, as X repeats it")
            << "Left~ 5 7 Return" << QByteArray("ls");
        QTest::newRow("cancelled by the right soft key") << "Left_ 2 F2" << QByteArray();
        QTest::newRow("cancelled by clear on an empty line")
            << "Left_ 2 Backspace Backspace Return" << QByteArray("\r");
    }
    void lineEditor() {
        QFETCH(QString, keys);
        QFETCH(QByteArray, sent);
        WindowSession session(phoneOptions, WindowSession::Recorder, mainConf);
        PhoneKeypad keypad(session.window());
        keypad.press(keys);
        QVERIFY(!keypad.dialogLeftOpen());
        QVERIFY2(session.childReceived(sent), session.childInput().toHex(' ').constData());
    }

    // A word spelled letter by letter is proposed by predictive typing
    // afterwards (no history, no such command).
    void spelledWordPredicted_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("ended by a space")
            << "9 9 9 9 7 7 7 7 0 Backspace_ 9 7 Return" << QByteArray("zq zq\r");
        QTest::newRow("ended by a picker's symbol")
            << "9 9 9 9 7 7 7 7 # 3 Backspace_ 9 7 Return" << QByteArray("zq_zq\r");
    }
    void spelledWordPredicted() {
        QFETCH(QString, keys);
        QFETCH(QByteArray, sent);
        EnvironmentSetting history("HISTFILE", VELMORA_SOURCE_DIR "/no-such-history");
        WindowSession session(phoneOptions, WindowSession::Recorder, mainConf);
        PhoneKeypad(session.window()).press(keys);
        QVERIFY2(session.childReceived(sent), session.childInput().toHex(' ').constData());
    }

    // What a binding sends while the line editor is open goes into its line,
    // and a line end sends the line.
    void bindingSendsIntoTheLineEditor() {
        WindowSession session(phoneOptions +
                                  QStringList{"--set-key.long_keycode-0x33=(send \"ab\\n\")"},
                              WindowSession::Recorder, mainConf);
        PhoneKeypad keypad(session.window());
        keypad.press("Left_ 2 Right 3_");
        QVERIFY(!keypad.dialogLeftOpen());
        QVERIFY2(session.childReceived("aab"), session.childInput().toHex(' ').constData());
    }

    // The modes are always shown at the title strip's right end; a proposed
    // space is drawn so that it can be seen.
    void modesShown_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("title");
        QTest::newRow("letters") << ""
                                 << "abc"
                                 << "velmora";
        QTest::newRow("shift") << "*"
                               << "Abc"
                               << "velmora";
        QTest::newRow("caps lock") << "* *"
                                   << "ABC"
                                   << "velmora";
        QTest::newRow("digits") << "#_"
                                << "123"
                                << "velmora";
        QTest::newRow("Ctrl") << "Return_ 3"
                              << "abc Ctrl"
                              << "velmora";
        QTest::newRow("Ctrl and Alt") << "Return_ 3 Return_ 4"
                                      << "abc Ctrl Alt"
                                      << "velmora";
        QTest::newRow("Ctrl taken by a letter") << "Return_ 3 2 Right"
                                                << "abc"
                                                << "velmora";
        QTest::newRow("a proposed letter") << "2 2"
                                           << "abc"
                                           << "velmora - \"c\"";
    }
    void modesShown() {
        QFETCH(QString, keys);
        QFETCH(QString, status);
        QFETCH(QString, title);
        WindowSession session(phoneOptions, WindowSession::Recorder, mainConf);
        PhoneKeypad(session.window()).press(keys);
        QCOMPARE(session.window().appStatus(), status);
        QCOMPARE(session.window().windowTitle(), title);
    }

    // A proposed space is drawn as an open box, in the title and on the screen.
    void proposedSpaceIsSeen() {
        WindowSession session(phoneOptions, WindowSession::Recorder, mainConf);
        session.interpreter().eval("(suggest-char \" 0\")");
        QCOMPARE(session.window().windowTitle(), QString("velmora - \"\u2423\""));
        const QImage shot = session.window().screen()->grab().toImage();
        bool drawn = false;
        for (int y = 0; y < shot.height() && !drawn; ++y)
            for (int x = 0; x < shot.width() && !drawn; ++x)
                drawn = shot.pixelColor(x, y).red() < 80 && shot.pixelColor(x, y).green() > 120 &&
                        shot.pixelColor(x, y).blue() > 120;
        QVERIFY2(drawn, "no pixel in the suggestion colour");
        session.interpreter().eval("(send-key \"Return\")");
        QVERIFY2(session.childReceived(" \r"), session.childInput().toHex(' ').constData());
    }

    // Long Up and Down move the view a page back and forth, long Right goes
    // back to the live screen.
    void scrollingFromTheKeys() {
        WindowSession session(phoneOptions, WindowSession::Recorder, mainConf);
        TextArea& screen = *session.window().screen();
        for (int i = 0; i < 200; ++i)
            session.window().terminalSession().printOutput("line\r\n");
        PhoneKeypad keypad(session.window());
        keypad.press("Up_");
        const int page = screen.scrollBack();
        QVERIFY(page > 0);
        keypad.press("Up_");
        QCOMPARE(screen.scrollBack(), 2 * page);
        keypad.press("Down_");
        QCOMPARE(screen.scrollBack(), page);
        keypad.press("Up_ Right_");
        QCOMPARE(screen.scrollBack(), 0);
    }

    // The Ctrl keys bound on a desktop keyboard: its digits choose, a digit
    // held down (the keyboard repeating it) its held cell, and none of its
    // repeats reaches the terminal; Escape leaves with nothing sent.
    void ctrlKeysOnADesktopKeyboard() {
        WindowSession session({"--long-key-ms=150",
                               "--set-key.keycode-0x1030=(pick-control \"xcd\" \"qae\" \"pnbf\")"},
                              WindowSession::Recorder, mainConf);
        PhoneKeypad keypad(session.window());
        keypad.press("F1 2 F1 3~ F1 Right F1 Escape 2");
        QVERIFY(!keypad.dialogLeftOpen());
        QVERIFY2(session.childReceived("\x03\x05\x06"
                                       "2"),
                 session.childInput().toHex(' ').constData());
    }

    // The desktop keyboard is left as it was: no mode shown, no phone map.
    void desktopUnchanged() {
        WindowSession session({"--phone-conf-file=" VELMORA_SOURCE_DIR "/etc/velmora-phone.conf"},
                              WindowSession::Recorder, mainConf);
        QCOMPARE(session.window().appStatus(), QString());
        QKeyEvent press(QEvent::KeyPress, Qt::Key_2, Qt::NoModifier, "2");
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_2, Qt::NoModifier, "2");
        QCoreApplication::sendEvent(&session.window(), &press);
        QCoreApplication::sendEvent(&session.window(), &release);
        QVERIFY2(session.childReceived("2"), session.childInput().constData());
    }
};

QTEST_MAIN(PhoneMapTest)
#include "tst_phone_map.moc"
