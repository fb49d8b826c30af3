// Replays the screen fuzzer's seed corpus and every input it once failed on,
// against the terminal model alone; a broken rule aborts.
#include "fuzz/ScreenFuzzer.h"

#include <QDir>
#include <QFile>
#include <QTest>

class ScreenFuzzInputsTest : public QObject {
    Q_OBJECT

private slots:
    void replay_data() {
        QTest::addColumn<QString>("file");
        for (const char* folder : {"corpus/screen", "regressions/screen"}) {
            const QDir dir(QStringLiteral(VELMORA_FUZZ_DIR "/") + folder);
            for (const QString& name : dir.entryList(QDir::Files))
                QTest::newRow(qPrintable(QString(folder) + "/" + name)) << dir.filePath(name);
        }
    }
    void replay() {
        QFETCH(QString, file);
        QFile input(file);
        QVERIFY(input.open(QIODevice::ReadOnly));
        const QByteArray bytes = input.readAll();
        QCOMPARE(ScreenFuzzer::run(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                   size_t(bytes.size())),
                 0);
    }
};

QTEST_MAIN(ScreenFuzzInputsTest)
#include "tst_screen_fuzz_inputs.moc"
