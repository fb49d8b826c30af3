/*
 * Builds a three-level menu tree for each test and checks which menu reports which entry id as
 * keys or clicks move through it. newMenu() attaches a signal spy to every menu, and reported()
 * turns the spies into one list of ids per menu. Menus are opened with popup(), which returns at
 * once, so the tests send their input directly and need no timer. The expected lists depend on the
 * order in which init() creates the menus.
 */
#include "platform/ZGlobal.h"
#include "platform/ZOptionsMenu.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

// The tree used below, as the program builds it:
//   top:  "One" (1001), "Tools" -> sub, "Two" (1002)
//   sub:  "Alpha" (1003), "Deeper" -> deep
//   deep: "Beta" (1004)
class OptionsMenuTest : public QObject {
    Q_OBJECT

    QWidget* owner = nullptr;
    ZOptionsMenu* top = nullptr;
    ZOptionsMenu* sub = nullptr;
    ZOptionsMenu* deep = nullptr;
    // In order of creation: index 0 is top, 1 is sub, 2 is deep, and a menu made inside a test
    // comes last.
    QList<QSignalSpy*> spies;

    ZOptionsMenu* newMenu(const char* name) {
        QRect content = ZGlobal::getContentR(false);
        auto* menu = new ZOptionsMenu(content, owner, name, 0, 55);
        spies << new QSignalSpy(menu, &ZOptionsMenu::activated);
        return menu;
    }
    // Index -1 appends, so the order of calls is the order of entries.
    static void addEntry(ZOptionsMenu* menu, const char* text, int id) {
        menu->insertItem(text, nullptr, nullptr, nullptr, true, false, false, id, -1);
    }
    // The ids each menu reported, top to deep.
    QList<QList<int>> reported() const {
        QList<QList<int>> all;
        for (QSignalSpy* spy : spies) {
            QList<int> ids;
            // The signal's first argument is the id of the chosen entry.
            for (const QList<QVariant>& call : *spy)
                ids << call.first().toInt();
            all << ids;
        }
        return all;
    }
    static void pressKeys(const QList<int>& keys) {
        for (int key : keys) {
            // Looked up again for each key, because the key before may have opened or closed a
            // submenu and so moved the input to another menu.
            QWidget* popup = QApplication::activePopupWidget();
            QVERIFY2(popup, qPrintable(QString("no open menu for key 0x%1").arg(key, 0, 16)));
            // Sent by hand: QTest cannot spell Qt's soft-key codes.
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(popup, &press);
            // The release goes to the menu that took the press, even when the press has just
            // closed it.
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
            QApplication::sendEvent(popup, &release);
        }
    }

private slots:
    void init() {
        owner = new QWidget;
        owner->resize(ZGlobal::screenWidth, ZGlobal::screenHeight);
        owner->show();
        QVERIFY(QTest::qWaitForWindowExposed(owner));
        top = newMenu("Left");
        sub = newMenu("Tools");
        deep = newMenu("Deeper");
        addEntry(top, "One", 1001);
        top->insertItem("Tools", sub, nullptr, true, -1, -1);
        addEntry(sub, "Alpha", 1003);
        sub->insertItem("Deeper", deep, nullptr, true, -1, -1);
        addEntry(deep, "Beta", 1004);
        // Added after "Tools" so that it lands at index 2, below the submenu entry.
        addEntry(top, "Two", 1002);
    }
    void cleanup() {
        qDeleteAll(spies);
        // init() appends three new spies for the next test; pointers left here would shift the
        // indexes and refer to deleted objects.
        spies.clear();
        delete owner;
    }

    void entriesKeepTheirIdsAndOrder() {
        QCOMPARE(top->count(), 3);
        QCOMPARE(top->idAt(0), 1001);
        QCOMPARE(top->idAt(2), 1002);
        // An index past the end gives -1, which is why a submenu's own id has to lie below that.
        QCOMPARE(top->idAt(3), -1);
        const int toolsId = top->idAt(1);
        QVERIFY(toolsId < -1); // a submenu entry gets an id of its own, not one of the program's
        QCOMPARE(top->text(toolsId), QString("Tools"));
        QCOMPARE(top->subMenu(toolsId), sub);
        QCOMPARE(sub->subMenu(sub->idAt(1)), deep);
        QCOMPARE(top->subMenu(1001), nullptr);
        QCOMPARE(top->text(1002), QString("Two"));
        // An id that no entry has gives an empty text.
        QCOMPARE(top->text(4711), QString());

        // Two submenu entries in one menu never share an id.
        auto* other = newMenu("Other");
        QVERIFY(top->insertItem("Other", other) != toolsId);

        // An index inserts before that entry; the same text twice gives two entries.
        top->insertItem("First", nullptr, nullptr, nullptr, true, false, false, 7, 0);
        // The menu now holds six entries: the original three, "Other", "First" at the front and
        // this one at the end.
        top->insertItem("Two", nullptr, nullptr, nullptr, true, false, false, 8, -1);
        QCOMPARE(top->idAt(0), 7);
        QCOMPARE(top->idAt(top->count() - 1), 8);
    }

