#include "app/utils.h"
#include "child/QAppExec.h"

#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <iostream>
#include <memory>
#include <sstream>
#include <vector>

namespace {

// A null-terminated argument vector built from words.
class Argv {
public:
    explicit Argv(const QList<QByteArray>& words) : words(words) {
        for (QByteArray& word : this->words)
            pointers.push_back(word.data());
        pointers.push_back(nullptr);
    }
    char* const* get() { return pointers.data(); }

private:
    QList<QByteArray> words;
    std::vector<char*> pointers;
};

// One child and what it reported. The slots run on the listener thread.
class Child {
public:
    Child(const QString& command, char* const* argv) : exec(command, argv) {
        QObject::connect(
            &exec, &QAppExec::readyRead, &exec,
            [this] {
                QByteArray block;
                exec.readBlock(block);
                QMutexLocker lock(&mutex);
                out += block;
                sizes.append(int(block.size()));
            },
            Qt::DirectConnection);
        QObject::connect(
            &exec, &QAppExec::stopped, &exec, [this] { ++stops; }, Qt::DirectConnection);
    }

    // sh -c script, with extra words as $0, $1, ...
    static std::unique_ptr<Child> shell(const QByteArray& script, QList<QByteArray> extra = {}) {
        Argv argv(QList<QByteArray>{"sh", "-c", script} + extra);
        return std::make_unique<Child>("sh", argv.get());
    }

    // A copy of its own: a shared one would be released on this thread while the
    // listener appends to the original.
    QByteArray output() {
        QMutexLocker lock(&mutex);
        return QByteArray(out.constData(), out.size());
    }
    QList<int> blockSizes() {
        QMutexLocker lock(&mutex);
        return sizes;
    }
    bool waitForOutput(const QByteArray& text, int ms = 5000) {
        QElapsedTimer timer;
        timer.start();
        while (!output().contains(text) && timer.elapsed() < ms)
            QTest::qWait(5);
        return output().contains(text);
    }
    bool waitForEnd(int ms = 5000, int runs = 1) {
        QElapsedTimer timer;
        timer.start();
        while (stops < runs && timer.elapsed() < ms)
            QTest::qWait(5);
        return stops >= runs;
    }

    QAppExec exec;
    std::atomic<int> stops = 0;

private:
    QMutex mutex;
    QByteArray out;
    QList<int> sizes;
};

int exited(int code) {
    return code << 8;
}

// Gone, or a zombie that only its parent can still reap.
bool processEnded(pid_t pid) {
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
}

pid_t backgroundPid(const QByteArray& output) {
    const QRegularExpressionMatch m = QRegularExpression("bg=(\\d+)").match(QString(output));
    return m.hasMatch() ? pid_t(m.captured(1).toInt()) : 0;
}

} // namespace

class AppExecTest : public QObject {
    Q_OBJECT

    std::ostringstream log;
    std::streambuf* savedClog = nullptr;

private slots:
    void init() {
        log.str("");
        savedClog = std::clog.rdbuf(log.rdbuf());
    }
    void cleanup() { std::clog.rdbuf(savedClog); }

    void outputArrivesInOrderAndComplete() {
        Argv argv({"seq", "1", "1300000"});
        Child child("seq", argv.get());
        child.exec.start();
        QVERIFY(child.waitForEnd(60000));

        QByteArray expected;
        for (int i = 1; i <= 1300000; ++i)
            expected += QByteArray::number(i) + "\r\n";
        const QByteArray out = child.output();
        QCOMPARE(out.size(), expected.size());
        QVERIFY(out == expected);
        for (int size : child.blockSizes())
            QVERIFY2(size > 0 && size <= 4096, qPrintable(QString::number(size)));
        QCOMPARE(child.exec.status.load(), 0);
        QCOMPARE(child.stops.load(), 1);
    }

