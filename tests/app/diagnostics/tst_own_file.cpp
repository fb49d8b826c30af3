// Files written for the user alone in a directory others may write to: a
// planted symbolic link, another user's file, a second hard link are
// refused and left as they were; the user's own file gets mode 0600.
#include "app/diagnostics/OwnFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <pwd.h>

namespace {

// The marker text keeps a file that can't be opened apart from an empty one, so a comparison with
// real contents fails in both cases.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A failed check in here marks the test as failed but returns only from this helper; the calling
// test goes on. The explicit chmod is needed because the mode of a newly created file depends on
// the process's umask.
void writeFile(const QString& path, const QByteArray& data, mode_t mode) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
    file.close();
    QCOMPARE(chmod(QFile::encodeName(path).constData(), mode), 0);
}

// lstat looks at the name itself, not at what a link points to. The mask drops the file type and
// keeps the permission, set-id and sticky bits; a name that can't be examined gives 0.
mode_t modeOf(const QString& path) {
    struct stat info {};
    return lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

} // namespace

class OwnFileTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }

private slots:
    // Scratch tree: "target" stands for a file the link or the name must not reach.
    void init() {
        // The directory is shared by all rows, so names left by the row before must go first, or
        // symlink, link and mkfifo would fail on an existing name. Removing a symbolic link
        // removes the link, not its target. "gone" is not created again, which is what makes a
        // link to it dangle.
        for (const char* name : {"name", "target", "gone"})
            QFile::remove(path(name));
        // Written anew for each row, since the row with another user's file renames it away.
        writeFile(path("target"), "precious\n", 0644);
    }

    void ownFile_data() {
        QTest::addColumn<QString>("existing"); // what is at the name first
        // Held as int and cast back in the test, which spares registering the enum with Qt's type
        // system.
        QTest::addColumn<int>("mode");         // Append or Truncate
        QTest::addColumn<QByteArray>("after"); // the name's contents after writing "new"
        QTest::newRow("new, appended") << "none" << int(OwnFile::Mode::Append) << QByteArray("new");
        QTest::newRow("existing 0644, appended")
            << "own 0644" << int(OwnFile::Mode::Append) << QByteArray("old\nnew");
        QTest::newRow("existing 0666, truncated")
            << "own 0666" << int(OwnFile::Mode::Truncate) << QByteArray("new");
    }
    void ownFile() {
        QFETCH(QString, existing);
        QFETCH(int, mode);
        QFETCH(QByteArray, after);
        // The row's text chooses the starting mode: "own 0666" gives 0666, "own 0644" gives 0644,
        // and "none" leaves the name unused, so open has to create the file.
        if (existing != "none")
            writeFile(path("name"), "old\n", existing.endsWith("0666") ? 0666 : 0644);
        QFile file;
        std::string why;
        QVERIFY2(OwnFile::open(file, path("name"), OwnFile::Mode(mode), why), why.c_str());
        QCOMPARE(file.write("new"), 3);
        // QFile buffers its writes, so the file is closed before the contents are read back
        // through a second QFile.
        file.close();
        // Append keeps "old\n" and gives "old\nnew"; Truncate leaves just "new".
        QCOMPARE(contents(path("name")), after);
        // Holds for a new file and for an existing one: opening a file that had 0644 or 0666 must
        // narrow it to its owner.
        QCOMPARE(modeOf(path("name")), mode_t(0600));
    }

    void refused_data() {
        QTest::addColumn<QString>("planted");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("why");
        // Each obstacle is tried in both modes, because Truncate could destroy contents that
        // Append would leave in place.
        for (const int mode : {int(OwnFile::Mode::Append), int(OwnFile::Mode::Truncate)}) {
            const char* how = mode == int(OwnFile::Mode::Append) ? "appended" : "truncated";
            QTest::addRow("symbolic link, %s", how) << "symlink" << mode << "it is a symbolic link";
            QTest::addRow("dangling symbolic link, %s", how)
                << "dangling" << mode << "it is a symbolic link";
            // Two links: the name "target" itself and the planted "name", both leading to the same
            // file.
            QTest::addRow("hard link, %s", how) << "hard link" << mode << "it has 2 hard links";
            QTest::addRow("another user's file, %s", how)
                << "other user" << mode << "it belongs to another user";
            // Refused at once, not waited on.
            QTest::addRow("FIFO without a reader, %s", how)
                << "fifo" << mode << "No such device or address";
        }
    }
    void refused() {
        QFETCH(QString, planted);
        QFETCH(int, mode);
        QFETCH(QString, why);
        const QByteArray name = QFile::encodeName(path("name"));
        const QByteArray target = QFile::encodeName(path("target"));
        const passwd* nobody = getpwnam("nobody");
        // Giving a file to another user takes root. The test is skipped before anything is
        // planted.
        if (planted == "other user" && (geteuid() != 0 || !nobody))
            QSKIP("a file of another user needs root and the user nobody");
        if (planted == "symlink")
            QCOMPARE(symlink(target.constData(), name.constData()), 0);
        else if (planted == "dangling")
            QCOMPARE(symlink(QFile::encodeName(path("gone")).constData(), name.constData()), 0);
        else if (planted == "hard link")
            QCOMPARE(link(target.constData(), name.constData()), 0);
        else if (planted == "other user")
            QCOMPARE(rename(target.constData(), name.constData()), 0);
        else
            QCOMPARE(mkfifo(name.constData(), 0666), 0);
        if (planted == "other user")
            QCOMPARE(chown(name.constData(), nobody->pw_uid, nobody->pw_gid), 0);
        // Taken after planting and just before the attempt, so any later difference comes from
        // OwnFile::open.
        const mode_t before = modeOf(path(planted == "other user" ? "name" : "target"));

        QFile file;
        std::string reason;
        QVERIFY(!OwnFile::open(file, path("name"), OwnFile::Mode(mode), reason));
        // Only the start of the reason is compared, so the message may go on with further detail.
        QVERIFY2(QString::fromStdString(reason).startsWith(why), reason.c_str());
        QVERIFY(!file.isOpen());
        const QString kept = planted == "other user" ? path("name") : path("target");
        // Shows that the file was neither written nor emptied: a refusal that came only after
        // truncating would leave it empty.
        QCOMPARE(contents(kept), QByteArray("precious\n"));
        QCOMPARE(modeOf(kept), before);
        // Opening a dangling link for writing can create the file it points to; this shows that
        // the link was not followed.
        QVERIFY(!QFile::exists(path("gone")));
    }

    // A device is written as it is; its mode is not the program's to change.
    void characterDevice() {
        // Run as root, a mode change on the device would succeed and affect the whole system, so
        // the mode is compared before and after.
        const mode_t before = modeOf("/dev/null");
        QFile file;
        std::string why;
        QVERIFY2(OwnFile::open(file, "/dev/null", OwnFile::Mode::Append, why), why.c_str());
        QCOMPARE(file.write("x"), 1);
        QCOMPARE(modeOf("/dev/null"), before);
    }
};

// Needs no window system: only files are touched, so a core application is enough.
QTEST_GUILESS_MAIN(OwnFileTest)
#include "tst_own_file.moc"
