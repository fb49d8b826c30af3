#include "app/diagnostics/utils.h"
#include "child/QAppExec.h"
#include "tests/support/LogCapture.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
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

// One child and what it reported, taken as the window takes it: through
// queued connections, the last output before the end.
class Child {
public:
    Child(const QString& command, char* const* argv) : exec(command, argv) {
        QObject::connect(
            &exec, &QAppExec::readyRead, &exec,
            [this] {
                ++announced;
                take();
            },
            Qt::QueuedConnection);
        QObject::connect(
            &exec, &QAppExec::stopped, &exec,
            [this] {
                take();
                ++stops;
            },
            Qt::QueuedConnection);
    }

    // sh -c script, with extra words as $0, $1, ...
    static std::unique_ptr<Child> shell(const QByteArray& script, QList<QByteArray> extra = {}) {
        Argv argv(QList<QByteArray>{"sh", "-c", script} + extra);
        return std::make_unique<Child>("sh", argv.get());
    }

    QByteArray output() const { return out; }
    QList<qsizetype> takenSizes() const { return sizes; }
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
    int stops = 0;
    int announced = 0;
    // A slow screen: every so many takes, this thread is busy for stallMs.
    int stallEvery = 0;
    int stallMs = 0;

private:
    void take() {
        QByteArray taken;
        if (!exec.takeOutput(taken))
            return;
        out += taken;
        sizes.append(taken.size());
        if (stallEvery && sizes.size() % stallEvery == 0)
            QThread::msleep(stallMs);
    }

    QByteArray out;
    QList<qsizetype> sizes;
};

// The lines of what env printed, as NAME=value.
QList<QByteArray> environmentLines(const QByteArray& output) {
    QList<QByteArray> lines = output.split('\n');
    for (QByteArray& line : lines)
        line = line.trimmed();
    lines.removeAll(QByteArray());
    return lines;
}

// Numbered lines: a piece lost or out of order shows.
QByteArray numberedLines(qsizetype size) {
    QByteArray data;
    data.reserve(size + 16);
    for (int i = 0; data.size() < size; ++i)
        data += QByteArray::number(i).rightJustified(8, '0') + '\n';
    data.truncate(size);
    return data;
}

QByteArray fileContents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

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

    std::optional<LogCapture> log;

