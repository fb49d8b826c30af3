// Replays the seed corpus of the configuration, escape, script, menu and key fuzz
// targets and every input they once failed on; a broken rule aborts.
#include "fuzz/EscapeFuzzer.h"
#include "fuzz/FuzzEnvironment.h"
#include "fuzz/KeyFuzzer.h"
#include "fuzz/MenuFuzzer.h"
#include "fuzz/OptionsFuzzer.h"
#include "fuzz/ScriptFuzzer.h"
#include "tests/support/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <optional>

namespace {

using Driver = int (*)(const uint8_t*, size_t);

// Turns each file found in the fuzz folders into a test row and feeds its bytes to the matching
// fuzz driver. replay_data stores the target's name and the file's path; replay reads that file
// whole and looks the driver up by the name. The rows share one fuzz environment, set up once
// before the first of them.
Driver driverFor(const QString& target) {
    if (target == "options")
        return OptionsFuzzer::run;
    if (target == "escapes")
        return EscapeFuzzer::run;
    if (target == "script")
        return ScriptFuzzer::run;
    if (target == "keys")
        return KeyFuzzer::run;
    // Reached for "menu", but also for any name not tested above: a new target needs a branch here
    // as well as a place in replay_data's list.
    return MenuFuzzer::run;
}

} // namespace

class FuzzInputsTest : public QObject {
    Q_OBJECT

    // The fuzzers' environment silences the log; the test's end gives it back.
    std::optional<LogCapture> log;

private slots:
    // The capture has to begin before setUp silences the log, or there would be nothing to give
    // back.
    void initTestCase() {
        log.emplace();
        FuzzEnvironment::setUp();
    }
    void cleanupTestCase() { log.reset(); }

    void replay_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("file");
        for (const char* target : {"options", "escapes", "script", "menu", "keys"}) {
            for (const char* folder : {"corpus", "regressions"}) {
                const QDir dir(QStringLiteral(VELMORA_FUZZ_DIR "/%1/%2").arg(folder, target));
                // A folder that does not exist gives an empty list, and so no rows.
                for (const QString& name : dir.entryList(QDir::Files))
                    QTest::newRow(qPrintable(QString("%1/%2/%3").arg(folder, target, name)))
                        << QString(target) << dir.filePath(name);
            }
        }
    }
    void replay() {
        QFETCH(QString, target);
        QFETCH(QString, file);
        QFile input(file);
        QVERIFY(input.open(QIODevice::ReadOnly));
        const QByteArray bytes = input.readAll();
        driverFor(target)(reinterpret_cast<const uint8_t*>(bytes.constData()),
                          size_t(bytes.size()));
    }
};

QTEST_MAIN(FuzzInputsTest)
#include "tst_fuzz_inputs.moc"