    void exitStatus_data() {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QList<QByteArray>>("argv"); // empty: no argument vector
        QTest::addColumn<int>("status");
        QTest::newRow("exit 3") << QByteArray("sh") << QList<QByteArray>{"sh", "-c", "exit 3"}
                                << exited(3);
        QTest::newRow("killed by signal 9")
            << QByteArray("sh") << QList<QByteArray>{"sh", "-c", "kill -9 $$"} << SIGKILL;
        QTest::newRow("exec failure") << QByteArray("/nonexistent/program")
                                      << QList<QByteArray>{"/nonexistent/program"} << exited(1);
        QTest::newRow("empty command") << QByteArray() << QList<QByteArray>{} << exited(1);
        QTest::newRow("exits at once") << QByteArray("true") << QList<QByteArray>{} << 0;
    }
    void exitStatus() {
        QFETCH(QByteArray, command);
        QFETCH(QList<QByteArray>, argv);
        QFETCH(int, status);
        Argv words(argv);
        Child child(QString::fromLatin1(command), argv.isEmpty() ? nullptr : words.get());
        QCOMPARE(child.exec.status.load(), -127);
        child.exec.start();
        QVERIFY(child.waitForEnd());
        QCOMPARE(child.exec.status.load(), status);
        QVERIFY(!child.exec.running());
        QCOMPARE(child.exec.childPid.load(), 0);

        child.exec.stop(); // the run is over: nothing more to report
        QCOMPARE(child.stops.load(), 1);
    }

