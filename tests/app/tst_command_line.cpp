#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Runs the built program from a tree of its own (bin/velmora linked to the
// build, etc/velmora.conf written by the test), as a user would.
class CommandLineTest : public QObject {
    Q_OBJECT

    QTemporaryDir tree;
    QString program;

    struct Run {
        int exitCode = -1;
        QString out;
        QString err;
    };

    Run run(const QStringList& args, const QString& mainConf = QString()) {
        QFile::remove(tree.filePath("etc/velmora.conf"));
        if (!mainConf.isNull()) {
            QFile file(tree.filePath("etc/velmora.conf"));
            if (!file.open(QIODevice::WriteOnly))
                qFatal("cannot write the configuration file");
            file.write(mainConf.toUtf8());
        }
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("VELMORA_DIALOG_TIMEOUT_MS", "0");
        process.setProcessEnvironment(env);
        process.start(program, args);
        if (!process.waitForFinished(60000))
            qFatal("velmora did not end");
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    static QString versionLines() {
        return "velmora 1.4.2-ezx-v8-kestor-sdk\n\nBuilt with Qt " QT_VERSION_STR
               " and Boost 1.74\n";
    }

private slots:
    void initTestCase() {
        QVERIFY(tree.isValid());
        QVERIFY(QDir(tree.path()).mkpath("bin"));
        QVERIFY(QDir(tree.path()).mkpath("etc"));
        program = tree.filePath("bin/velmora");
        QVERIFY(QFile::link(qEnvironmentVariable("VELMORA_BIN"), program));
    }

    void version_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("version") << QStringList{"--version"};
        QTest::newRow("version wins over help") << QStringList{"--version", "--help"};
        QTest::newRow("help then version") << QStringList{"--help", "--version"};
        QTest::newRow("Qt's own arguments are taken out")
            << QStringList{"-platform", "offscreen", "--version"};
    }
    void version() {
        QFETCH(QStringList, args);
        const Run r = run(args);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, versionLines());
    }

    void help() {
        const Run r = run({"--help"});
        QCOMPARE(r.exitCode, 0);
        const QString head =
            versionLines() +
            "\n"
            "Terminal emulator for Motorola EM30 (and maybe other Motomagx/MotoEZX "
            "phones)\n"
            "Written by the velmora developers\n"
            "There is README file\n"
            "\n"
            "Usage: velmora [options] [SHELL-NAME]\n"
            "\n"
            "All documented options:\n"
            "\n"
            "General options:\n"
            "  --help ";
        QVERIFY2(r.out.startsWith(head), qPrintable(r.out));
        QVERIFY(r.out.endsWith("\n\nIf \"-e\" is not given, shell name can be specified at line "
                               "end\n"));
        QVERIFY(r.out.contains("Options which can be defined several times:\n  --eval arg"));
        QVERIFY(r.out.contains("-e [ --e ]"));
        QVERIFY(r.out.contains("--view-conf-menu arg (=Left.View Conf\\.\\.\\.)"));
        QVERIFY(!r.out.contains("--shell"));
        // The options come in the order of the table.
        qsizetype at = 0;
        for (const char* name : {"--help",
                                 "--version",
                                 "--hold",
                                 "--unhide",
                                 "--fullscreen",
                                 "--show-status",
                                 "--log ",
                                 "--log-file",
                                 "--max-log-file-size",
                                 "--long-key-ms",
                                 "--key-accept-ms",
                                 "--max-screen-log-size",
                                 "--font ",
                                 "--font-file-name",
                                 "--face-size",
                                 "--foreground",
                                 "--background",
                                 "--suggestion-color",
                                 "--cursor-char",
                                 "--tab-size",
                                 "--view-conf-menu",
                                 "--cr-cr-clears-line",
                                 "--eval",
                                 "--conf-file"}) {
            const qsizetype found = r.out.indexOf(QLatin1String(name), at);
            QVERIFY2(found > at, name);
            at = found;
        }
    }

    void errors_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("mainConf");
        QTest::addColumn<QString>("report");
        QTest::newRow("unknown option") << QStringList{"--nosuch=1"} << QString()
                                        << "[ERROR]   Option \"nosuch\" appears to be unknown\n\n";
        QTest::newRow("unknown option before --version")
            << QStringList{"--nosuch=1", "--version"} << QString()
            << "[ERROR]   Option \"nosuch\" appears to be unknown\n\n";
        QTest::newRow("bad main configuration file fails even --version")
            << QStringList{"--version"} << "nosuch = 1\n"
            << "[ERROR]   Option \"nosuch\" appears to be unknown\n\n";
        QTest::newRow("bad value names the option")
            << QStringList{"--tab-size=abc"} << QString()
            << "[ERROR]   the argument ('abc') for option 'tab-size' is invalid\n";
    }
    void errors() {
        QFETCH(QStringList, args);
        QFETCH(QString, mainConf);
        QFETCH(QString, report);
        const Run r = run(args, mainConf);
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.out, QString());
        QVERIFY2(r.err.contains(report), qPrintable(r.err));
    }

    void goodMainConfigurationFile() {
        const Run r = run({"--version"}, "# a comment\nhold = 0\nset-key.A = (quit)\n");
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, versionLines());
    }

    // The terminal runs its child and ends with it when nothing holds the window open.
    void runsTheChildAndEnds() {
        const Run r = run({"--hold=0", "--log=0", "-e", "sh", "-c", "exit 3"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.err.contains("[INFO]    QApplication::exit() is called\n"), qPrintable(r.err));
    }

    // Start-up expressions run before the window shows; a syntax error in one is reported
    // and the next still runs.
    void startUpExpressions() {
        const Run r = run({"--hold=0", "--log=0", "--eval=(nosuch)",
                           "--eval=(menu \"Item\" \"nil\")", "-e", "true"});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("[WARN]    ScriptInterpreter::EvalException: Unknown function: "
                                "\"nosuch\" when interpreting \"(nosuch)[<--]\"\n"),
                 qPrintable(r.err));
        QVERIFY2(r.err.contains("[ERROR]   Menu item should be in some menu\n"), qPrintable(r.err));
    }
};

QTEST_APPLESS_MAIN(CommandLineTest)
#include "tst_command_line.moc"
