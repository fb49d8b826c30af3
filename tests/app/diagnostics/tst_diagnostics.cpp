/*
 * Checks the log streams, printMessage and the check functions by comparing the exact text they
 * produce. Each test runs with a fresh LogCapture, and takeLog returns what was captured and
 * empties it, so consecutive comparisons in one test do not see each other's output. The log
 * streams and the message reporter outlive a single test, so tests that change number base, leave
 * a line open or swap the reporter put things back before they end.
 */
#include "app/diagnostics/utils.h"
#include "tests/support/LogCapture.h"

#include <QRegularExpression>
#include <QTest>

#include <optional>
#include <thread>

namespace {
// A scoped enum has no stream output of its own; the log is expected to print its number, so Two
// appears as 2.
enum class Sample { Zero, One, Two };

// What the reporter given to the log was handed, message and level.
QStringList reported;
// Stores the level first although it arrives second; the comparison in printMessageLines relies on
// that order.
void recordReport(const std::string& message, const std::string& level) {
    reported << QString::fromStdString(level) << QString::fromStdString(message);
}
} // namespace

class DiagnosticsTest : public QObject {
    Q_OBJECT

    std::optional<LogCapture> log;

    QString takeLog() {
        const QString text = log->text();
        log->clear();
        return text;
    }

private slots:
    // Qt Test calls init and cleanup around each test function and each data row, so a capture
    // never spans two rows.
    void init() { log.emplace(); }
    void cleanup() { log.reset(); }

    void lineLabels() {
        // An empty line gets no label.
        logInfo << std::endl;
        QCOMPARE(takeLog(), "\n");

        logInfo << "a";
        QVERIFY(!logInfo.atLineStart());
        logInfo << "b" << std::endl;
        QVERIFY(logInfo.atLineStart());
        QCOMPARE(takeLog(), "[INFO]    ab\n");

        // A flush does not end the line, so "y" continues it without a second label.
        logInfo << "x" << std::flush;
        QVERIFY(!logInfo.atLineStart());
        logInfo << "y" << std::endl;
        QCOMPARE(takeLog(), "[INFO]    xy\n");
    }

    void valueTypes() {
        logInfo << "int " << -5 << " ushort " << static_cast<unsigned short>(65535) << " qstring "
                << QString("q\u00e9") << " qchar " << QChar('c') << " enum " << Sample::Two
                << std::endl;
        QCOMPARE(takeLog(), "[INFO]    int -5 ushort 65535 qstring q\u00e9 qchar c enum 2\n");

        logInfo << "[" << QChar(0x416) << "]" << std::endl; // outside Latin-1: a zero byte
        // The length is given because the text contains a NUL: 10 characters of label and padding,
        // then "[", the NUL, "]" and the line break make 14.
        QCOMPARE(log->text(), QString::fromLatin1("[INFO]    [\0]\n", 14));
        takeLog();
    }

    void baseManipulatorStaysInEffect() {
        logInfo << std::hex << 255 << std::endl;
        // Hex is still in effect from the statement before, so 16 prints as 10.
        logInfo << 16 << std::endl;
        // Also restores decimal for later tests: in hex, the counter 10 in the thread test would
        // print as "a" and fail its \d+ pattern.
        logInfo << std::dec << 16 << std::endl;
        QCOMPARE(takeLog(), "[INFO]    ff\n[INFO]    10\n[INFO]    16\n");
    }

    void printMessageLines_data() {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("line");
        QTest::newRow("error") << "ERROR"
                               << "x"
                               << "[ERROR]   x\n";
        QTest::newRow("warn") << "WARN"
                              << "x"
                              << "[WARN]    x\n";
        QTest::newRow("info") << "INFO"
                              << "x"
                              << "[INFO]    x\n";
        // The log adds its own line break to the one in the message, hence two at the end.
        QTest::newRow("message ending with a line break")
            << "ERROR"
            << "Option \"a\" appears to be unknown\n"
            << "[ERROR]   Option \"a\" appears to be unknown\n\n";
    }
    void printMessageLines() {
        QFETCH(QString, level);
        QFETCH(QString, message);
        QFETCH(QString, line);
        reported.clear();
        const MessageReporter before = setMessageReporter(recordReport);
        // Leaves an informational line open, to show that a message gets a line to itself: the
        // captured text must hold the message's line without "half".
        logInfo << "half";
        printMessage(message.toStdString(), level.toStdString());
        // Restored before the comparisons, because a failing QCOMPARE returns at once and would
        // leave recordReport installed.
        setMessageReporter(before);
        QCOMPARE(reported, QStringList({level, message}));
        QCOMPARE(takeLog(), line);
        QVERIFY(!logInfo.atLineStart()); // the informational line is left as it was
        // Closes the open line, so the next test starts at a line start.
        logInfo << std::endl;
    }

    // Without a reporter the log line is the whole report.
    void printMessageWithoutReporter() {
        reported.clear();
        const MessageReporter before = setMessageReporter(nullptr);
        printMessage("x", "WARN");
        // setMessageReporter returns the reporter it replaces, so getting null back proves that
        // none was installed during the message.
        QVERIFY(setMessageReporter(before) == nullptr);
        QVERIFY(reported.isEmpty());
        QCOMPARE(takeLog(), "[WARN]    x\n");
    }

    // Lines written in pieces from two threads never mix inside a line.
    void linesFromTwoThreadsStayWhole() {
        constexpr int lines = 2000;
        auto writer = [](int thread) {
            // Each line is built from several separate insertions, which gives the other thread a
            // chance to cut in between them.
            for (int i = 0; i < lines; ++i)
                logInfo << "t" << thread << "-" << i << "-"
                        << "end" << std::endl;
        };
        std::thread other(writer, 1);
        writer(0);
        // Both writers must be finished before the log is read, or lines could still be on their
        // way.
        other.join();
        const QStringList written = takeLog().split('\n', Qt::SkipEmptyParts);
        // 2000 lines from each thread make 4000; a lost line or a stray line break changes the
        // count.
        QCOMPARE(written.size(), 2 * lines);
        // Anchored at both ends, so "[INFO]    t1-42-end" matches while a line holding parts of
        // two does not.
        static const QRegularExpression whole(R"(^\[INFO\]    t[01]-\d+-end$)");
        for (const QString& line : written)
            QVERIFY2(whole.match(line).hasMatch(), qPrintable(line));
    }

    void checksThrowTheirTypes() {
        // logic_error and runtime_error do not derive from each other, so swapping the two types
        // would fail here.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, logicCheck(false, "l"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, runtimeCheck(false, "r"));
        logicCheck(true, "never");
        runtimeCheck(true, "never");
        try {
            runtimeCheck(false, "the message");
        } catch (const std::runtime_error& e) {
            // The message must arrive unchanged, with no prefix. Were nothing thrown, this
            // comparison would be skipped, but the runtimeCheck test above already covers that.
            QCOMPARE(std::string(e.what()), std::string("the message"));
        }
    }
};

QTEST_MAIN(DiagnosticsTest)
#include "tst_diagnostics.moc"
