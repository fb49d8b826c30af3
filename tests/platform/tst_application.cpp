// The application object: when it tells the program that the window system raised it.
#include "platform/ZApplication.h"
#include "platform/ZMainWidget.h"

#include <QApplicationStateChangeEvent>
#include <QDialog>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <vector>

class ApplicationTest : public QObject {
    Q_OBJECT

    ZMainWidget* window = nullptr;

    static void becomeActive() {
        QApplicationStateChangeEvent active(Qt::ApplicationActive);
        QCoreApplication::sendEvent(qApp, &active);
    }

private slots:
    void init() {
        window = new ZMainWidget;
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    void cleanup() {
        delete window;
        window = nullptr;
    }

    // The window has the size asked for before it first shows, not only after.
    void opensAtTheGeometrySize() {
        QCOMPARE(ZApplication::geometrySize(), QSize(500, 400));
        ZMainWidget fresh;
        QCOMPARE(fresh.size(), QSize(500, 400));
        fresh.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fresh));
        QCOMPARE(fresh.size(), QSize(500, 400));
    }

    void activeWithTheWindowHiddenIsARaise() {
        window->hide();
        QSignalSpy raised(qApp, SIGNAL(signalRaise()));
        becomeActive();
        QCOMPARE(raised.count(), 1);
    }

    void activeWithTheWindowShownIsNone() {
        QSignalSpy raised(qApp, SIGNAL(signalRaise()));
        becomeActive();
        QCOMPARE(raised.count(), 0);
    }

    // A dialog the program shows while its window is hidden makes the
    // application active: that is no raise by the window system.
    void ownDialogIsNoRaise_data() {
        QTest::addColumn<bool>("modal");
        QTest::newRow("modal") << true;
        QTest::newRow("modeless") << false;
    }
    void ownDialogIsNoRaise() {
        QFETCH(bool, modal);
        window->hide();
        QSignalSpy raised(qApp, SIGNAL(signalRaise()));
        QDialog dialog;
        dialog.setModal(modal);
        dialog.show();
        dialog.activateWindow();
        QTRY_COMPARE(QGuiApplication::focusWindow(), dialog.windowHandle());
        becomeActive();
        dialog.accept();
        QCOMPARE(raised.count(), 0);
    }
};

int main(int argc, char** argv) {
    // Qt's geometry option, as a user gives it; Qt takes it out of the words.
    std::vector<char*> words(argv, argv + argc);
    char option[] = "-qwindowgeometry";
    char geometry[] = "500x400+5+5";
    words.insert(words.begin() + 1, {option, geometry});
    int count = int(words.size());
    words.push_back(nullptr);
    ZApplication application(count, words.data());
    ApplicationTest test;
    return QTest::qExec(&test, count, words.data());
}

#include "tst_application.moc"
