/*
 * Plays key events on a whole window set up from the shipped configuration file and checks their
 * effect. Apart from the last case, which only reads the menus, each opens a WindowSession whose
 * child records its input, feeds the screen through printOutput where it needs content, and then
 * sends keys through DesktopKeys or runs a script. The bytes the child received are compared at
 * the end. DesktopKeys keeps modifiers and Caps Lock from step to step, so a modifier stays held
 * until a step releases it.
 */
#include "tests/window/WindowSession.h"

#include "platform/ZOptionsMenu.h"
#include "screen/TerminalSession.h"
#include "screen/model/StoredLine.h"
#include "screen/view/TextArea.h"
#include "script/ScriptInterpreter.h"
#include "window/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMap>
#include <QTest>
#include <QTimer>

namespace {

// Has to match --long-key-ms in shippedOptions: the pause step waits by this constant while the
// window goes by the option.
const int longKeyMs = 150;

const QStringList shippedOptions{"--long-key-ms=150", "--key-accept-ms=5000",
                                 "--conf-file=" VELMORA_SOURCE_DIR "/etc/velmora.conf"};

// Plays keys on the window as X11 delivers them, modifiers and text
// included: "dK" press, "rK" auto-repeat, "uK" release, "w" a pause past
// long-key-ms. K is a character or a Qt key name (Shift, Control, Alt,
// CapsLock, Return, Backspace, Up, PageUp, PageDown, F3). Letters are typed
// lower case unless Shift or Caps Lock says otherwise.
class DesktopKeys {
public:
    explicit DesktopKeys(QWidget& window) : window(window) {}

    void play(const QString& steps) {
        for (const QString& step : steps.split(' ', Qt::SkipEmptyParts))
            playStep(step);
    }

private:
    struct Key {
        int code;
        QString text;
        Qt::KeyboardModifier modifier = Qt::NoModifier;
    };

    static Key keyNamed(const QString& name) {
        static const QMap<QString, Key> named{
            {"Shift", {Qt::Key_Shift, "", Qt::ShiftModifier}},
            {"Control", {Qt::Key_Control, "", Qt::ControlModifier}},
            {"Alt", {Qt::Key_Alt, "", Qt::AltModifier}},
            {"CapsLock", {Qt::Key_CapsLock, ""}},
            {"Return", {Qt::Key_Return, "\r"}},
            {"Backspace", {Qt::Key_Backspace, "\b"}},
            {"Up", {Qt::Key_Up, ""}},
            {"Down", {Qt::Key_Down, ""}},
            {"PageUp", {Qt::Key_PageUp, ""}},
            {"PageDown", {Qt::Key_PageDown, ""}},
            {"F3", {Qt::Key_F3, ""}},
            {"Space", {Qt::Key_Space, " "}},
        };
        // An unknown name gives code 0, which playStep takes as a single character. A new key name
        // must be added to the table, or only its first letter is played.
        return named.value(name, {0, ""});
    }

    void playStep(const QString& step) {
        if (step == "w") {
            // Waits 190 ms for a limit of 150, with events still processed, so that timers can
            // fire meanwhile.
            QTest::qWait(longKeyMs + 40);
            return;
        }
        const QString name = step.mid(1);
        Key key = keyNamed(name);
        if (key.code == 0) {
            const QChar c = name[0];
            // Shift and Caps Lock cancel each other: with both on, the two sides are equal and the
            // letter is lower case.
            const bool upper = bool(modifiers & Qt::ShiftModifier) != capsLock;
            // Qt's key codes for Latin letters are those of the upper-case characters, so a and A
            // both give 0x41, and é gives 0xc9; only the text differs in case.
            key = {int(c.toUpper().unicode()), upper ? QString(c.toUpper()) : QString(c.toLower())};
        }
        const bool press = step[0] != 'u';
        // Sent with the modifiers held before this event, as they are updated only afterwards: the
        // press of Shift carries no Shift modifier, its release does. X11 reports them in the same
        // way.
        QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, key.code, modifiers,
                        key.text, step[0] == 'r');
        QCoreApplication::sendEvent(&window, &event);
        if (press)
            modifiers |= key.modifier;
        else
            modifiers &= ~key.modifier;
        if (press && key.code == Qt::Key_CapsLock && step[0] == 'd')
            capsLock = !capsLock;
    }

    QWidget& window;
    Qt::KeyboardModifiers modifiers;
    bool capsLock = false;
};

} // namespace

