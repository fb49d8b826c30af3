// A terminal's run with no widget and no GUI application: bytes fed to the
// model in steps, the output log, the model's requests as signals and its
// diagnostics in the diagnostic log.
#include "screen/TerminalSession.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSettings.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/ioctl.h>

#include <vector>

class TerminalSessionTest : public QObject {
    Q_OBJECT

    Settings settings;

    static QString row(const TerminalSession& session, int screenRow) {
        return QString::fromStdString(session.terminal().rowText(screenRow));
    }

private slots:
    void init() {
        settings = defaultSettings();
        settings.terminal.traceScreen = false;
    }

    // The child's output and the window's own text reach the model and the
    // output log in the order given; the size told to the child is the
    // session's.
    void outputReachesTheModelAndTheLog() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        settings.log.enabled = true;
        settings.log.file = dir.filePath("out.log").toStdString();
        settings.log.fileIsDefault = false;
        settings.log.maxFileSize = 100000;
        TerminalSession session(settings.terminal, settings.view, settings.log);
        std::vector<Terminal::Spot> spots;
        session.resize(10, 3, QSize(100, 60), spots);
        session.printOutput("ab\x1b[31mc\r\nd");
        session.print("\nend");
        QCOMPARE(row(session, 0), "abc");
        QCOMPARE(row(session, 1), "d");
        QCOMPARE(row(session, 2), "end");
        QFile file(dir.filePath("out.log"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("ab\x1b[31mc\r\nd\nend"));
        winsize size{};
        session.getSize(&size);
        QCOMPARE(int(size.ws_col), 10);
        QCOMPARE(int(size.ws_row), 3);
        QCOMPARE(int(size.ws_xpixel), 100);
        QCOMPARE(int(size.ws_ypixel), 60);
    }

    // Each request of the child comes out as its own signal, and only that one.
    void requestsComeOutAsSignals_data() {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QString>("signal");
        QTest::addColumn<QList<QVariant>>("arguments");
        QTest::newRow("answer") << QByteArray("\x1b[2;3H\x1b[6n") << "answer"
                                << QList<QVariant>{QByteArray("\x1b[2;3R")};
        QTest::newRow("title") << QByteArray("\x1b]2;make\x07") << "title"
                               << QList<QVariant>{QString("make")};
        QTest::newRow("clipboard")
            << QByteArray("\x1b]52;c;aGk=\x07") << "clipboard" << QList<QVariant>{QString("hi")};
        QTest::newRow("notification")
            << QByteArray("\x1b]777;notify;make;built\x1b\\") << "notification"
            << QList<QVariant>{QString("make"), QString("built")};
        QTest::newRow("bell") << QByteArray("\x07") << "bell" << QList<QVariant>{};
    }
    void requestsComeOutAsSignals() {
        QFETCH(QByteArray, output);
        QFETCH(QString, signal);
        QFETCH(QList<QVariant>, arguments);
        settings.terminal.allowClipboardWrite = true;
        TerminalSession session(settings.terminal, settings.view, settings.log);
        std::vector<Terminal::Spot> spots;
        session.resize(10, 3, QSize(), spots);
        QSignalSpy answer(&session, &TerminalSession::answerReady);
        QSignalSpy title(&session, &TerminalSession::titleSet);
        QSignalSpy clipboard(&session, &TerminalSession::clipboardWriteRequested);
        QSignalSpy notification(&session, &TerminalSession::notificationRequested);
        QSignalSpy bell(&session, &TerminalSession::bellRang);
        const std::vector<std::pair<QString, QSignalSpy*>> spies{{"answer", &answer},
                                                                 {"title", &title},
                                                                 {"clipboard", &clipboard},
                                                                 {"notification", &notification},
                                                                 {"bell", &bell}};
        session.printOutput(output);
        for (const auto& [name, spy] : spies) {
            if (name != signal) {
                QVERIFY2(spy->isEmpty(), qPrintable(name));
                continue;
            }
            QCOMPARE(spy->size(), 1);
            QCOMPARE(spy->first(), arguments);
        }
    }

    // Output is fed at most stepBytes bytes and about stepCells cells of work
    // a step: the first step at once, the others from the event loop, each
    // between stepStarting() and stepFed(); outputShown() comes once, after
    // the last.
    void backlogIsFedInBoundedSteps_data() {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<int>("leastSteps");
        QTest::newRow("many bytes") << QByteArray(3 * TerminalSession::stepBytes + 1, 'x') << 4;
        QTest::newRow("few bytes, much work") << QByteArray("\x1b[2J").repeated(2000)
                                              << int(2000 * 80 * 24 / TerminalSession::stepCells);
    }
    void backlogIsFedInBoundedSteps() {
        QFETCH(QByteArray, output);
        QFETCH(int, leastSteps);
        TerminalSession session(settings.terminal, settings.view, settings.log);
        std::vector<Terminal::Spot> spots;
        session.resize(80, 24, QSize(), spots);
        int started = 0;
        int fed = 0;
        int shown = 0;
        bool paired = true;
        connect(&session, &TerminalSession::stepStarting, [&] { paired &= started++ == fed; });
        connect(&session, &TerminalSession::stepFed, [&] { paired &= ++fed == started; });
        connect(&session, &TerminalSession::outputShown, [&] {
            ++shown;
            QVERIFY(!session.hasBacklog());
        });
        session.printOutput(output);
        QCOMPARE(fed, 1);
        QVERIFY(session.hasBacklog());
        QTRY_COMPARE_WITH_TIMEOUT(shown, 1, 20000);
        QVERIFY2(fed >= leastSteps, qPrintable(QString::number(fed)));
        QVERIFY(paired);
        QCoreApplication::processEvents();
        QCOMPARE(shown, 1);
    }

    // The model's diagnostics are written to the log, labelled, by the
    // step that made them, before the step is announced.
    void diagnosticsAreLoggedWithTheirStep() {
        settings.terminal.traceScreen = true;
        LogCapture log;
        TerminalSession session(settings.terminal, settings.view, settings.log);
        QStringList atStep;
        connect(&session, &TerminalSession::stepFed, [&] {
            atStep << log.text();
            log.clear();
        });
        session.printOutput("\x1b[5yok\x1b[3l");
        session.printOutput("fine");
        const QString label = "[INFO]    ";
        QCOMPARE(atStep, (QStringList{label + "Unsupported control sequence: ESC [ 5 y\n" + label +
                                          "Unsupported control sequence: ESC [ 3 l\n",
                                      QString()}));
        QCOMPARE(log.text(), QString());
    }
};

QTEST_GUILESS_MAIN(TerminalSessionTest)
#include "tst_terminal_session.moc"
