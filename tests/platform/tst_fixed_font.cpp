// The face the screen gets when the configured font file cannot be used.
#include "platform/DiskFont.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QTemporaryDir>
#include <QTest>

// Each test registers a file under a made-up family name, then asks for that name and measures the
// face it gets. Equal advances for narrow and wide letters show that text will line up in cells.
class FixedFontTest : public QObject {
    Q_OBJECT

private slots:
    // When this check fails, QTest runs none of the test functions.
    void initTestCase() {
        // The fault shows only among many faces, with monospace ones that are not fixed-pitch.
        QVERIFY2(QFontDatabase::families().size() > 10,
                 "too few font families installed: run scripts/setup");
    }

    void unusableFileGivesAFixedPitchFace_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<int>("pointSize");
        // A null array means that no file is written at all.
        QTest::newRow("missing") << "missing.ttf" << QByteArray() << 16;
        QTest::newRow("not a font") << "text.ttf" << QByteArray("just some text\n") << 16;
        QTest::newRow("missing, small") << "missing.ttf" << QByteArray() << 9;
        QTest::newRow("missing, large") << "missing.ttf" << QByteArray() << 28;
        // Size 0 leaves the choice to the font code, so the test skips the size comparison for
        // this row.
        QTest::newRow("missing, default size") << "missing.ttf" << QByteArray() << 0;
    }
    void unusableFileGivesAFixedPitchFace() {
        QFETCH(QString, file);
        QFETCH(QByteArray, contents);
        QFETCH(int, pointSize);
        QTemporaryDir dir;
        const QString name = dir.filePath(file);
        if (!contents.isNull()) {
            // The inner scope closes the file, which flushes its contents to disk before
            // registerFile() reads it.
            QFile out(name);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(contents);
        }
        QVERIFY(!DiskFont::registerFile("Velmora Absent Face", name));
        const QFont font = DiskFont::font("Velmora Absent Face", pointSize);
        // QFontInfo describes the face actually matched, whereas QFont would only repeat the
        // request.
        const QFontInfo info(font);
        QVERIFY2(info.fixedPitch(), qPrintable(info.family()));
        if (pointSize > 0)
            QCOMPARE(info.pointSize(), pointSize);
        const QFontMetrics metrics(font);
        const int advance = metrics.horizontalAdvance('M');
        // Rules out a face with zero advances, which would pass the two comparisons below.
        QVERIFY(advance > 0);
        QCOMPARE(metrics.horizontalAdvance('i'), advance);
        QCOMPARE(metrics.horizontalAdvance('W'), advance);
    }

    // A file that loads but holds a proportional face: the cells still need a grid.
    void proportionalFileGivesAFixedPitchFace() {
        const QString proportional = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        if (!QFile::exists(proportional))
            QSKIP("fonts-dejavu-core is not installed");
        // Loading succeeds here, unlike in the rows above, so the fixed-pitch rule has to hold on
        // this path as well.
        QVERIFY(DiskFont::registerFile("Velmora Proportional Face", proportional));
        const QFont font = DiskFont::font("Velmora Proportional Face", 14);
        QVERIFY(QFontInfo(font).fixedPitch());
        const QFontMetrics metrics(font);
        QCOMPARE(metrics.horizontalAdvance('i'), metrics.horizontalAdvance('W'));
    }
};

QTEST_MAIN(FixedFontTest)
#include "tst_fixed_font.moc"
