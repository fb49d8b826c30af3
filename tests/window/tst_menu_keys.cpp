// Which keys open the soft keys' menus and which go to the program, on a
// desktop keyboard and on the phone's, and the right button's menu.
#include "tests/window/WindowSession.h"

#include "platform/ZOptionsMenu.h"
#include "platform/ZSoftKey.h"
#include "screen/TerminalSession.h"
#include "screen/view/TextArea.h"
#include "window/MainWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

namespace {

// Raw strings with a delimiter of their own confuse moc.
const QString sayEntry = "--eval=(menu \"Left.Say\" \"(send \\\"said\\\")\")";

// A press and a release, as X11 gives them: modifiers held on both.
void click(QWidget& window, int key, Qt::KeyboardModifiers modifiers = {}) {
    // sendEvent delivers before it returns and takes no ownership, so both events can live on the
    // stack. They go straight to the window, whichever of its children has the focus.
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(&window, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(&window, &release);
}

// The name is the object name, matched exactly: "Left", "Right" or "Context" here. findChild gives
// null when nothing matches and the callers dereference the result, so a menu's object name and
// these strings have to change together.
ZOptionsMenu* menuNamed(MainWindow& window, const char* name) {
    return window.findChild<ZOptionsMenu*>(name);
}

// Aims three pixels inside the top left corner of the contents, which is the first cell;
// rightButtonReported counts on that for the position in its expected bytes.
void rightClick(TextArea& screen) {
    const QPointF at(screen.contentsRect().left() + 3, screen.contentsRect().top() + 3);
    QMouseEvent press(QEvent::MouseButtonPress, at, screen.mapToGlobal(at), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&screen, &press);
    // At a release the held buttons no longer include the one let go, hence NoButton here where
    // the press has RightButton.
    QMouseEvent release(QEvent::MouseButtonRelease, at, screen.mapToGlobal(at), Qt::RightButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&screen, &release);
}

} // namespace

// Qt Test runs the private slots in order, feeding keys and labels one row at a time from the
// _data slot of the same name. Every test builds its own WindowSession, so no menu or child input
// carries over between rows.
class MenuKeysTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test, so the variable is in place before any session starts and
    // the tester's own shell does not matter.
    void initTestCase() { qputenv("SHELL", "/bin/sh"); }

