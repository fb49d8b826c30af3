/*
 * Tests the terminal program from outside: each case starts it as a separate process and checks
 * its exit code, standard output and standard error. initTestCase builds the directory tree first,
 * and the other tests depend on it. Most of them go through run, which sets up the configuration
 * file anew for each start; childOutput adds an output log to that, to see what the terminal's
 * child printed. Functions ending in _data supply the rows for the test of the same name.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

// Runs the built program from a tree of its own (bin/velmora linked to the
// build, etc/velmora.conf written by the test), as a user would.
class CommandLineTest : public QObject {
    Q_OBJECT

    QTemporaryDir tree;
    // The link inside the tree, not the build's own path. The program looks for
    // ../etc/velmora.conf from here, so the tests decide what it reads.
    QString program;

    // An exit code of -1 stands for a run that crashed, so it cannot pass for the 0 or 1 the tests
    // expect.
    struct Run {
        int exitCode = -1;
        QString out;
        QString err;
    };

    // Starts from the environment of the test itself, so PATH and the like stay as they are. Qt's
    // offscreen platform lets windows open with no display, which suits build machines.
    static QProcessEnvironment offscreen() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("VELMORA_DIALOG_TIMEOUT_MS", "0");
        return env;
    }

    // A machine without a window system: nothing names a display or a platform.
    static QProcessEnvironment noDisplay() {
        // QT_QPA_PLATFORM goes too, because the test run may itself have been started with
        // offscreen set, and the program would then find a platform after all.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(name);
        return env;
    }

    // Starts the program once and waits for its end. A null mainConf means no configuration file
    // at all, whereas an empty but non-null string would write an empty file. The defaults give a
    // run with the offscreen platform and no configuration.
    Run run(const QStringList& args, const QString& mainConf = QString(),
            const QProcessEnvironment& env = offscreen()) {
        // Whatever an earlier test left behind goes first, so that tests do not depend on their
        // order.
        QFile::remove(tree.filePath("etc/velmora.conf"));
        if (!mainConf.isNull()) {
            // The file is closed at the end of this block, which flushes it before the program
            // starts and reads it.
            QFile file(tree.filePath("etc/velmora.conf"));
            if (!file.open(QIODevice::WriteOnly))
                qFatal("cannot write the configuration file");
            file.write(mainConf.toUtf8());
        }
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(program, args);
        // A program that hangs ends the whole test run after 60 seconds, since qFatal aborts; a
        // test expecting an exit has nothing to compare without one.
        if (!process.waitForFinished(60000))
            qFatal("velmora did not end");
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // Runs the terminal until its child ends; the child's output as the output log holds it.
    QByteArray childOutput(const QStringList& args, Run* result = nullptr) {
        const QString log = tree.filePath("child.log");
        // Without this, a run that writes no log would pass with the output of the run before it.
        QFile::remove(log);
        // The fixed options go in front because args may contain -e, and everything after that
        // belongs to the child. With --hold=0 the terminal ends together with its child, so run
        // returns.
        const Run r = run(QStringList{"--hold=0", "--show-status=0", "--log-file=" + log} + args);
        if (result)
            *result = r;
        QFile file(log);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The Qt version is the one this test was compiled with, so the test and the program have to
    // be built against the same Qt for the comparison to hold.
    static QString versionLines() {
        return "velmora 1.4.2-ezx-v8-kestor-sdk\n\nBuilt with Qt " QT_VERSION_STR
               " and Boost 1.74\n";
    }

private slots:
    // Qt Test calls this before the other tests and runs none of them if it fails.
    void initTestCase() {
        QVERIFY(tree.isValid());
        QVERIFY(QDir(tree.path()).mkpath("bin"));
        QVERIFY(QDir(tree.path()).mkpath("etc"));
        program = tree.filePath("bin/velmora");
        // VELMORA_BIN names the program to test. If it is not set, the link cannot be made and the
        // test run stops here.
        QVERIFY(QFile::link(qEnvironmentVariable("VELMORA_BIN"), program));
    }

    void version_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("version") << QStringList{"--version"};
        // Both orders are tried, so the result cannot hang on which of the two options is read
        // first.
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
        // The version lines open the help as well. The head ends within the first option's line,
        // so the layout after its name is left to the other checks.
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
        // The default value is shown with its backslashes: three dots of the menu text are
        // escaped, as a plain dot separates the menu from the item.
        QVERIFY(r.out.contains("--view-conf-menu arg (=Left.View Conf\\.\\.\\.)"));
        // The help lists documented options only, and --shell is not to be among them.
        QVERIFY(!r.out.contains("--shell"));
        // The options come in the order of the table.
        qsizetype at = 0;
        // Each search starts where the last name was found and has to end further on. A name that
        // is absent gives -1 and fails in the same way. The trailing space in "--log " and "--font
        // " keeps them from matching --log-file and --font-file-name.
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
        // An error on the command line wins over --version: no version is printed and the exit
        // code is 1.
        QTest::newRow("unknown option before --version")
            << QStringList{"--nosuch=1", "--version"} << QString()
            << "[ERROR]   Option \"nosuch\" appears to be unknown\n\n";
        // The configuration file is checked even when the answer would not need it.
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
        // The report may stand among other lines on standard error, so it is searched for, while
        // standard output has to be empty.
        QVERIFY2(r.err.contains(report), qPrintable(r.err));
    }

    void goodMainConfigurationFile() {
        // A comment, a plain option and a key binding together have to be accepted without an
        // error.
        const Run r = run({"--version"}, "# a comment\nhold = 0\nset-key.A = (quit)\n");
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, versionLines());
    }

    // A main configuration file that anyone can write is not read: it could
    // bind Return to a command of someone else's choosing.
    void mainConfigurationFileAnyoneCanWrite() {
        const QString conf = tree.filePath("etc/velmora.conf");
        // Written by hand rather than through run, which would delete this file and put back one
        // with default permissions.
        QFile file(conf);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("set-key.keycode-0x1004 = (send \"id\\n\")\n");
        file.close();
        // Set explicitly because the umask usually takes write permission from others at creation.
        // Read and write are 4 + 2 = 6 for owner, group and others, hence the mode 0666 in the
        // message.
        QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                    QFileDevice::ReadOther | QFileDevice::WriteOther));
        QProcess process;
        process.setProcessEnvironment(offscreen());
        process.start(program, {"--version"});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 1);
        QCOMPARE(process.readAllStandardOutput(), QByteArray());
        const QString err = QString::fromUtf8(process.readAllStandardError());
        // The path keeps its bin/.. part, as the program builds it from the directory of the link.
        QVERIFY2(err.contains("[ERROR]   Configuration file \"" + tree.path() +
                              "/bin/../etc/velmora.conf\" is not read: it can be written by "
                              "others than its owner (mode 0666)\n"),
                 qPrintable(err));
        // When a check above fails, this line is not reached; the next run removes the file then.
        QFile::remove(conf);
    }

    // Without a directory for the single-instance channel, --unhide cannot
    // look for an instance: the new one that starts says so, and why.
    void unhideWithoutAChannelSaysSo() {
        const QString ownRun = "/run/user/" + QString::number(geteuid());
        // With XDG_RUNTIME_DIR unset this directory is what the program examines next. Where it
        // exists, the channel could be opened and the expected message would not come.
        if (QFileInfo(ownRun).isDir())
            QSKIP("this machine has a runtime directory for the user");
        QProcessEnvironment env = offscreen();
        env.remove("XDG_RUNTIME_DIR");
        // The child, true, ends at once and nothing holds the window, so the new instance closes
        // by itself with 0.
        const Run r = run({"--unhide=1", "--hold=0", "--log=0", "-e", "true"}, QString(), env);
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.err.contains("[INFO]    No running instance can be unhidden, a new one starts: "
                                "the single-instance channel is off: XDG_RUNTIME_DIR is not set, "
                                "and " +
                                ownRun + " cannot be examined: No such file or directory\n"),
                 qPrintable(r.err));
        QVERIFY2(r.err.contains("[INFO]    The single-instance channel is off: "),
                 qPrintable(r.err));
    }

    // No window is needed to answer --version and --help, nor to report an
    // option error; only the terminal itself needs a window system.
    void withoutDisplay_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("version") << QStringList{"--version"} << 0 << versionLines() << QString();
        // The help text begins with the version lines, so they are enough as the expected start.
        QTest::newRow("help") << QStringList{"--help"} << 0 << versionLines() << QString();
        QTest::newRow("option error") << QStringList{"--nosuch=1"} << 1 << QString()
                                      << "[ERROR]   Option \"nosuch\" appears to be unknown\n";
        // A malformed size is an option error and comes before --version, even though no window
        // would be opened.
        QTest::newRow("bad size") << QStringList{"--size=80", "--version"} << 1 << QString()
                                  << "[ERROR]   Option \"size\" needs COLUMNSxROWS";
        // The one row that really needs a window: it has to end with a message of its own.
        QTest::newRow("the terminal") << QStringList{"-e", "true"} << 1 << QString()
                                      << "[ERROR]   No window system to open the window on";
    }
    void withoutDisplay() {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        const Run r = run(args, QString(), noDisplay());
        QCOMPARE(r.exitCode, exitCode);
        // An expected text has to open the output; if none is expected, the output must be empty,
        // which startsWith alone would not show.
        QVERIFY2(r.out.startsWith(out) && (!out.isEmpty() || r.out.isEmpty()), qPrintable(r.out));
        // Standard error has to begin with the message, so nothing, such as a complaint from Qt
        // about the platform, may come before it.
        QVERIFY2(err.isEmpty() ? r.err.isEmpty() : r.err.startsWith(err), qPrintable(r.err));
    }

    // Everything after -e is the child's, byte for byte, also words Qt would read as its own.
    void childWordsStayTheChilds_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("output");
        // The shell takes x as $0, and "$@" is what follows it. printf repeats its format for each
        // argument, so the words a and b come out as [a][b], and a word lost, split or joined
        // shows.
        const QStringList printArgs{"sh", "-c", "printf '[%s]' \"$@\"", "x"};
        QTest::newRow("Qt's options after -e")
            << QStringList{"-e"} + printArgs +
                   QStringList{"-style", "fusion", "-reverse", "-name", "foo", "--platform", "xcb"}
            << QByteArray("[-style][fusion][-reverse][-name][foo][--platform][xcb]");
        QTest::newRow("after --e")
            << QStringList{"--e"} + printArgs +
                   QStringList{"-reverse", "-style=fusion", "-session", "s1", "-geometry", "9x9"}
            << QByteArray("[-reverse][-style=fusion][-session][s1][-geometry][9x9]");
        // The words before -e are taken by Qt and leave no trace in the output. The second -e is
        // already the child's, so it has to be printed like any other word.
        QTest::newRow("Qt's options before -e are Qt's")
            << QStringList{"-style", "fusion", "-reverse", "--name", "foo", "-e"} + printArgs +
                   QStringList{"-e", "-reverse"}
            << QByteArray("[-e][-reverse]");
        // The first -reverse is the value of --font-file-name and must be left to it, while the
        // second is Qt's own. The child's words test that inner spaces and an empty word survive:
        // they print as [a  b][].
        QTest::newRow("an option's value in the next word")
            << QStringList{"--font-file-name", "-reverse", "--face-size", "12", "-reverse", "-e"} +
                   printArgs + QStringList{"a  b", ""}
            << QByteArray("[a  b][]");
    }
    void childWordsStayTheChilds() {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, output);
        Run r;
        // The comparison covers the whole log, so it also shows that nothing but the child's
        // output gets into it.
        QCOMPARE(childOutput(args, &r), output);
        QCOMPARE(r.exitCode, 0);
    }

    // After the shell name the words are the program's: Qt does not take them.
    void wordsAfterTheShellName() {
        // Here true is the shell name. The -reverse behind it has to reach the program's own
        // option parser, which complains about -r; had Qt taken it, there would be no such error.
        const Run r = run({"--hold=0", "--log=0", "true", "-reverse"});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("[ERROR]   Option \"-r\" appears to be unknown"),
                 qPrintable(r.err));
    }

    // The child's first terminal size is the one asked for.
    void sizeInCells_data() {
        QTest::addColumn<QString>("size");
        QTest::addColumn<QByteArray>("stty");
        // The option gives columns before rows, stty prints rows before columns, so 80x24 comes
        // back as "24 80". The line ends in \r\n because the terminal driver turns the child's \n
        // into both.
        QTest::newRow("80x24") << "80x24" << QByteArray("24 80\r\n");
        QTest::newRow("small") << "12x2" << QByteArray("2 12\r\n");
        QTest::newRow("capital X") << "132X50" << QByteArray("50 132\r\n");
    }
    void sizeInCells() {
        QFETCH(QString, size);
        QFETCH(QByteArray, stty);
        // stty asks the terminal for its size as soon as it starts, so the size has to be right by
        // then and not only once the window has been laid out.
        QCOMPARE(childOutput({"--size=" + size, "-e", "stty", "size"}), stty);
    }

    void malformedSize_data() {
        QTest::addColumn<QString>("size");
        // Covers parts left out, a sign, a third number, a space and words, then the limits: 0 is
        // just below the range, 1001 just above it, and 99999999999 does not fit a 32-bit integer.
        for (const char* size : {"80", "80x", "x24", "0x24", "80x0", "-80x24", "80x24x2", "80 x24",
                                 "eightyxtwenty", "1001x24", "80x99999999999"})
            QTest::newRow(size) << size;
    }
    void malformedSize() {
        QFETCH(QString, size);
        const Run r = run({"--log=0", "--size=" + size, "-e", "true"});
        QCOMPARE(r.exitCode, 1);
        // The message quotes the value as it was given, so each row also shows that the text
        // reaches the report unchanged.
        QVERIFY2(r.err.contains("[ERROR]   Option \"size\" needs COLUMNSxROWS, each from 1 to 1000 "
                                "(for example 80x24), not \"" +
                                size + "\""),
                 qPrintable(r.err));
    }

    // The terminal runs its child and ends with it when nothing holds the window open.
    void runsTheChildAndEnds() {
        // The child's exit code of 3 is not handed on: the terminal has done its work and ends
        // with 0.
        const Run r = run({"--hold=0", "--log=0", "-e", "sh", "-c", "exit 3"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.err.contains("[INFO]    QApplication::exit() is called\n"), qPrintable(r.err));
    }

    // Start-up expressions run before the window shows; a syntax error in one is reported
    // and the next still runs.
    void startUpExpressions() {
        // The first expression fails inside the interpreter, which gives a warning and goes on.
        // The second parses but names an item without a menu, and that error makes the exit code
        // 1, which proves that it was run.
        const Run r = run({"--hold=0", "--log=0", "--eval=(nosuch)",
                           "--eval=(menu \"Item\" \"nil\")", "-e", "true"});
        QCOMPARE(r.exitCode, 1);
        // The mark stands behind the closing parenthesis because reading had stopped at that
        // character when the name turned out to be unknown.
        QVERIFY2(r.err.contains("[WARN]    ScriptInterpreter::EvalException: Unknown function: "
                                "\"nosuch\" when interpreting \"(nosuch)[<--]\"\n"),
                 qPrintable(r.err));
        QVERIFY2(r.err.contains("[ERROR]   Menu item should be in some menu\n"), qPrintable(r.err));
    }
};

// No application object is made here, since the windows belong to the processes the tests start;
// the test therefore needs no display itself.
QTEST_APPLESS_MAIN(CommandLineTest)
#include "tst_command_line.moc"
