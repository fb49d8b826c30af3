// The local channel under a flood of more connections than the process has
// descriptors: the name stays held and messages still arrive. (A flood while
// a receiver shows a modal dialog is the end-to-end case
// fault_channel_connection_flood.)
#include "platform/QCopChannel.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <unistd.h>

class ChannelFaultsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path())); }

    // Connections beyond the descriptor limit wait or are dropped; the
    // channel keeps listening.
    void moreConnectionsThanDescriptors() {
        QCopChannel channel("flooded");
        QVERIFY(channel.registered());
        // The flooder starts with the usual limit; this process then has fewer
        // descriptors than the flooder makes connections.
        QProcess flood;
        flood.start(QStringLiteral(VELMORA_TESTS_DIR "/channel_flood"),
                    {QCopChannel::socketPath("flooded"), "400", "1000", "idle"});
        QVERIFY(flood.waitForStarted());
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_NOFILE, &saved), 0);
        rlimit low = saved;
        low.rlim_cur = 128;
        QCOMPARE(setrlimit(RLIMIT_NOFILE, &low), 0);
        QTRY_VERIFY_WITH_TIMEOUT(flood.state() == QProcess::NotRunning, 20000);
        QCOMPARE(setrlimit(RLIMIT_NOFILE, &saved), 0);
        QCOMPARE(flood.readAllStandardOutput().trimmed(), QByteArray("400"));

        QVERIFY(channel.registered());
        QSignalSpy received(&channel, &QCopChannel::received);
        QVERIFY(QCopChannel::send("flooded", "after"));
        QTRY_COMPARE(received.size(), 1);
    }

private:
    QTemporaryDir runtime;
};

QTEST_MAIN(ChannelFaultsTest)
#include "tst_channel_faults.moc"
