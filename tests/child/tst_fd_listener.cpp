#include "child/QFdListener.h"
#include "child/QFdManager.h"

#include <QMutex>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>

namespace {

struct Pipe {
    int fds[2] = {-1, -1};
    Pipe() { QVERIFY(pipe2(fds, O_CLOEXEC) == 0); }
    ~Pipe() {
        close(fds[0]);
        close(fds[1]);
    }
    int reader() const { return fds[0]; }
    void put() { QCOMPARE(write(fds[1], "x", 1), 1); }
    void hangUp() {
        close(fds[1]);
        fds[1] = -1;
    }
};

// Records every dispatch. It leaves the data unread, so a descriptor stays
// readable and every further pass would dispatch it again.
class RecordingManager : public QFdManager {
public:
    explicit RecordingManager(QList<int> fds) : QFdManager(nullptr, "recording"), fds(fds) {}

    const QList<int>& fdsToRead() override {
        ++listReads;
        return fds;
    }
    void fdIsReady(int fd) override {
        {
            QMutexLocker lock(&mutex);
            calls.append(fd);
        }
        if (listener)
            listener->stop();
    }
    bool wantsToRead(int) override {
        ++wantsAsked;
        return wanted;
    }
    QList<int> dispatched() {
        QMutexLocker lock(&mutex);
        return calls;
    }

    QList<int> fds;
    QFdListener* listener = nullptr; // stopped from inside fdIsReady when set
    std::atomic<int> listReads = 0;
    std::atomic<bool> wanted = true;
    std::atomic<int> wantsAsked = 0;

private:
    QMutex mutex;
    QList<int> calls;
};

} // namespace

class FdListenerTest : public QObject {
    Q_OBJECT

private slots:
    void nothingToWatchReturnsAtOnce() {
        QFdListener orphan(nullptr);
        orphan.run();
        QVERIFY(!orphan.isActive());

        RecordingManager manager({});
        QFdListener listener(&manager);
        listener.run();
        QVERIFY(!listener.isActive());
        QCOMPARE(manager.listReads.load(), 1);
    }

    // Array order, not descriptor order; once each in the pass, and a stop
    // from inside the first dispatch still completes that pass but no other.
    void readyDescriptorsInArrayOrder() {
        Pipe first;
        Pipe second;
        first.put();
        second.put();
        RecordingManager manager({second.reader(), first.reader()});
        QFdListener listener(&manager);
        manager.listener = &listener;
        listener.start();
        QVERIFY(listener.wait(5000));
        QCOMPARE(manager.dispatched(), QList<int>({second.reader(), first.reader()}));
        QVERIFY(!listener.isActive());
    }

    void stopEndsTheRun_data() {
        QTest::addColumn<QString>("when");
        QTest::newRow("before the start") << "before";
        QTest::newRow("right after the start") << "after";
        QTest::newRow("while waiting for data") << "waiting";
    }
    void stopEndsTheRun() {
        QFETCH(QString, when);
        Pipe idle;
        RecordingManager manager({idle.reader()});
        QFdListener listener(&manager);
        if (when == "before")
            listener.stop();
        listener.start();
        if (when == "waiting")
            QTRY_VERIFY(listener.isActive());
        if (when != "before")
            listener.stop();
        QVERIFY(listener.wait(5000));
        QVERIFY(!listener.isActive());
        QVERIFY(manager.dispatched().isEmpty());

        // The stop was used up by that run: the next run dispatches.
        idle.put();
        manager.listener = &listener;
        listener.start();
        QVERIFY(listener.wait(5000));
        QCOMPARE(manager.dispatched(), QList<int>({idle.reader()}));
    }

    // A descriptor the manager does not want is left out of the wait, even
    // when it is readable or hung up (no pass runs for it); a wake makes the
    // listener ask again.
    void unwantedDescriptorIsLeftOut_data() {
        QTest::addColumn<bool>("hungUp");
        QTest::newRow("readable") << false;
        QTest::newRow("hung up") << true;
    }
    void unwantedDescriptorIsLeftOut() {
        QFETCH(bool, hungUp);
        Pipe pipe;
        if (hungUp)
            pipe.hangUp();
        else
            pipe.put();
        RecordingManager manager({pipe.reader()});
        manager.wanted = false;
        QFdListener listener(&manager);
        manager.listener = &listener;
        listener.start();
        QTRY_VERIFY(listener.isActive());
        QTest::qWait(100);
        QVERIFY(manager.dispatched().isEmpty());
        QCOMPARE(manager.wantsAsked.load(), 1); // one pass, then a wait with nothing in it

        manager.wanted = true;
        listener.wake();
        QVERIFY(listener.wait(5000));
        QCOMPARE(manager.dispatched(), QList<int>({pipe.reader()}));
    }

    void secondRunReturnsAtOnce() {
        Pipe idle;
        RecordingManager manager({idle.reader()});
        QFdListener listener(&manager);
        listener.start();
        QTRY_VERIFY(listener.isActive());
        listener.run();
        QCOMPARE(manager.listReads.load(), 1);
        QVERIFY(listener.isActive());
        listener.stop();
        QVERIFY(listener.wait(5000));
    }
};

QTEST_GUILESS_MAIN(FdListenerTest)
#include "tst_fd_listener.moc"
