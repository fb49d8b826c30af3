// The environment the window gives its child: the terminal's name and
// colours, where its terminfo entry is, and no inherited size.
#include "tests/window/WindowSession.h"

#include "child/QAppExec.h"
#include "tests/support/EnvironmentSetting.h"
#include "tests/support/LogCapture.h"
#include "window/MainWindow.h"

#include <QTest>

// Runs env as the window's child and reads back, from the session's screen log, what that child
// was given. Each data row pairs command line options and a TERMINFO_DIRS value with the lines env
// must print. The test sets its own process's variables first, then the session starts the child,
// and the log is examined only once the child has exited.
class ChildEnvironmentTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qputenv("VELMORA_DIALOG_TIMEOUT_MS", "0"); }

    // The test's program lives in /velmora-test/bin, so its tree is /velmora-test, named
    // without "..": a directory that does not exist cannot be resolved further.
    void childEnvironment_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("terminfoDirsSet");
        QTest::addColumn<QByteArray>("terminfoDirs");
        QTest::addColumn<QList<QByteArray>>("expected");
        // The trailing colon leaves an empty entry, which ncurses takes as its built-in default
        // directories, so the system's entries are still found.
        QTest::newRow("defaults, no TERMINFO_DIRS")
            << QStringList{} << false << QByteArray()
            << QList<QByteArray>{"TERM=xterm-velmora-256color", "COLORTERM=truecolor",
                                 "TERMINFO_DIRS=/velmora-test/share/terminfo:"};
        QTest::newRow("term option, TERMINFO_DIRS kept after the tree's")
            << QStringList{"--term=xterm-256color"} << true << QByteArray("/opt/ti:/usr/ti")
            << QList<QByteArray>{"TERM=xterm-256color", "COLORTERM=truecolor",
                                 "TERMINFO_DIRS=/velmora-test/share/terminfo:/opt/ti:/usr/ti"};
        QTest::newRow("TERMINFO_DIRS set empty")
            << QStringList{} << true << QByteArray()
            << QList<QByteArray>{"TERMINFO_DIRS=/velmora-test/share/terminfo:"};
    }
    void childEnvironment() {
        QFETCH(QStringList, options);
        QFETCH(bool, terminfoDirsSet);
        QFETCH(QByteArray, terminfoDirs);
        QFETCH(QList<QByteArray>, expected);
        // These values differ from the expected ones, so one passed on unchanged shows up. They
        // are declared before the session to be in force when it starts the child.
        const EnvironmentSetting term("TERM", "inherited-term");
        const EnvironmentSetting colorterm("COLORTERM", "inherited");
        const EnvironmentSetting lines("LINES", "31");
        const EnvironmentSetting columns("COLUMNS", "101");
        const EnvironmentSetting dirs(
            "TERMINFO_DIRS", terminfoDirsSet ? QFile::decodeName(terminfoDirs) : QString());
        const LogCapture quiet;
        // The row's options stand ahead of -e, since the words after it are the command to run.
        WindowSession session(QStringList{"--hold=1"} + options + QStringList{"-e", "env"},
                              WindowSession::ChildFromOptions);
        QTRY_VERIFY_WITH_TIMEOUT(session.screenLog().contains("\nEXITED"), 10000);

        QList<QByteArray> shown;
        for (const QByteArray& line : session.screenLog().toUtf8().split('\n'))
            shown.append(line.trimmed());
        // Whole lines are compared, so TERM=xterm-256color does not match a longer value that
        // starts the same way.
        for (const QByteArray& variable : expected)
            QVERIFY2(shown.count(variable) == 1, variable.constData());
        for (const QByteArray& line : shown) {
            // Cut at the first '=', so a value that mentions LINES does not fail the check.
            const QByteArray name = line.left(line.indexOf('='));
            QVERIFY2(name != "LINES" && name != "COLUMNS", line.constData());
        }
    }
};

QTEST_MAIN(ChildEnvironmentTest)
#include "tst_child_environment.moc"