    // Keyboard navigation from the top menu reaches every depth; only the
    // menu holding the chosen entry reports it.
    void keyboardChoosesAtAnyDepth_data() {
        // Every row starts with "One" highlighted in the top menu.
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QList<QList<int>>>("reported");
        using L = QList<QList<int>>;
        QTest::newRow("first entry") << QList<int>{Qt::Key_Return} << L{{1001}, {}, {}};
        QTest::newRow("last entry, wrapping up")
            << QList<int>{Qt::Key_Up, Qt::Key_Return} << L{{1002}, {}, {}};
        // Down moves to "Tools", Right opens sub with "Alpha" highlighted, and Return chooses
        // 1003.
        QTest::newRow("depth one by Right")
            << QList<int>{Qt::Key_Down, Qt::Key_Right, Qt::Key_Return} << L{{}, {1003}, {}};
        // The first two Returns open sub and deep; only the third chooses an entry, "Beta".
        QTest::newRow("depth two by Return")
            << QList<int>{Qt::Key_Down, Qt::Key_Return, Qt::Key_Down, Qt::Key_Return,
                          Qt::Key_Return}
            << L{{}, {}, {1004}};
        QTest::newRow("depth two by the left soft key")
            << QList<int>{Qt::Key_Down, Qt::Key_F1, Qt::Key_Down, Qt::Key_F1, Qt::Key_F1}
            << L{{}, {}, {1004}};
        // Left closes sub with "Tools" still highlighted, so one Down reaches "Two" and Return
        // reports 1002.
        QTest::newRow("Left goes back a level")
            << QList<int>{Qt::Key_Down, Qt::Key_Right, Qt::Key_Left, Qt::Key_Down, Qt::Key_Return}
            << L{{1002}, {}, {}};
    }
    void keyboardChoosesAtAnyDepth() {
        QFETCH(QList<int>, keys);
        QFETCH(QList<QList<int>>, reported);
        top->popup(owner->mapToGlobal(QPoint(0, 0)));
        top->highlightFirstEntry();
        QTRY_VERIFY(top->isVisible());
        pressKeys(keys);
        // The fetched variable hides the method of the same name, hence this->.
        QCOMPARE(this->reported(), reported);
        // Choosing an entry has to close the whole chain of menus, not just the one that held it.
        QTRY_VERIFY(!top->isVisible() && !sub->isVisible() && !deep->isVisible());
    }

    void closingChoosesNothing_data() {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<bool>("topStaysOpen");
        QTest::newRow("Escape in the top menu") << QList<int>{Qt::Key_Escape} << false;
        // Only sub closes, so top has to be still visible after the keys.
        QTest::newRow("Escape in a submenu closes one level")
            << QList<int>{Qt::Key_Down, Qt::Key_Right, Qt::Key_Escape} << true;
        QTest::newRow("right soft key in a submenu closes all")
            << QList<int>{Qt::Key_Down, Qt::Key_Right, Qt::Key_Right, Qt::Key_F2} << false;
        // The same soft key under its other Qt code, pressed with sub open.
        QTest::newRow("Context2 closes all")
            << QList<int>{Qt::Key_Down, Qt::Key_Right, Qt::Key_Context2} << false;
    }
    void closingChoosesNothing() {
        QFETCH(QList<int>, keys);
        QFETCH(bool, topStaysOpen);
        top->popup(owner->mapToGlobal(QPoint(0, 0)));
        top->highlightFirstEntry();
        QTRY_VERIFY(top->isVisible());
        pressKeys(keys);
        QTRY_VERIFY(!sub->isVisible() && !deep->isVisible());
        QCOMPARE(top->isVisible(), topStaysOpen);
        // The outer parentheses keep the commas inside the braces from being read as separate
        // macro arguments.
        QCOMPARE(reported(), (QList<QList<int>>{{}, {}, {}}));
    }

    void clickChoosesAnEntry() {
        top->popup(owner->mapToGlobal(QPoint(0, 0)));
        // The menu has to be on screen before its entry rectangles are used for the click.
        QTRY_VERIFY(top->isVisible());
        QAction* two = top->actions().at(2);
        // No entry is highlighted beforehand: the click alone picks "Two" by its position.
        QTest::mouseClick(top, Qt::LeftButton, {}, top->actionGeometry(two).center());
        QCOMPARE(reported(), (QList<QList<int>>{{1002}, {}, {}}));
    }

    void disabledEntryIsSkipped() {
        auto* menu = newMenu("Disabled");
        menu->insertItem("Off", nullptr, nullptr, nullptr, false, false, false, 1, -1);
        menu->insertItem("On", nullptr, nullptr, nullptr, true, false, false, 2, -1);
        menu->popup(owner->mapToGlobal(QPoint(0, 0)));
        // The first entry is disabled, so the highlight has to land on "On", and Return then
        // reports 2.
        menu->highlightFirstEntry();
        QTRY_VERIFY(menu->isVisible());
        QTest::keyClick(menu, Qt::Key_Return);
        // newMenu() appended this menu's spy last; exactly one report means that "Off" sent none.
        QCOMPARE(spies.last()->size(), 1);
        QCOMPARE(spies.last()->first().first().toInt(), 2);
    }

    void menusCarryTheirNamesAndWidth() {
        QCOMPARE(top->minimumWidth(), ZGlobal::getContentR(false).width() / 2);
        QCOMPARE(top->objectName(), QString("Left"));
        QCOMPARE(top->windowTitle(), QString("Left"));
        QCOMPARE(sub->windowTitle(), QString("Tools"));
    }
};

// Supplies main() with a QApplication, which the menus need as widgets.
QTEST_MAIN(OptionsMenuTest)
#include "tst_options_menu.moc"
