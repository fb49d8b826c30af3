#include "platform/ZGlobal.h"
#include "platform/ZKbMainWidget.h"
#include "platform/ZOptionsMenu.h"
#include "platform/ZSoftKey.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <utility>

namespace {

// A window like the program's: it records the key events that reach its handlers.
class RecordingWindow : public ZKbMainWidget {
public:
    QStringList keys; // "p:0x1004", "r:0x31", ...
    // Runs inside the handling of a press, as a binding that opens a dialog does.
    std::function<void()> duringPress;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        record("p", event);
        if (duringPress)
            std::exchange(duringPress, nullptr)();
    }
    void keyReleaseEvent(QKeyEvent* event) override { record("r", event); }

private:
    void record(const char* kind, QKeyEvent* event) {
        keys << QString("%1:0x%2").arg(kind).arg(event->key(), 0, 16);
        event->accept();
    }
};

void sendKey(QWidget* receiver, QEvent::Type type, int key, bool autoRepeat = false,
             const QString& text = QString()) {
    QKeyEvent event(type, key, Qt::NoModifier, text, autoRepeat);
    QApplication::sendEvent(receiver, &event);
}

// A held L as X11 delivers it with detectable auto-repeat: presses, one release.
void holdL(QWidget* receiver, int repeats) {
    for (int i = 0; i < repeats; ++i)
        sendKey(receiver, QEvent::KeyPress, Qt::Key_L, false, "l");
}

} // namespace

class MainWidgetTest : public QObject {
    Q_OBJECT

    RecordingWindow* window = nullptr;
    QLineEdit* content = nullptr; // a child that takes keys of its own if it gets them
    ZSoftKey* softKey = nullptr;
    ZOptionsMenu* menus[2] = {};

    QWidget* titleStrip() const { return window->findChild<QLabel*>("titleStrip"); }

private slots:
    void init() {
        window = new RecordingWindow;
        content = new QLineEdit(window);
        content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        window->setContentWidget(content);
        softKey = new ZSoftKey("CST_2A", window, nullptr);
        window->setCSTWidget(softKey);
        const QRect contentRect = ZGlobal::getContentR(false);
        for (int index : {0, 1}) {
            const char* name = index ? "Right" : "Left";
            menus[index] = new ZOptionsMenu(contentRect, window, name, 0, 55);
            menus[index]->insertItem(QString("%1 entry").arg(name), nullptr, window, nullptr, true,
                                     false, false, 1001 + index, -1);
            softKey->setText(ZSoftKey::KEY_IDX(index), name, ZSoftKey::PRIORITY_NORMAL);
            softKey->setOptMenu(ZSoftKey::KEY_IDX(index), menus[index]);
        }
        softKey->setTextForOptMenuHide("Select");
        softKey->setTextForOptMenuShow("Right", "Cancel");
        window->setAppTitle("velmora");
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        content->setFocus();
    }
    void cleanup() {
        delete window;
        window = nullptr;
    }

    void opensAtPhoneSizeWithItsParts() {
        QCOMPARE(window->size(), QSize(ZGlobal::screenWidth, ZGlobal::screenHeight));
        QCOMPARE(window->windowTitle(), QString("velmora"));
        QCOMPARE(static_cast<QLabel*>(titleStrip())->text(), QString("velmora"));
        window->setAppTitle("velmora - \"a\"");
        QCOMPARE(window->windowTitle(), QString("velmora - \"a\""));

        // Top to bottom: title strip, content, soft-key bar, no gaps.
        QCOMPARE(titleStrip()->geometry().top(), 0);
        QCOMPARE(content->geometry().top(), titleStrip()->geometry().bottom() + 1);
        QCOMPARE(softKey->geometry().top(), content->geometry().bottom() + 1);
        QCOMPARE(softKey->geometry().bottom(), window->height() - 1);
        QCOMPARE(content->width(), window->width());
        QCOMPARE(softKey->text(ZSoftKey::LEFT), QString("Left"));
        QCOMPARE(softKey->text(ZSoftKey::RIGHT), QString("Right"));
        QCOMPARE(ZGlobal::getContentR(false).size(), content->size());

        window->resize(480, 640);
        QTRY_COMPARE(content->width(), 480);
        QCOMPARE(softKey->geometry().bottom(), 639);
    }

