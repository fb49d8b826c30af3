// The output log when the disk takes no more: /dev/full as the log file, and
// a small file system that fills up. The screen goes on showing the output,
// the failure is reported once, and once more only after writing worked again.
#include "tests/screen/ScreenProbe.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include <memory>

namespace {

QStringList failuresIn(const QStringList& messages) {
    QStringList failures;
    for (const QString& m : messages)
        if (m.startsWith("Log file isn't"))
            failures << m;
    return failures;
}

bool run(const QString& program, const QStringList& args) {
    return QProcess::execute(program, args) == 0;
}

} // namespace

class LogFaultsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ScreenProbe> loggingScreen(const QString& file, unsigned long limit) {
        Settings settings = defaultSettings();
        settings.log.enabled = true;
        settings.log.file = file.toStdString();
        settings.log.fileIsDefault = false;
        settings.log.maxFileSize = limit;
        return std::make_unique<ScreenProbe>(5, 4, settings);
    }

private slots:

    void fullDeviceIsReportedOnce() {
        LogCapture log;
        auto s = loggingScreen("/dev/full", 100000);
        // More than the file's write buffer, so that writes fail as well as flushes.
        const QString block(20000, 'a');
        for (int i = 0; i < 3; ++i)
            s->print(block);
        s->print("\r\nbc");
        const QStringList failures = failuresIn(log.take());
        QCOMPARE(failures.size(), 1);
        QVERIFY2(failures[0].startsWith("Log file isn't written: "), qPrintable(failures[0]));
        QCOMPARE(s->row(s->terminal().cursor().y), "bc");
    }

    // A file system of 64 KiB: the log fills it, a failure is reported, space
    // comes back, the log goes on, and a second filling is reported again.
    void fullFileSystemIsReportedOncePerFilling() {
        if (geteuid() != 0)
            QSKIP("mounting a small file system needs root");
        QTemporaryDir dir;
        const QString mount = dir.filePath("small");
        QVERIFY(QDir().mkpath(mount));
        if (!run("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", mount}))
            QSKIP("cannot mount a tmpfs here");
        struct Unmount {
            QString path;
            ~Unmount() { QProcess::execute("umount", {path}); }
        } unmount{mount};

        const QString filler = mount + "/filler";
        QFile fill(filler);
        QVERIFY(fill.open(QIODevice::WriteOnly));
        fill.write(QByteArray(40000, 'f'));
        fill.close();

        LogCapture log;
        auto s = loggingScreen(mount + "/out.log", 0);
        const QString block(4096, 'a');
        for (int i = 0; i < 12; ++i)
            s->print(block);
        QCOMPARE(failuresIn(log.take()).size(), 1);

        QVERIFY(QFile::remove(filler));
        s->print("b");
        QVERIFY(failuresIn(log.take()).isEmpty());
        for (int i = 0; i < 30; ++i)
            s->print(block);
        QCOMPARE(failuresIn(log.take()).size(), 1);
        QCOMPARE(s->row(s->terminal().cursor().y).left(1), "a");
    }
};

QTEST_MAIN(LogFaultsTest)
#include "tst_log_faults.moc"
