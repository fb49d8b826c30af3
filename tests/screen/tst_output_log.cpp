// The output log file: a copy of every text the screen is given.
#include "ScreenProbe.h"
#include "tests/support/EnvironmentSetting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <memory>
#include <stdexcept>

// Builds real screens with a log file in a temporary directory, prints to them and reads the file
// back. init() gives each test, and each data row, default settings and an empty directory;
// loggingScreen() then fills in the log settings and builds the screen, whose constructor throws
// if the log can't be opened. Tests that need another place for the file change logName first,
// since both loggingScreen() and logged() go by it.
class OutputLogTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    QString logName;

    // Opens the file anew at each call, often while a screen still has it open, so the tests also
    // require that a text has reached the file when print() returns. The "<missing>" answer keeps
    // an absent file apart from an empty one.
    QByteArray logged() const {
        QFile file(logName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    Settings settings;

    // Changes the shared settings in place, so they stay changed for the rest of the test. The
    // limit is in bytes, with 0 for none. A caller that doesn't keep the pointer destroys the
    // screen at the end of the statement.
    std::unique_ptr<ScreenProbe> loggingScreen(unsigned long limit = 100000) {
        settings.log.enabled = true;
        settings.log.file = logName.toStdString();
        // Marks the name as chosen by the user, which rules out the fallback to the state
        // directory: a file that can't be opened makes the constructor throw.
        settings.log.fileIsDefault = false;
        settings.log.maxFileSize = limit;
        return std::make_unique<ScreenProbe>(5, 4, settings);
    }

private slots:
    void init() {
        settings = defaultSettings();
        // Replacing the pointer destroys the previous QTemporaryDir, which removes the last test's
        // directory with its files.
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        logName = dir->filePath("out.log");
    }

    void appendsEveryText_data() {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QByteArray>("file");
        // Escape sequences and line ends go to the file as they came, not as the screen interprets
        // them, and the empty text adds nothing.
        QTest::newRow("one after the other, as given")
            << QStringList{"ab", "\x1b[31mc\r\n", "", "d"} << QByteArray("ab\x1b[31mc\r\nd");
        QTest::newRow("UTF-8") << QStringList{QString::fromUtf8(
                                      "\xd0\x96\xe6\xbc\xa2\xf0\x9f\x98\x80")}
                               << QByteArray("\xd0\x96\xe6\xbc\xa2\xf0\x9f\x98\x80");
        // The text is put together from parts because a literal converted to QString would end at
        // the zero. "cd" is lost to the file, but the next text is still appended, hence "abe".
        QTest::newRow("cut at U+0000")
            << QStringList{QString("ab") + QChar(0) + "cd", "e"} << QByteArray("abe");
    }
    void appendsEveryText() {
        QFETCH(QStringList, texts);
        QFETCH(QByteArray, file);
        LogCapture log;
        auto s = loggingScreen();
        for (const QString& text : texts)
            s->print(text);
        QCOMPARE(logged(), file);
    }

    // The cut at U+0000 concerns the file alone; the screen skips the zero and shows what follows
    // it.
    void screenGetsTheWholeText() {
        auto s = loggingScreen();
        s->print(QString("ab") + QChar(0) + "cd");
        QCOMPARE(s->row(0), "abcd");
    }

    void appendsToAnExistingFile() {
        // The first screen is gone before the second is built, so the second one finds an existing
        // file and must not truncate it.
        loggingScreen()->print("first ");
        loggingScreen()->print("second");
        QCOMPARE(logged(), QByteArray("first second"));
    }

    void createdForItsOwnerOnly() {
        loggingScreen()->print("x");
        // The word struct is needed: the function stat hides the type of the same name.
        struct stat info {};
        QCOMPARE(stat(QFile::encodeName(logName).constData(), &info), 0);
        // The mask takes off the file type bits, which st_mode holds as well.
        QCOMPARE(info.st_mode & 0777, 0600u);
    }

    // A log that existed keeps no wider mode than a new one.
    void existingFileBecomesOwnerOnly() {
        QFile old(logName);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.close();
        // Set explicitly, because the mode the file was created with depends on the umask of
        // whoever runs the test.
        QVERIFY(chmod(QFile::encodeName(logName).constData(), 0644) == 0);
        loggingScreen()->print("x");
        struct stat info {};
        QCOMPARE(stat(QFile::encodeName(logName).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, 0600u);
        QCOMPARE(logged(), QByteArray("x"));
    }

    // A symbolic link planted at the log's name (in a directory another user
    // can write to) is not followed: the start fails, and says why.
    void plantedLinkIsRefused() {
        const QString target = dir->filePath("passwd");
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("root:x:0:0\n");
        file.close();
        QVERIFY(QFile::link(target, logName));
        LogCapture log;
        try {
            // The result is dropped, as the constructor is expected to throw. QFAIL returns from
            // the test and throws nothing, so the handler below can't swallow it.
            loggingScreen();
            QFAIL("the screen was built with a log through a link");
        } catch (const std::runtime_error& e) {
            QCOMPARE(QString(e.what()), "Log file isn't open at startup");
        }
        // The exception has the same general text for each start-up failure; the reason is found
        // in the logged message.
        QCOMPARE(log.take(),
                 QStringList{"Log file \"" + logName + "\" is not opened: it is a symbolic link"});
        // Reads the link's target again to show that the refused start neither appended to it nor
        // emptied it.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("root:x:0:0\n"));
    }

    void restartsPastTheLimit() {
        // With a limit of 10, the second text finds 8 bytes and is appended, giving 13. The third
        // finds 13 and starts the file over, so the earlier contents are gone. A text is not
        // split, which lets the file exceed its limit by up to one text.
        auto s = loggingScreen(10);
        s->print("12345678");
        s->print("abcde"); // the limit is tested before writing: 13 bytes now
        QCOMPARE(logged(), QByteArray("12345678abcde"));
        s->print("xyz");
        QCOMPARE(logged(), QByteArray("xyz"));
    }

    // If 0 were compared like other limits, the file would start over at nearly each text; here
    // all 20 * 1000 bytes have to remain.
    void zeroMeansNoLimit() {
        auto s = loggingScreen(0);
        const QByteArray block(1000, 'a');
        for (int i = 0; i < 20; ++i)
            s->print(QString::fromLatin1(block));
        QCOMPARE(logged().size(), 20000);
    }

    void offWritesNothing() {
        // A usable file name is set, so it is the enabled switch, left at its default, that keeps
        // the file from being created.
        settings.log.file = logName.toStdString();
        ScreenProbe s(5, 4, settings);
        s.print("x");
        QVERIFY(!QFile::exists(logName));
    }

    void unopenableAtStartup() {
        settings.log.enabled = true;
        // The missing directories are not created for a file the user named.
        settings.log.file = dir->filePath("no/such/dir/out.log").toStdString();
        settings.log.fileIsDefault = false;
        try {
            ScreenProbe s(5, 4, settings);
            QFAIL("the screen was built without its log file");
        } catch (const std::runtime_error& e) {
            QCOMPARE(QString(e.what()), "Log file isn't open at startup");
        }
    }

    // A restart that cannot reopen the file is reported once; the output is
    // still shown, and each later text tries again.
    void failedReopenIsReportedOnce() {
        const QString sub = dir->filePath("sub");
        QVERIFY(QDir().mkpath(sub));
        logName = sub + "/out.log";
        LogCapture log;
        // The limit of 4 is passed by the first text, so the next print() has to reopen the file,
        // which fails once its directory is removed. "a" brings the two messages, "b" tries again
        // without a further one, and "c" succeeds after the directory is back.
        auto s = loggingScreen(4);
        s->print("123456");
        QVERIFY(QDir(sub).removeRecursively());
        s->print("a");
        s->print("b");
        QCOMPARE(log.take(), (QStringList{"Log file \"" + logName +
                                              "\" is not opened: No such file or directory",
                                          "Log file isn't open"}));
        QCOMPARE(s->row(0), "12345");
        QVERIFY(QDir().mkpath(sub));
        s->print("c");
        // Texts that came while the file could not be opened are not added later.
        QCOMPARE(logged(), QByteArray("c"));
        QVERIFY(log.take().isEmpty());
    }

    // A tree the user cannot write to: with log-file at its default the log
    // goes below the user's state directory; a log-file the user named, or no
    // state directory, keeps the start-up failure.
    void userLogWhenTheTreeCannotBeWritten_data() {
        // Qt runs this function before init() has made the directory for a row, so the rows write
        // DIR for a path that isn't known yet and the test puts it in.
        QTest::addColumn<bool>("defaulted");
        QTest::addColumn<QString>("stateHome"); // "-": unset
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("expected"); // empty: the start-up failure
        QTest::newRow("default: the state directory") << true << "DIR/state"
                                                      << "DIR/home"
                                                      << "DIR/state/velmora/velmora.log.txt.bin";
        QTest::newRow("default: below HOME without XDG_STATE_HOME")
            << true << "-"
            << "DIR/home"
            << "DIR/home/.local/state/velmora/velmora.log.txt.bin";
        // Expects the same place as with the variable unset; a relative path would make the log's
        // place depend on the working directory.
        QTest::newRow("default: a relative XDG_STATE_HOME is ignored")
            << true << "state"
            << "DIR/home"
            << "DIR/home/.local/state/velmora/velmora.log.txt.bin";
        QTest::newRow("default: no state directory known") << true << "-"
                                                           << "-"
                                                           << "";
        QTest::newRow("named by the user") << false << "DIR/state"
                                           << "DIR/home"
                                           << "";
    }
    void userLogWhenTheTreeCannotBeWritten() {
        QFETCH(bool, defaulted);
        QFETCH(QString, stateHome);
        QFETCH(QString, home);
        QFETCH(QString, expected);
        // Takes the text by value because replace() changes the string it is called on.
        const auto inDir = [this](QString text) { return text.replace("DIR", dir->path()); };
        const EnvironmentSetting state("XDG_STATE_HOME",
                                       stateHome == "-" ? QString() : inDir(stateHome));
        const EnvironmentSetting homeSetting("HOME", home == "-" ? QString() : inDir(home));
        settings.log.enabled = true;
        // The directory "tree" is not created in any row, so opening the file fails; that stands
        // for a tree that can't be written to.
        settings.log.file = dir->filePath("tree/var/log/velmora.log.txt.bin").toStdString();
        settings.log.fileIsDefault = defaulted;
        LogCapture log;
        try {
            ScreenProbe s(5, 4, settings);
            s.print("kept");
            // Getting here means that the constructor didn't throw, which is right just for rows
            // that expect a path. The handler below checks the opposite case.
            QVERIFY2(!expected.isEmpty(), "the screen was built without a log file");
        } catch (const std::runtime_error& e) {
            QVERIFY2(expected.isEmpty(), e.what());
            QCOMPARE(QString(e.what()), "Log file isn't open at startup");
            return;
        }
        // From here on logged() reads the file in the state directory.
        logName = inDir(expected);
        QCOMPARE(logged(), QByteArray("kept"));
        struct stat info {};
        QCOMPARE(stat(QFile::encodeName(logName).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, 0600u);
        // The directory made for the log must be closed to other users too, not just the file.
        QCOMPARE(stat(QFile::encodeName(QFileInfo(logName).path()).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, 0700u);
        // Why the tree's file is not used, then where the log is instead.
        QCOMPARE(log.take(),
                 (QStringList{"Log file \"" + dir->filePath("tree/var/log/velmora.log.txt.bin") +
                                  "\" is not opened: No such file or directory",
                              "Log file is " + logName +
                                  ": the tree's log directory cannot be written"}));
    }
};

QTEST_MAIN(OutputLogTest)
#include "tst_output_log.moc"