    void argumentForms_data() {
        QTest::addColumn<QList<QByteArray>>("argv"); // empty: the program's own name only
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("shown");
        QTest::newRow("argument vector")
            << QList<QByteArray>{"/bin/sh", "-c", "echo \"[$0|$1]\"; exit 4", "zero", "one"}
            << QByteArray() << QByteArray("[zero|one]");
        QTest::newRow("own name only")
            << QList<QByteArray>{} << QByteArray("echo \"[$0|$#]\"; exit 4\n")
            << QByteArray("[/bin/sh|0]");
    }
    void argumentForms() {
        QFETCH(QList<QByteArray>, argv);
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, shown);
        Argv words(argv);
        Child child("/bin/sh", argv.isEmpty() ? nullptr : words.get());
        child.exec.start();
        child.exec.writeBlock(input);
        QVERIFY(child.waitForEnd());
        QVERIFY2(child.output().contains(shown), child.output().constData());
        QCOMPARE(child.exec.status.load(), exited(4));
    }

    // As the window quits: SIGHUP, then stop().
    void stopEndsChildThatIgnoresSignals_data() {
        QTest::addColumn<QByteArray>("ignored");
        QTest::addColumn<int>("status");
        QTest::newRow("ignores nothing") << QByteArray() << SIGHUP;
        QTest::newRow("ignores hang-up") << QByteArray("HUP") << SIGTERM;
        QTest::newRow("ignores hang-up and terminate") << QByteArray("HUP TERM") << SIGKILL;
    }
    void stopEndsChildThatIgnoresSignals() {
        QFETCH(QByteArray, ignored);
        QFETCH(int, status);
        auto child = Child::shell("trap '' " + ignored + "; echo ready; while :; do :; done");
        child->exec.start();
        QVERIFY(child->waitForOutput("ready"));

        const pid_t pid = child->exec.childPid;
        QVERIFY(pid > 0);
        kill(pid, SIGHUP);
        uSleep2(500000, 0);
        child->exec.stop();
        QCOMPARE(child->stops.load(), 1);
        QCOMPARE(child->exec.status.load(), status);
        QVERIFY(processEnded(pid));
    }

    // The listener reads on while blocks keep coming; a stop still ends it at once.
    void stopWhileTheChildFloodsTheTerminal() {
        Argv argv({"yes", "flood"});
        Child child("yes", argv.get());
        child.exec.start();
        QVERIFY(child.waitForOutput("flood\r\nflood\r\n"));
        const pid_t pid = child.exec.childPid;
        child.exec.stop();
        QCOMPARE(child.stops.load(), 1);
        QVERIFY(processEnded(pid));
        // A read under way when the stop came may still deliver; then nothing does.
        QTest::qWait(50);
        const int blocks = int(child.blockSizes().size());
        QTest::qWait(50);
        QCOMPARE(int(child.blockSizes().size()), blocks);
    }

    // The child ends while a background process keeps the terminal open.
    void backgroundProcessHoldsTerminal_data() {
        QTest::addColumn<QByteArray>("script");
        QTest::newRow("sleeping") << QByteArray("sleep 30 & echo \"bg=$!\"; exit 0");
        QTest::newRow("reading, hang-up ignored") << QByteArray(
            "exec 3<&0; (trap '' HUP; exec cat <&3 >\"$0\") & echo \"bg=$!\"; exit 0");
    }
    void backgroundProcessHoldsTerminal() {
        QFETCH(QByteArray, script);
        QTemporaryDir dir;
        const QString received = dir.filePath("received");
        auto child = Child::shell(script, {QFile::encodeName(received)});
        child->exec.start();
        QVERIFY(child->waitForEnd());
        QCOMPARE(child->exec.status.load(), 0);
        const pid_t background = backgroundPid(child->output());
        QVERIFY(background > 0);

        child->exec.writeBlock("leak\n"); // the run is over: nothing reaches the terminal
        child.reset();                    // must not wait for the background process
        QTRY_VERIFY_WITH_TIMEOUT(processEnded(background) || kill(background, SIGKILL) != 0, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(processEnded(background), 5000);
        QFile file(received);
        if (file.open(QIODevice::ReadOnly))
            QCOMPARE(file.readAll(), QByteArray());
    }

    void terminalSize() {
        auto child = Child::shell("stty size; read line; stty size");
        winsize first{24, 80, 0, 0};
        child->exec.setSize(&first);
        QCOMPARE(QString::fromStdString(log.str()), QString()); // stored only
        child->exec.start();
        QVERIFY(child->waitForOutput("24 80\r\n"));
        QCOMPARE(QString::fromStdString(log.str()), "[INFO]    Setting text buffer size: 24x80\n"
                                                    "[INFO]    Setting text buffer size: 24x80\n");

        winsize second{50, 132, 0, 0};
        child->exec.setSize(&second);
        child->exec.writeBlock("\n");
        QVERIFY(child->waitForOutput("50 132\r\n"));
        QVERIFY(child->waitForEnd());
    }

    void writeBlockWritesEverything() {
        QTemporaryDir dir;
        const QString received = dir.filePath("received");
        auto child = Child::shell("stty raw -echo; echo ready; head -c 200000 >\"$0\"; echo done",
                                  {QFile::encodeName(received)});
        child->exec.start();
        QVERIFY(child->waitForOutput("ready"));
        QByteArray data;
        for (int i = 0; i < 200000; ++i)
            data += char('a' + i % 26);
        child->exec.writeBlock(data);
        QVERIFY(child->waitForOutput("done"));
        QFile file(received);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll() == data);
        QVERIFY(!QString::fromStdString(log.str()).contains("dropped"));
        QVERIFY(child->waitForEnd());
    }

    void writeBlockGivesUpOnChildThatDoesNotRead() {
        auto child = Child::shell("stty raw -echo; echo ready; exec sleep 30");
        child->exec.setWriteTimeout(50);
        child->exec.start();
        QVERIFY(child->waitForOutput("ready"));
        child->exec.writeBlock(QByteArray(1 << 20, 'x'));
        const QString text = QString::fromStdString(log.str());
        const QRegularExpressionMatch m =
            QRegularExpression("The child takes no input: (\\d+) of 1048576 bytes dropped\n")
                .match(text);
        QVERIFY2(m.hasMatch(), qPrintable(text));
        QVERIFY(m.captured(1).toInt() > 0);
        child->exec.stop();
    }

    // The end seen on the listener thread races with stop() on this one.
    void stoppedOnceWhenEndRacesWithStop() {
        for (int i = 0; i < 50; ++i) {
            std::atomic<int> stops = 0;
            {
                QAppExec exec("true", nullptr);
                QObject::connect(
                    &exec, &QAppExec::stopped, &exec, [&] { ++stops; }, Qt::DirectConnection);
                exec.start();
                uSleep2(i * 40000, 0);
                exec.stop();
            } // the destructor waits for the listener, which may still be in its last pass
            QCOMPARE(stops.load(), 1);
        }
    }

    void failedStartIsReportedAsEnd() {
        auto child = Child::shell("exit 0");
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_NOFILE, &saved), 0);
        const int lowestFree = dup(0);
        close(lowestFree);
        rlimit tight = saved;
        tight.rlim_cur = rlim_t(lowestFree);
        QCOMPARE(setrlimit(RLIMIT_NOFILE, &tight), 0);
        child->exec.start();
        QCOMPARE(setrlimit(RLIMIT_NOFILE, &saved), 0);

        QCOMPARE(child->stops.load(), 1);
        QVERIFY(!child->exec.running());
        QCOMPARE(child->exec.status.load(), -127);
        QVERIFY(QString::fromStdString(log.str()).contains("Cannot start sh: "));
        child->exec.stop();
        QCOMPARE(child->stops.load(), 1);

        child->exec.start(); // a later start may succeed
        QVERIFY(child->waitForEnd(5000, 2));
        QCOMPARE(child->exec.status.load(), 0);
    }

    // Other children of this process end in a burst; each of our children
    // still gets its own status, and no zombie is left.
    void handlerReapsEveryChild() {
        auto three = Child::shell("echo ready; read x; exit 3");
        auto five = Child::shell("echo ready; read x; exit 5");
        three->exec.start();
        five->exec.start();
        QVERIFY(three->waitForOutput("ready") && five->waitForOutput("ready"));

        std::vector<pid_t> others;
        for (int i = 0; i < 32; ++i) {
            const pid_t pid = fork();
            if (pid == 0)
                _exit(7);
            QVERIFY(pid > 0);
            others.push_back(pid);
        }
        three->exec.writeBlock("\n");
        five->exec.writeBlock("\n");
        QVERIFY(three->waitForEnd() && five->waitForEnd());
        QCOMPARE(three->exec.status.load(), exited(3));
        QCOMPARE(five->exec.status.load(), exited(5));
        for (pid_t pid : others)
            QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(QString("/proc/%1").arg(pid)), 5000);
    }

    void queuedBlocksOldestFirst() {
        auto child = Child::shell("stty -echo; printf abc; read x; printf defgh; read x");
        QObject::disconnect(&child->exec, &QAppExec::readyRead, nullptr, nullptr);
        std::atomic<int> announced = 0;
        QList<int> sizes;
        QByteArray older, newer, untouched = "keep";
        QObject::connect(
            &child->exec, &QAppExec::readyRead, &child->exec,
            [&] {
                if (++announced < 2)
                    return;
                QAppExec& exec = child->exec;
                sizes << exec.size();
                exec.readBlock(older);
                sizes << exec.size();
                exec.readBlock(newer);
                sizes << exec.size();
                exec.readBlock(untouched);
            },
            Qt::DirectConnection);
        child->exec.start();
        QTRY_VERIFY(announced == 1);
        child->exec.writeBlock("\n");
        QTRY_VERIFY(announced == 2);
        child->exec.writeBlock("\n");
        QVERIFY(child->waitForEnd());
        QCOMPARE(sizes, QList<int>({3, 5, 0}));
        QCOMPARE(older, QByteArray("abc"));
        QCOMPARE(newer, QByteArray("defgh"));
        QCOMPARE(untouched, QByteArray("keep"));
    }
};

QTEST_GUILESS_MAIN(AppExecTest)
#include "tst_app_exec.moc"