// The shipped configuration file in a whole window: what its keys send.
class DefaultKeysTest : public QObject {
    Q_OBJECT

private slots:
    void keys_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QByteArray>("sent");
        // The steps overlap as in quick typing: W is still down when Shift goes up, and the
        // capital must stand as it was at the press.
        QTest::newRow("Shift chords") << "dShift dH uH uShift dE uE dL uL dL uL dO uO d, u, dSpace "
                                         "uSpace dShift dW uShift uW "
                                         "dO uO dR uR dL uL dD uD dShift d! u! uShift"
                                      << QByteArray("Hello, World!");
        QTest::newRow("Caps Lock")
            << "dCapsLock uCapsLock dA uA dShift dA uA uShift" << QByteArray("Aa");
        QTest::newRow("Ctrl-C") << "dControl dC uC uControl" << QByteArray("\x03");
        // Two literals, because b is a hexadecimal digit and would be taken into the escape.
        QTest::newRow("Alt") << "dAlt dB uB uAlt"
                             << QByteArray("\x1b"
                                           "b");
        QTest::newRow("a fast roll") << "dT dH uT uH" << QByteArray("th");
        QTest::newRow("a held Backspace")
            << "dBackspace rBackspace rBackspace uBackspace" << QByteArray("\x7f\x7f\x7f");
        QTest::newRow("beyond ASCII") << "d\u00e9 u\u00e9" << QByteArray("\xc3\xa9");
        QTest::newRow("keys for the program")
            << "dUp uUp dPageDown uPageDown dF3 uF3" << QByteArray("\x1b[A\x1b[6~\x1bOR");
        QTest::newRow("a short # types it") << "dShift d# u# uShift" << QByteArray("#");
        // Holding # past the long-key time turns on letter entry by digits: three taps of 2 step
        // through a and b to c, and one tap of 8 gives t. Return settles the t and is then sent
        // itself.
        QTest::newRow("keypad letters")
            << "dShift d# w u# uShift d2 u2 d2 u2 d2 u2 d8 u8 dReturn uReturn"
            << QByteArray("ct\r");
        QTest::newRow("keypad long press gives the digit") << "d# w u# d5 w u5" << QByteArray("5");
        QTest::newRow("keypad space and punctuation")
            << "d# w u# d0 u0 d1 u1 d1 u1 dReturn uReturn" << QByteArray(" ,\r");
        // Shift with a short # switches to digits, so 2 sends 2 and not a; the same chord switches
        // back, and the next 2 gives a.
        QTest::newRow("keypad digits mode and back")
            << "d# w u# dShift d# u# uShift d2 u2 dShift d# u# uShift d2 u2 dReturn uReturn"
            << QByteArray("2a\r");
        // Shift with * makes the next letter a capital, and only that one: 4 gives G, and after
        // Return the same key gives g.
        QTest::newRow("keypad shift with Shift held for *")
            << "d# w u# dShift d* u* uShift d4 u4 dReturn uReturn d4 u4 dReturn uReturn"
            << QByteArray("G\rg\r");
        QTest::newRow("keypad whatever Caps Lock says")
            << "d# w u# dCapsLock uCapsLock d3 u3 d3 u3 dReturn uReturn" << QByteArray("e\r");
        QTest::newRow("keypad after a Shift tap")
            << "d# w u# dShift uShift d3 u3 d3 u3 dReturn uReturn" << QByteArray("e\r");
        QTest::newRow("keypad off again") << "d# w u# d# w u# d2 u2" << QByteArray("2");
    }
    void keys() {
        QFETCH(QString, keys);
        QFETCH(QByteArray, sent);
        WindowSession session(shippedOptions);
        DesktopKeys(session.window()).play(keys);
        QVERIFY2(session.childReceived(sent), session.childInput().toHex().constData());
    }

    // Shift+Page Up scrolls the view back; a key typed brings it home.
    void scrollingBackAndHome() {
        WindowSession session(shippedOptions);
        TextArea& screen = *session.window().screen();
        for (int i = 0; i < 100; ++i)
            session.window().terminalSession().printOutput("line\r\n");
        DesktopKeys keys(session.window());
        keys.play("dShift dPageUp uPageUp uShift");
        QVERIFY(screen.scrollBack() > 0);
        keys.play("dX uX");
        QCOMPARE(screen.scrollBack(), 0);
        // The match is exact, so this also proves that Shift+Page Up itself sent nothing to the
        // child.
        QVERIFY2(session.childReceived("x"), session.childInput().constData());
    }

    // Ctrl+Shift+Z and X go to the prompts the shell marked (OSC 133).
    void jumpingBetweenPrompts() {
        WindowSession session(shippedOptions);
        TextArea& screen = *session.window().screen();
        for (int prompt = 0; prompt < 3; ++prompt) {
            session.window().terminalSession().printOutput("\x1b]133;A\x07$ command " +
                                                           QByteArray::number(prompt) + "\r\n");
            // Enough output for each prompt's row to be able to reach the top of the view; a
            // prompt less than a screen from the end could not.
            for (int i = 0; i < 60; ++i)
                session.window().terminalSession().printOutput("output\r\n");
        }
        const Terminal& model = screen.terminal();
        const auto topLine = [&] {
            const int index = model.historySize() - screen.scrollBack();
            return QString::fromStdString(StoredLine(model.historyLine(index)).text());
        };
        DesktopKeys keys(session.window());
        keys.play("dControl dShift dZ uZ uShift uControl");
        QCOMPARE(topLine(), QString("$ command 2"));
        keys.play("dControl dShift dZ uZ uShift uControl");
        QCOMPARE(topLine(), QString("$ command 1"));
        // Two jumps with one earlier prompt left: the second finds none and the view stays.
        keys.play("dControl dShift dZ uZ dZ uZ uShift uControl");
        QCOMPARE(topLine(), QString("$ command 0"));
        keys.play("dControl dShift dX uX uShift uControl");
        QCOMPARE(topLine(), QString("$ command 1"));
        QVERIFY2(session.childInput().isEmpty(), session.childInput().constData());
    }

    // The Links... menu lists the links shown; keys of the phone (Down,
    // Right, Return) pick one and send it to the program as typed.
    void linksMenuSendsALink() {
        WindowSession session(shippedOptions);
        TextArea& screen = *session.window().screen();
        // The window is ten columns wide: a URL in the text on a row of its own.
        session.window().terminalSession().printOutput(
            "\x1b]8;;https://example.org/a\x1b\\doc\x1b]8;;\x1b\\\r\nftp://b.c\r\n");
        // A marked link counts by its target, not by the word doc shown for it; a URL in the plain
        // text counts as well.
        QCOMPARE(screen.linksShown(), QStringList({"https://example.org/a", "ftp://b.c"}));
        QStringList entries;
        // Set before the script runs, because the entries are compared straight after eval
        // returns: the keys have to be played while the menu is open inside that call.
        QTimer::singleShot(200, [&] {
            QWidget* popup = QApplication::activePopupWidget();
            if (!popup)
                return;
            for (QAction* action : popup->actions())
                entries << action->text();
            // The popup is asked for anew at each key, as Right opens a submenu which then takes
            // the keys.
            for (const int key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Right})
                QTest::keyClick(QApplication::activePopupWidget(), Qt::Key(key));
            for (const int key : {Qt::Key_Down, Qt::Key_Return})
                QTest::keyClick(QApplication::activePopupWidget(), Qt::Key(key));
        });
        session.interpreter().eval("(links-menu)");
        QCOMPARE(entries, QStringList({"https://example.org/a", "ftp://b.c"}));
        QVERIFY2(session.childReceived("ftp://b.c"), session.childInput().constData());
    }

    void paste_data() {
        QTest::addColumn<QByteArray>("modes");
        QTest::addColumn<QString>("keys"); // empty: the script function
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("(paste)") << QByteArray() << "" << QByteArray("ls\r-l\r");
        QTest::newRow("Ctrl+Shift+V")
            << QByteArray() << "dControl dShift dV uV uShift uControl" << QByteArray("ls\r-l\r");
        QTest::newRow("bracketed")
            << QByteArray("\x1b[?2004h") << "" << QByteArray("\x1b[200~ls\r-l\r\x1b[201~");
    }
    void paste() {
        QFETCH(QByteArray, modes);
        QFETCH(QString, keys);
        QFETCH(QByteArray, sent);
        WindowSession session(shippedOptions);
        session.window().terminalSession().printOutput(modes);
        QGuiApplication::clipboard()->setText("ls\n-l\n");
        if (keys.isEmpty())
            session.interpreter().eval("(paste)");
        else
            DesktopKeys(session.window()).play(keys);
        QVERIFY2(session.childReceived(sent), session.childInput().toHex().constData());
    }

    void menusAreFilled() {
        WindowSession session({"--conf-file=" VELMORA_SOURCE_DIR "/etc/velmora.conf"},
                              WindowSession::NotStarted);
        QStringList names;
        for (const ZOptionsMenu* menu : session.window().findChildren<ZOptionsMenu*>())
            names << menu->objectName();
        names.sort();
        QCOMPARE(names,
                 QStringList({"Context", "Keys", "Left", "Right", "Scroll", "View Conf..."}));
        // The comparison above ends the case if no menu is called Left, so the pointer is set
        // here.
        const ZOptionsMenu* left = session.window().findChild<ZOptionsMenu*>("Left");
        QStringList entries;
        for (int i = 0; i < left->count(); ++i)
            entries << left->text(left->idAt(i));
        QCOMPARE(entries,
                 QStringList({"Send string...", "Send character...", "Send hex character...",
                              "Paste", "Search...", "Keys", "Scroll", "Save screen...", "Links...",
                              "Full screen", "Hide", "Quit", "View Conf..."}));
    }
};

QTEST_MAIN(DefaultKeysTest)
#include "tst_default_keys.moc"
