// Notifications reach the desktop's notification service on the session
// bus as plain, bounded text, one a second at most. Runs on a private
// session bus (dbus-run-session), with this test as the service.
#include "window/DesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QTest>
#include <QVariantMap>

// What a desktop's notification service receives.
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // Parallel lists: Notify adds to both in a single call, so entry i of each belongs to the same
    // notification.
    QStringList summaries;
    QStringList bodies;
public slots:
    // QtDBus matches an incoming call to a slot by its argument types, so the unused parameters
    // have to stay. The returned id is the count so far, 1 for the first call.
    uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints,
                int timeout) {
        (void)app, (void)replaces, (void)icon, (void)actions, (void)hints, (void)timeout;
        summaries << summary;
        bodies << body;
        return uint(summaries.size());
    }
};

class DesktopNotifierTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY2(bus.isConnected(), "no session bus: run under dbus-run-session");
        // Fails when the name already has an owner, as on a desktop's own session bus with a
        // notification service running.
        QVERIFY(bus.registerService("org.freedesktop.Notifications"));
        QVERIFY(bus.registerObject("/org/freedesktop/Notifications", &service,
                                   QDBusConnection::ExportAllSlots));
    }

    void init() {
        // The one service object serves all the tests, so what an earlier test received is dropped
        // before the next.
        service.summaries.clear();
        service.bodies.clear();
    }

    void shownAsPlainText() {
        DesktopNotifier notifier;
        QVERIFY(notifier.show("make", "build <b>done</b> & more"));
        // The call arrives through the event loop, hence the wait. Once the summary is there the
        // body is too, so a plain compare does for it.
        QTRY_COMPARE(service.summaries, QStringList{"make"});
        QCOMPARE(service.bodies, QStringList{"build &lt;b&gt;done&lt;/b&gt; &amp; more"});
    }

    void withoutATitleTheProgramsName() {
        DesktopNotifier notifier;
        QVERIFY(notifier.show("", "text"));
        QTRY_COMPARE(service.summaries, QStringList{"velmora"});
    }

    void longTextIsCut() {
        DesktopNotifier notifier;
        QVERIFY(notifier.show("t", QString(100000, 'x')));
        QTRY_COMPARE(service.bodies.size(), 1);
        QCOMPARE(service.bodies.first().size(), DesktopNotifier::maxBodyChars);
    }

    // A flood shows one, then the next after the interval.
    void oneASecond() {
        DesktopNotifier notifier;
        QVERIFY(notifier.show("t", "first"));
        for (int i = 0; i < 1000; ++i)
            QVERIFY(!notifier.show("t", "flood"));
        // The 100 ms on top keep timer jitter from putting the next show() just inside the
        // interval.
        QTest::qWait(DesktopNotifier::minIntervalMs + 100);
        QVERIFY(notifier.show("t", "later"));
        QTRY_COMPARE(service.bodies, QStringList({"first", "later"}));
    }

private:
    FakeNotifications service;
};

QTEST_GUILESS_MAIN(DesktopNotifierTest)
#include "tst_desktop_notifier.moc"