    // The strip shows what fits of a title, cut with an ellipsis; no title
    // changes the window's size, and a short one after a long one is whole.
    void titleNeverSizesTheWindow_data() {
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<bool>("cut");
        QTest::newRow("short") << QStringList{"vim a.txt"} << false;
        QTest::newRow("1000 characters") << QStringList{QString(1000, 'x')} << true;
        QTest::newRow("4096 wide characters") << QStringList{QString(4096, QChar(0x6f22))} << true;
        QTest::newRow("long, then short") << QStringList{QString(4096, 'x'), "top"} << false;
    }
    void titleNeverSizesTheWindow() {
        QFETCH(QStringList, titles);
        QFETCH(bool, cut);
        const QSize before = window->size();
        for (const QString& title : titles)
            window->setAppTitle(title);
        QTest::qWait(50);
        QCOMPARE(window->size(), before);
        QCOMPARE(titleStrip()->width(), before.width());
        QCOMPARE(window->windowTitle(), titles.last());
        const QString shown = static_cast<QLabel*>(titleStrip())->text();
        QVERIFY2(titleStrip()->fontMetrics().horizontalAdvance(shown) <= titleStrip()->width(),
                 qPrintable(shown));
        QCOMPARE(shown.endsWith(QChar(0x2026)), cut);
        if (!cut)
            QCOMPARE(shown, titles.last());
        // A wider window shows more of the same title.
        window->resize(before.width() * 2, before.height());
        QTRY_COMPARE(titleStrip()->width(), before.width() * 2);
        QVERIFY(static_cast<QLabel*>(titleStrip())->text().size() >= shown.size());
    }

    void fullScreenGivesContentTheWholeWindow_data() {
        QTest::addColumn<bool>("fullScreen");
        QTest::addColumn<bool>("hideSoftKeys");
        QTest::newRow("both on") << true << true;
        QTest::newRow("title strip only") << true << false;
        QTest::newRow("off") << false << false;
    }
    void fullScreenGivesContentTheWholeWindow() {
        QFETCH(bool, fullScreen);
        QFETCH(bool, hideSoftKeys);
        window->setFullScreenMode(true, true);
        window->setFullScreenMode(fullScreen, hideSoftKeys);
        QCOMPARE(window->getFullScreenMode(), fullScreen);
        QCOMPARE(titleStrip()->isVisible(), !fullScreen);
        QCOMPARE(softKey->isVisible(), !hideSoftKeys);
        const int top = fullScreen ? 0 : ZGlobal::titleStripHeight;
        const int bottom = window->height() - (hideSoftKeys ? 0 : ZGlobal::softKeyBarHeight);
        QTRY_COMPARE(content->geometry(), QRect(0, top, window->width(), bottom - top));
        QVERIFY(window->isVisible()); // a mode of the layout, not of the window
    }