    // A row expects one of two outcomes: with an empty menu name the bytes in "sent" must reach
    // the child, and with a name that menu must open and nothing be sent.
    void keys_data() {
        QTest::addColumn<bool>("desktop");
        QTest::addColumn<int>("key");
        // Held as int, like the key; QFETCH must name the same type as the column, and keys()
        // turns the value back into Qt::KeyboardModifiers.
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("menu"); // the menu shown, or none
        QTest::addColumn<QByteArray>("sent");
        const int shift = Qt::ShiftModifier, none = 0;
        QTest::newRow("desktop: F1 to the program")
            << true << int(Qt::Key_F1) << none << "" << QByteArray("\x1bOP");
        QTest::newRow("desktop: F2 to the program")
            << true << int(Qt::Key_F2) << none << "" << QByteArray("\x1bOQ");
        // The 5 is the xterm modifier parameter, 1 plus 4 for Ctrl; the plain F1 above has no
        // parameter and uses the short form.
        QTest::newRow("desktop: Ctrl+F1 to the program")
            << true << int(Qt::Key_F1) << int(Qt::ControlModifier) << "" << QByteArray("\x1b[1;5P");
        QTest::newRow("desktop: F10 to the program")
            << true << int(Qt::Key_F10) << none << "" << QByteArray("\x1b[21~");
        QTest::newRow("desktop: the Menu key")
            << true << int(Qt::Key_Menu) << none << "Left" << QByteArray();
        QTest::newRow("desktop: Shift+Menu")
            << true << int(Qt::Key_Menu) << shift << "Right" << QByteArray();
        QTest::newRow("desktop: Shift+F10")
            << true << int(Qt::Key_F10) << shift << "Left" << QByteArray();
        QTest::newRow("phone: F1") << false << int(Qt::Key_F1) << none << "Left" << QByteArray();
        QTest::newRow("phone: F2") << false << int(Qt::Key_F2) << none << "Right" << QByteArray();
        QTest::newRow("phone: the Menu key")
            << false << int(Qt::Key_Menu) << none << "Left" << QByteArray();
    }
    void keys() {
        QFETCH(bool, desktop);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, menu);
        QFETCH(QByteArray, sent);
        WindowSession session({desktop ? "--desktop-keys=1" : "--desktop-keys=0", sayEntry,
                               "--eval=(menu \"Right.Other\" \"nil\")"});
        click(session.window(), key, Qt::KeyboardModifiers(modifiers));
        if (menu.isEmpty()) {
            QVERIFY2(session.childReceived(sent), session.childInput().toHex().constData());
            QVERIFY(!QApplication::activePopupWidget());
            return;
        }
        ZOptionsMenu* shown = menuNamed(session.window(), qPrintable(menu));
        QTRY_VERIFY(shown->isVisible());
        QCOMPARE(QApplication::activePopupWidget(), shown);
        // Closed before the input is checked, so that no popup is left open when the session is
        // destroyed.
        shown->hide();
        // The key that opened the menu must not reach the program as well.
        QVERIFY2(session.childReceived(""), session.childInput().toHex().constData());
    }

    // A click on the bar's labels opens the menus either way.
    void labels_data() {
        QTest::addColumn<bool>("desktop");
        QTest::newRow("desktop") << true;
        QTest::newRow("phone") << false;
    }
    void labels() {
        QFETCH(bool, desktop);
        WindowSession session({desktop ? "--desktop-keys=1" : "--desktop-keys=0", sayEntry,
                               "--eval=(menu \"Right.Other\" \"nil\")"});
        auto* bar = qobject_cast<ZSoftKey*>(session.window().getCSTWidget());
        for (const char* name : {"leftSoftKey", "rightSoftKey"}) {
            QTest::mouseClick(bar->findChild<QPushButton*>(name), Qt::LeftButton);
            // The first letter selects the menu: 'l' of leftSoftKey gives "Left", 'r' of
            // rightSoftKey gives "Right".
            ZOptionsMenu* menu = menuNamed(session.window(), name[0] == 'l' ? "Left" : "Right");
            QTRY_VERIFY(menu->isVisible());
            // An open popup takes the mouse, so the left menu has to go before the right label is
            // clicked.
            menu->hide();
        }
    }

    // The right button: Copy (only with a selection), Paste, the left menu's entries.
    void rightButtonMenu() {
        WindowSession session({"--desktop-keys=1", sayEntry});
        TextArea& screen = *session.window().screen();
        rightClick(screen);
        // This pointer is used again after the second right click, so the test also needs the menu
        // object to outlive its first showing.
        ZOptionsMenu* menu = menuNamed(session.window(), "Context");
        QTRY_VERIFY(menu->isVisible());
        QStringList entries;
        // Flattens the menu into strings, so that order, separators and disabled entries are
        // compared at one go: a disabled Copy becomes "Copy (off)", a separator "-".
        for (const QAction* action : menu->actions())
            entries << (action->isSeparator() ? "-" : action->text()) +
                           (action->isEnabled() ? "" : " (off)");
        QCOMPARE(entries, QStringList({"Copy (off)", "Paste", "-", "Say"}));
        // The left menu's entry runs its binding from here too.
        QTest::keyClick(menu, Qt::Key_Up);
        // Up with no entry current goes to the last one, Say, and Return triggers it.
        QTest::keyClick(menu, Qt::Key_Return);
        QVERIFY2(session.childReceived("said"), session.childInput().constData());
        QTRY_VERIFY(!menu->isVisible());

        QGuiApplication::clipboard()->setText("pasted");
        rightClick(screen);
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(menu->actions().size(), 4); // built anew, not grown
        // Down has to land on Paste: nothing is selected, so Copy is still disabled and is passed
        // over.
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
        // The child's input adds up over the session, so "said" from the first menu still stands
        // before the pasted text.
        QVERIFY2(session.childReceived("saidpasted"), session.childInput().constData());
    }

    // A program that takes the mouse gets the right button instead.
    void rightButtonReported() {
        WindowSession session({"--desktop-keys=1", sayEntry});
        TextArea& screen = *session.window().screen();
        session.window().terminalSession().printOutput("\x1b[?1000h");
        rightClick(screen);
        // X10 reports add 32 to the button and to the cell counted from 1. The right button is 2,
        // giving 34, a double quote; a release is 3, giving 35, '#'; column and row 1 give 33,
        // '!'.
        QVERIFY2(session.childReceived("\x1b[M\"!!\x1b[M#!!"),
                 session.childInput().toHex().constData());
        QVERIFY(!menuNamed(session.window(), "Context")->isVisible());
    }
};

QTEST_MAIN(MenuKeysTest)
#include "tst_menu_keys.moc"