private slots:
    void init() { log.emplace(); }
    void cleanup() { log.reset(); }

    // However slowly the screen takes the output, all of it arrives in order,
    // each take holds at most the queue's bound, and the queue is announced
    // once each time it stops being empty.
    void outputArrivesInOrderAndComplete_data() {
        QTest::addColumn<int>("stallEvery");
        QTest::addColumn<int>("stallMs");
        QTest::newRow("screen keeps up") << 0 << 0;
        QTest::newRow("slow screen") << 5 << 150;
    }
    void outputArrivesInOrderAndComplete() {
        QFETCH(int, stallEvery);
        QFETCH(int, stallMs);
        Argv argv({"seq", "1", "1300000"});
        Child child("seq", argv.get());
        child.stallEvery = stallEvery;
        child.stallMs = stallMs;
        child.exec.start();
        QVERIFY(child.waitForEnd(120000));

        QByteArray expected;
        for (int i = 1; i <= 1300000; ++i)
            expected += QByteArray::number(i) + "\r\n";
        const QByteArray out = child.output();
        QCOMPARE(out.size(), expected.size());
        QVERIFY(out == expected);
        const QList<qsizetype> sizes = child.takenSizes();
        for (qsizetype size : sizes)
            QVERIFY2(size > 0 && size < QAppExec::outputBound + 4096,
                     qPrintable(QString::number(size)));
        if (stallEvery) // reads went on while the screen was busy
            QVERIFY(*std::max_element(sizes.begin(), sizes.end()) > 64 * 1024);
        QCOMPARE(child.announced, int(sizes.size()));
        QCOMPARE(child.exec.status.load(), 0);
        QCOMPARE(child.stops, 1);
    }

    // Nobody takes the output of a flood: the queue fills to its bound and the
    // listener stops reading; a take lets it read on; a stop still ends it.
    void floodWithNobodyTakingStaysBounded() {
        Argv argv({"yes", "flood"});
        Child child("yes", argv.get());
        child.exec.start();
        QElapsedTimer timer;
        timer.start();
        while (child.exec.queuedOutput() < QAppExec::outputBound && timer.elapsed() < 20000)
            QThread::msleep(10); // no events: nothing is taken
        const qsizetype full = child.exec.queuedOutput();
        QVERIFY(full >= QAppExec::outputBound && full < QAppExec::outputBound + 4096);
        QThread::msleep(200);
        QCOMPARE(child.exec.queuedOutput(), full);
        QCOMPARE(child.announced, 0);

        QTRY_VERIFY(child.announced >= 2); // taken, then read on
        QVERIFY(child.output().startsWith("flood\r\nflood\r\n"));
        QThread::msleep(300); // full again
        QVERIFY(child.exec.queuedOutput() >= QAppExec::outputBound);
        const pid_t pid = child.exec.childPid;
        child.exec.stop();
        QVERIFY(processEnded(pid));
        QTRY_COMPARE(child.stops, 1);
    }

    // The child ends while the queue is full: its last output waits in the
    // terminal for room and still arrives once the screen takes output again.
    // 10000 bytes more than the bound: at least 5905 of them stay in the
    // terminal, which holds about 16 KB, so the child can end.
    void lastOutputWaitsForRoom() {
        const QByteArray size = QByteArray::number(QAppExec::outputBound + 10000);
        auto child = Child::shell("stty raw -echo; head -c " + size + " /dev/zero | tr '\\0' z");
        child->exec.start();
        const pid_t pid = child->exec.childPid;
        QElapsedTimer timer; // no events meanwhile: nothing is taken
        timer.start();
        while (!processEnded(pid) && timer.elapsed() < 10000)
            QThread::msleep(10);
        QVERIFY(processEnded(pid)); // what did not fit waits in the terminal
        QThread::msleep(300);
        QVERIFY(child->exec.running()); // its end waits for the last output
        QVERIFY(child->waitForEnd());
        QCOMPARE(child->output(), QByteArray(QAppExec::outputBound + 10000, 'z'));
        QCOMPARE(child->exec.status.load(), 0);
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
        QTest::qWait(20);
        QCOMPARE(child.stops, 1);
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
        QTRY_COMPARE(child->stops, 1);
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
        QVERIFY(processEnded(pid));
        QTRY_COMPARE(child.stops, 1);
        // A read under way when the stop came may still deliver; then nothing does.
        QTest::qWait(50);
        const qsizetype taken = child.output().size();
        QTest::qWait(50);
        QCOMPARE(child.output().size(), taken);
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
        QCOMPARE(log->text(), QString()); // stored only
        child->exec.start();
        QVERIFY(child->waitForOutput("24 80\r\n"));
        QCOMPARE(log->text(), "[INFO]    Setting text buffer size: 24x80\n"
                              "[INFO]    Setting text buffer size: 24x80\n");

        winsize second{50, 132, 0, 0};
        child->exec.setSize(&second);
        child->exec.writeBlock("\n");
        QVERIFY(child->waitForOutput("50 132\r\n"));
        QVERIFY(child->waitForEnd());
    }

    // In one block or in many that mostly wait in the queue: all of it, in order.
    void writeBlockWritesEverything_data() {
        QTest::addColumn<int>("pieceSize");
        QTest::newRow("one block") << 200000;
        QTest::newRow("many small blocks") << 997;
    }
    void writeBlockWritesEverything() {
        QFETCH(int, pieceSize);
        QTemporaryDir dir;
        const QString received = dir.filePath("received");
        auto child = Child::shell("stty raw -echo; echo ready; head -c 200000 >\"$0\"; echo done",
                                  {QFile::encodeName(received)});
        child->exec.start();
        QVERIFY(child->waitForOutput("ready"));
        const QByteArray data = numberedLines(200000);
        for (qsizetype from = 0; from < data.size(); from += pieceSize)
            child->exec.writeBlock(data.mid(from, pieceSize));
        QVERIFY(child->waitForOutput("done"));
        QVERIFY(fileContents(received) == data);
        QVERIFY(!log->text().contains("dropped"));
        QCOMPARE(child->exec.queuedInput(), 0);
        QVERIFY(child->waitForEnd());
    }

    // What the user sends waits for a child that reads nothing yet: every
    // write returns at once, nothing is dropped, and once the child reads it
    // gets all of it, in order, through the line discipline's 4 KB at a time
    // in canonical mode too.
    void inputWaitsForChildThatReadsLater_data() {
        QTest::addColumn<QByteArray>("mode");
        QTest::newRow("raw") << QByteArray("raw -echo");
        QTest::newRow("canonical") << QByteArray("-echo");
    }
    void inputWaitsForChildThatReadsLater() {
        QFETCH(QByteArray, mode);
        QTemporaryDir dir;
        const QString flag = dir.filePath("flag");
        const QString received = dir.filePath("received");
        auto child = Child::shell("stty " + mode +
                                      "; echo ready; while [ ! -e \"$0\" ]; do sleep "
                                      "0.05; done; exec cat >\"$1\"",
                                  {QFile::encodeName(flag), QFile::encodeName(received)});
        child->exec.start();
        QVERIFY(child->waitForOutput("ready"));

        const QByteArray data = numberedLines(10 << 20);
        constexpr qsizetype piece = 64 * 1024;
        // The child reads nothing yet: a write that waited for it would never return.
        for (qsizetype from = 0; from < data.size(); from += piece)
            child->exec.writeBlock(data.mid(from, piece));
        QVERIFY(child->exec.queuedInput() > data.size() / 2);

        QFile(flag).open(QIODevice::WriteOnly);
        child->exec.writeBlock("TAIL\n"); // typed while the queue drains
        QTRY_COMPARE_WITH_TIMEOUT(child->exec.queuedInput(), 0, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(fileContents(received).size(), data.size() + 5, 10000);
        QVERIFY(fileContents(received) == data + "TAIL\n");
        QVERIFY(!log->text().contains("dropped"));
        child->exec.stop();
    }

    // Answers to queries the child's output makes are bounded while the child
    // reads nothing: whole answers are dropped past the bound, with one
    // diagnostic line; what the user types meanwhile still reaches the child.
    void answersAreBoundedForChildThatDoesNotRead() {
        QTemporaryDir dir;
        const QString flag = dir.filePath("flag");
        const QString received = dir.filePath("received");
        auto child = Child::shell("stty raw -echo; echo ready; while [ ! -e \"$0\" ]; do sleep "
                                  "0.05; done; exec cat >\"$1\"",
                                  {QFile::encodeName(flag), QFile::encodeName(received)});
        child->exec.start();
        QVERIFY(child->waitForOutput("ready"));

        const QByteArray answer = "\x1b[12;34R";
        constexpr int answers = 500000;
        for (int i = 0; i < answers; ++i) {
            child->exec.writeAnswer(answer);
            QVERIFY(child->exec.queuedAnswers() <= QAppExec::answerBound);
        }
        child->exec.writeBlock("TAIL");
        const QString text = log->text();
        QCOMPARE(text.count("Answers for the child dropped"), 1);

        QFile(flag).open(QIODevice::WriteOnly);
        QTRY_VERIFY_WITH_TIMEOUT(fileContents(received).endsWith("TAIL"), 10000);
        const QByteArray got = fileContents(received);
        const qsizetype reached = got.size() - 4;
        QCOMPARE(reached % answer.size(), 0); // whole answers only
        QVERIFY2(reached >= QAppExec::answerBound - answer.size() &&
                     reached < QAppExec::answerBound + (1 << 17),
                 qPrintable(QString::number(reached)));
        QCOMPARE(got.count(answer), reached / answer.size());
        QCOMPARE(log->text().count("dropped"), 1);
        child->exec.stop();
    }

    // The child starts with this process's environment and the changes, in
    // their order; LINES and COLUMNS stand for any inherited variable.
    void childEnvironment_data() {
        QTest::addColumn<QList<QByteArray>>("changes"); // NAME=value sets, -NAME removes
        QTest::addColumn<QList<QByteArray>>("present");
        QTest::addColumn<QList<QByteArray>>("absent"); // names
        QTest::newRow("unchanged")
            << QList<QByteArray>{} << QList<QByteArray>{"LINES=7", "COLUMNS=9", "KEPT=yes"}
            << QList<QByteArray>{"VELMORA_NEW"};
        QTest::newRow("set, replaced, removed")
            << QList<QByteArray>{"VELMORA_NEW=a b=c", "KEPT=replaced", "-LINES", "-COLUMNS"}
            << QList<QByteArray>{"VELMORA_NEW=a b=c", "KEPT=replaced"}
            << QList<QByteArray>{"LINES", "COLUMNS"};
        QTest::newRow("the last change wins")
            << QList<QByteArray>{"VELMORA_NEW=1", "-VELMORA_NEW", "-KEPT",
                                 "KEPT=again",    "LINES=1",      "LINES=2"}
            << QList<QByteArray>{"KEPT=again", "LINES=2"} << QList<QByteArray>{"VELMORA_NEW"};
    }
    void childEnvironment() {
        QFETCH(QList<QByteArray>, changes);
        QFETCH(QList<QByteArray>, present);
        QFETCH(QList<QByteArray>, absent);
        qputenv("LINES", "7");
        qputenv("COLUMNS", "9");
        qputenv("KEPT", "yes");
        qunsetenv("VELMORA_NEW");
        Argv argv({"env"});
        Child child("env", argv.get());
        for (const QByteArray& change : changes) {
            if (change.startsWith('-'))
                child.exec.unsetEnv(change.mid(1));
            else
                child.exec.setEnv(change.left(change.indexOf('=')),
                                  change.mid(change.indexOf('=') + 1));
        }
        child.exec.start();
        QVERIFY(child.waitForEnd());
        const QList<QByteArray> lines = environmentLines(child.output());
        QVERIFY(lines.contains("PATH=" + qgetenv("PATH")));
        for (const QByteArray& variable : present)
            QVERIFY2(lines.count(variable) == 1, variable.constData());
        for (const QByteArray& name : absent) {
            for (const QByteArray& line : lines)
                QVERIFY2(!line.startsWith(name + '='), line.constData());
        }
        qunsetenv("LINES");
        qunsetenv("COLUMNS");
        qunsetenv("KEPT");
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

        QTRY_COMPARE(child->stops, 1);
        QVERIFY(!child->exec.running());
        QCOMPARE(child->exec.status.load(), -127);
        QVERIFY(log->text().contains("Cannot start sh: "));
        child->exec.stop();
        QTest::qWait(20);
        QCOMPARE(child->stops, 1);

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

    // Output read while the first announcement waits is in the same take; the
    // next output is announced again.
    void oneAnnouncementUntilTaken() {
        auto child =
            Child::shell("stty -echo; printf abc; read x; printf defgh; read x; printf i; read x");
        child->exec.start();
        const auto queued = [&](qsizetype size) {
            QElapsedTimer timer; // no events meanwhile: nothing is taken
            timer.start();
            while (child->exec.queuedOutput() < size && timer.elapsed() < 5000)
                QThread::msleep(5);
            return child->exec.queuedOutput() == size;
        };
        QVERIFY(queued(3));
        child->exec.writeBlock("\n");
        QVERIFY(queued(8));
        QTRY_COMPARE(child->announced, 1);
        QCOMPARE(child->output(), QByteArray("abcdefgh"));
        QCOMPARE(child->exec.queuedOutput(), 0);
        QByteArray none = "old";
        QVERIFY(!child->exec.takeOutput(none));
        QCOMPARE(none, QByteArray());

        child->exec.writeBlock("\n");
        QTRY_COMPARE(child->announced, 2);
        QCOMPARE(child->output(), QByteArray("abcdefghi"));
        child->exec.writeBlock("\n");
        QVERIFY(child->waitForEnd());
        QCOMPARE(child->announced, 2);
    }
};

QTEST_GUILESS_MAIN(AppExecTest)
#include "tst_app_exec.moc"