    // Keys typed into any child arrive at the window's handlers in 16-bit form.
    void keysReachTheWindowWithPhoneCodes() {
        QTest::keyClick(content, Qt::Key_Return);
        QTest::keyClick(window, Qt::Key_1);
        QTest::keyClick(content, Qt::Key_Down);
        QTest::keyClick(content, Qt::Key_Select);
        QKeyEvent unnamed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier); // no 16-bit code
        QCoreApplication::sendEvent(content, &unnamed);
        QCOMPARE(window->keys, QStringList({"p:0x1004", "r:0x1004", "p:0x31", "r:0x31", "p:0x1015",
                                            "r:0x1015", "p:0x1100", "r:0x1100"}));
        QVERIFY(content->text().isEmpty());
    }

    void heldKeyGivesPressesThenOneRelease() {
        sendKey(content, QEvent::KeyPress, Qt::Key_5);
        for (int i = 0; i < 3; ++i) {
            sendKey(content, QEvent::KeyRelease, Qt::Key_5, true);
            sendKey(content, QEvent::KeyPress, Qt::Key_5, true);
        }
        sendKey(content, QEvent::KeyRelease, Qt::Key_5);
        QCOMPARE(window->keys, QStringList({"p:0x35", "p:0x35", "p:0x35", "p:0x35", "r:0x35"}));
    }

    // X names a key's release by the modifiers held then: # typed as Shift+3
    // and let go after Shift comes back as 3. The window sees #'s press and
    // release, and Shift's release after it.
    void keyTypedWithShiftReleasedAfterIt() {
        const auto send = [this](QEvent::Type type, int key, quint32 scanCode,
                                 Qt::KeyboardModifiers modifiers) {
            QKeyEvent event(type, key, modifiers, scanCode, 0, 0);
            QCoreApplication::sendEvent(content, &event);
        };
        send(QEvent::KeyPress, Qt::Key_Shift, 50, Qt::NoModifier);
        send(QEvent::KeyPress, Qt::Key_NumberSign, 12, Qt::ShiftModifier);
        send(QEvent::KeyRelease, Qt::Key_Shift, 50, Qt::ShiftModifier);
        send(QEvent::KeyRelease, Qt::Key_3, 12, Qt::NoModifier);
        QCOMPARE(window->keys, QStringList({"p:0x1020", "p:0x23", "r:0x23", "r:0x1020"}));
    }

    void softKeysOpenTheirMenus_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("byClick");
        QTest::addColumn<int>("key");
        QTest::newRow("left by F1") << 0 << false << int(Qt::Key_F1);
        QTest::newRow("left by Context1") << 0 << false << int(Qt::Key_Context1);
        QTest::newRow("right by F2") << 1 << false << int(Qt::Key_F2);
        QTest::newRow("right by Context2") << 1 << false << int(Qt::Key_Context2);
        QTest::newRow("left by click") << 0 << true << 0;
        QTest::newRow("right by click") << 1 << true << 0;
    }
    void softKeysOpenTheirMenus() {
        QFETCH(int, index);
        QFETCH(bool, byClick);
        QFETCH(int, key);
        if (byClick) {
            auto* label = softKey->findChild<QPushButton*>(index ? "rightSoftKey" : "leftSoftKey");
            QTest::mouseClick(label, Qt::LeftButton);
        } else {
            sendKey(content, QEvent::KeyPress, key);
            sendKey(content, QEvent::KeyRelease, key);
        }
        ZOptionsMenu* menu = menus[index];
        QTRY_VERIFY(menu->isVisible());
        QVERIFY(!menus[1 - index]->isVisible());
        QVERIFY(window->keys.isEmpty()); // the framework's keys, not the program's
        QCOMPARE(menu->activeAction(), menu->actions().first());
        // Above the bar, at the key's side of the window.
        const QRect bar(softKey->mapToGlobal(QPoint(0, 0)), softKey->size());
        QCOMPARE(menu->geometry().bottom(), bar.top() - 1);
        if (index == 0)
            QCOMPARE(menu->geometry().left(), bar.left());
        else
            QCOMPARE(menu->geometry().right(), bar.right());
        QCOMPARE(softKey->text(ZSoftKey::LEFT), QString("Select"));
        QCOMPARE(softKey->text(ZSoftKey::RIGHT), QString("Cancel"));

        QSignalSpy chosen(menu, &ZOptionsMenu::activated);
        QTest::keyClick(menu, Qt::Key_F1); // the left soft key chooses in a menu
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.first().first().toInt(), 1001 + index);
        QTRY_VERIFY(!menu->isVisible());
        QCOMPARE(softKey->text(ZSoftKey::LEFT), QString("Left"));
        QCOMPARE(softKey->text(ZSoftKey::RIGHT), QString("Right"));
    }

    // The program's left menu starts with a submenu: opening the menu
    // highlights that entry without opening the submenu over it.
    void firstEntryAsSubmenuStaysClosed() {
        auto* conf = new ZOptionsMenu(ZGlobal::getContentR(false), window, "View Conf...", 0, 55);
        conf->insertItem("a.conf", nullptr, window, nullptr, true, false, false, 1003, -1);
        menus[0]->insertItem("View Conf...", conf, nullptr, true, -1, 0);
        QTest::keyClick(content, Qt::Key_F1);
        QTRY_VERIFY(menus[0]->isVisible());
        QCOMPARE(menus[0]->activeAction(), conf->menuAction());
        QTest::qWait(50); // a submenu opening with a delay would show by now
        QVERIFY(!conf->isVisible());
        QCOMPARE(QApplication::activePopupWidget(), menus[0]);
        QTest::keyClick(menus[0], Qt::Key_Right);
        QTRY_VERIFY(conf->isVisible());
    }

    // Auto-repeat of a held soft key must not open the menu again after it was closed.
    void heldSoftKeyOpensOnce() {
        sendKey(content, QEvent::KeyPress, Qt::Key_F1);
        QTRY_VERIFY(menus[0]->isVisible());
        menus[0]->hide();
        sendKey(content, QEvent::KeyRelease, Qt::Key_F1, true);
        sendKey(content, QEvent::KeyPress, Qt::Key_F1, true);
        sendKey(content, QEvent::KeyRelease, Qt::Key_F1);
        QVERIFY(!menus[0]->isVisible());
        QVERIFY(window->keys.isEmpty());
    }

    void softKeysOpenMenusInFullScreen() {
        window->setFullScreenMode(true, true);
        QTest::keyClick(content, Qt::Key_F2);
        QTRY_VERIFY(menus[1]->isVisible());
        const QRect frame(window->mapToGlobal(QPoint(0, 0)), window->size());
        QCOMPARE(menus[1]->geometry().bottom(), frame.bottom());
        QTest::keyClick(menus[1], Qt::Key_F2); // the right soft key cancels
        QTRY_VERIFY(!menus[1]->isVisible());
        QVERIFY(window->keys.isEmpty());
    }

    // A key held in the window while another window (a dialog its binding
    // opened) has the keyboard: the repeats do not type there, the release
    // comes to the window after the press's handler, and the key is free again.
    void heldKeyStaysTheWindowsWhileADialogIsOpen_data() {
        QTest::addColumn<bool>("releasedInTheDialog");
        QTest::newRow("released in the dialog") << true;
        QTest::newRow("released after the dialog") << false;
    }
    void heldKeyStaysTheWindowsWhileADialogIsOpen() {
        QFETCH(bool, releasedInTheDialog);
        QLineEdit dialog;
        window->duringPress = [&] {
            dialog.show();
            holdL(&dialog, 5);
            if (releasedInTheDialog)
                sendKey(&dialog, QEvent::KeyRelease, Qt::Key_L, false, "l");
            window->keys << "press handled";
        };
        sendKey(content, QEvent::KeyPress, Qt::Key_L, false, "l");
        QCOMPARE(dialog.text(), QString());
        if (!releasedInTheDialog)
            sendKey(&dialog, QEvent::KeyRelease, Qt::Key_L, false, "l");
        QCOMPARE(window->keys, QStringList({"p:0x4c", "press handled", "r:0x4c"}));
        QCOMPARE(content->text(), QString());
        // A new press in the dialog is the dialog's.
        holdL(&dialog, 1);
        sendKey(&dialog, QEvent::KeyRelease, Qt::Key_L, false, "l");
        QCOMPARE(dialog.text(), QString("l"));
        QCOMPARE(window->keys.size(), 3);
    }

    // Other keys typed into the dialog meanwhile are the dialog's.
    void otherKeysReachTheDialog() {
        QLineEdit dialog;
        window->duringPress = [&] {
            dialog.show();
            sendKey(&dialog, QEvent::KeyPress, Qt::Key_O, false, "o");
            sendKey(&dialog, QEvent::KeyRelease, Qt::Key_O, false, "o");
        };
        sendKey(content, QEvent::KeyPress, Qt::Key_L, false, "l");
        QCOMPARE(dialog.text(), QString("o"));
    }

    // Without a soft-key bar F1 is an ordinary key of the program.
    void withoutSoftKeysF1IsAKey() {
        RecordingWindow bare;
        bare.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bare));
        QTest::keyClick(&bare, Qt::Key_F1);
        QCOMPARE(bare.keys, QStringList({"p:0x1030", "r:0x1030"}));
    }
};

QTEST_MAIN(MainWidgetTest)
#include "tst_main_widget.moc"
