// Line images drawn on demand give the pixels of drawing at once, and the
// glyph path gives the pixels of drawText.
#include "ScreenProbe.h"
#include "platform/DiskFont.h"
#include "screen/LineImage.h"
#include "screen/RunPainter.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QTest>

#include <memory>
#include <vector>

namespace {

// The path is relative to the test program's directory, so the working directory doesn't matter.
// applicationDirPath() needs the application object to exist, so call this from a test and not
// from a static initializer.
QString shippedFont() {
    return QCoreApplication::applicationDirPath() + "/../share/lucon.ttf";
}

// Members are initialized in the order they are declared: metrics is made from font, and runs from
// both. Keep font, metrics and runs in this order.
struct Painter {
    explicit Painter(int pointSize)
        : font(DiskFont::font("Lucida Console", pointSize)), metrics(font),
          runs(font, metrics.ascent()) {}
    QFont font;
    QFontMetrics metrics;
    RunPainter runs;
    int cellWidth() const { return metrics.maxWidth() + 1; }
};

// One step of drawing into a line: a run, or a fill of the whole line when
// text is null.
struct Step {
    int column;
    // Null and empty differ here: QString() asks for a fill, while "" would be added as a run
    // without width.
    QString text;
    // Doubles as the fill colour when text is null; background is not read then.
    QColor pen;
    QColor background;
};

} // namespace

// Lets a vector of steps travel through QVariant, which addColumn and QFETCH need. The macro
// specializes a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(std::vector<Step>)

class LineImageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<Painter> painter;

private slots:
    // The font must be registered before Painter asks for it by name, which is why painter is a
    // pointer filled here and not a plain member. If the registration fails, Qt Test runs none of
    // the tests, so they need not check painter for null.
    void initTestCase() {
        QVERIFY(DiskFont::registerFile("Lucida Console", shippedFont()));
        painter = std::make_unique<Painter>(16);
    }

    // Guards the comparisons below: with a font that isn't drawn through glyph runs they could
    // pass without testing the glyph path.
    void glyphPathIsUsedForTheShippedFont() { QVERIFY(painter->runs.usesGlyphRuns()); }

    // Every character of the scripts the glyph path takes, in runs, at several
    // sizes (runs with characters it leaves to drawText are drawn by drawText).
    void glyphPathMatchesDrawText_data() {
        QTest::addColumn<int>("pointSize");
        for (int size : {6, 11, 16, 23})
            QTest::addRow("%d pt", size) << size;
    }
    void glyphPathMatchesDrawText() {
        QFETCH(int, pointSize);
        Painter p(pointSize);
        QVERIFY(p.runs.usesGlyphRuns());
        QString all;
        // The loop stops at 0x10000 because each character has to fit one QChar. Surrogates are
        // left out since half a pair is no character, and combining marks of the Inherited script
        // are not among the four scripts taken.
        for (char32_t c = 0x20; c < 0x10000; ++c) {
            const QChar::Script script = QChar::script(c);
            if (!QChar::isSurrogate(c) &&
                (script == QChar::Script_Common || script == QChar::Script_Latin ||
                 script == QChar::Script_Greek || script == QChar::Script_Cyrillic))
                all += QChar(char16_t(c));
        }
        const int runLength = 48;
        const QSize size(runLength * p.cellWidth(), p.metrics.height());
        int mismatches = 0;
        // Runs overlap by half, so every pair of neighbours is drawn together.
        for (qsizetype start = 0; start < all.size(); start += runLength / 2) {
            // mid() stops at the end of the text, so the last runs may be shorter than 48. The
            // cells are sized from the run itself, while the images keep their full width, so ink
            // drawn too far to the right shows up as a difference too.
            const QStringView run = QStringView(all).mid(start, runLength);
            QImage viaText(size, LineImage::format);
            QImage viaRuns(size, LineImage::format);
            // A new QImage holds undefined pixels. Without the same fill in both, the comparison
            // would also see leftovers outside the cells.
            viaText.fill(Qt::black);
            viaRuns.fill(Qt::black);
            const QRect cells(0, 0, int(run.size()) * p.cellWidth(), size.height());
            {
                // The inner scope ends the painter before the images are compared.
                QPainter imagePainter(&viaText);
                p.runs.drawRunAsText(imagePainter, cells, run, QColor(220, 200, 0), Qt::darkBlue);
            }
            {
                QPainter imagePainter(&viaRuns);
                p.runs.drawRun(imagePainter, cells, run, QColor(220, 200, 0), Qt::darkBlue);
            }
            // The count goes up for each run that differs, but a warning is printed for the first
            // four alone, so a broken font doesn't flood the output.
            if (viaText != viaRuns && ++mismatches < 5)
                qWarning("run from U+%04x differs", unsigned(run[0].unicode()));
        }
        QCOMPARE(mismatches, 0);
    }

    void recordedDrawingMatchesDrawingAtOnce_data() {
        QTest::addColumn<std::vector<Step>>("steps");
        // Index of the step after which the image is compared in addition to the comparison at the
        // end; -1 matches no step.
        QTest::addColumn<int>("showAfter");
        const QColor grey(0x80, 0x80, 0x80), red(Qt::red), black(Qt::black), blue(0, 0, 96);
        QTest::newRow("one run") << std::vector<Step>{{2, "hello", grey, black}} << -1;
        QTest::newRow("overlapping runs, ink over ink")
            << std::vector<Step>{{0, "jjjjjjjj", grey, black},
                                 {3, "W", red, blue},
                                 {4, "gy", grey, black}}
            << -1;
        // The fill covers "abc" completely, so the outcome depends on the recording keeping runs
        // and fills in their order.
        QTest::newRow("a fill between runs") << std::vector<Step>{{0, "abc", grey, black},
                                                                  {0, QString(), blue, blue},
                                                                  {1, "d", red, black}}
                                             << -1;
        // Ten characters cover the ten cells of the line, so nothing of the first run may remain
        // visible.
        QTest::newRow("a run over the whole line")
            << std::vector<Step>{{1, "abc", red, black}, {0, "0123456789", grey, blue}} << -1;
        QTest::newRow("shown in between")
            << std::vector<Step>{{0, "abc", grey, black}, {2, "xyz", red, blue}} << 1;
        QTest::newRow("invalid colours") << std::vector<Step>{{0, "abc", QColor(), QColor()},
                                                              {0, QString(), QColor(), QColor()},
                                                              {5, "de", QColor(), QColor()}}
                                         << -1;
        QTest::newRow("text the glyph path leaves to drawText")
            << std::vector<Step>{{0, QString::fromUtf8("e\xcc\x81 \xd7\xa9\xd7\x9c"), grey, black},
                                 {4, QString::fromUtf8("\xe6\xbc\xa2\xf0\x9f\x98\x80"), red, black}}
            << -1;
        // Runs of one-byte and two-byte text of odd lengths, one after the other.
        QTest::newRow("Latin-1 and wider text mixed")
            << std::vector<Step>{{0, QString::fromUtf8("\xc3\xa9"), grey, black},
                                 {1, QString::fromUtf8("\xd0\x96x\xc3\xbf"), red, blue},
                                 {4, "abc", grey, black},
                                 {7, QString::fromUtf8("\xe2\x94\x80"), red, black}}
            << -1;
        // Progress bars that overwrite each other from column 0. For i = 95 the text is
        // "[###.......] 31%": 95 / 30 = 3 marks, 7 dots and 95 / 3 = 31. Each text has 15 or 16
        // characters and so covers the whole ten-cell line, and the 300 steps put the limit on
        // recorded runs to the test.
        std::vector<Step> progress;
        for (int i = 0; i < 300; ++i)
            progress.push_back({0,
                                QString("[%1%2] %3%")
                                    .arg(QString(i / 30, '#'), QString(10 - i / 30, '.'))
                                    .arg(i / 3),
                                grey, black});
        QTest::newRow("rewritten in place many times") << progress << -1;
    }
    // Applies each step twice: to a LineImage, which records it, and directly to a plain image
    // with drawRunAsText. Both start from the same erase colour, so cells that no step touches
    // have to agree as well.
    void recordedDrawingMatchesDrawingAtOnce() {
        QFETCH(std::vector<Step>, steps);
        QFETCH(int, showAfter);
        const QSize size(10 * painter->cellWidth(), painter->metrics.height());
        const QColor erase(0x40, 0, 0);
        LineImage line(size, erase);
        QImage atOnce(size, LineImage::format);
        atOnce.fill(erase);
        for (int i = 0; i < int(steps.size()); ++i) {
            const Step& step = steps[size_t(i)];
            // The width counts UTF-16 units and not visible characters, so a surrogate pair takes
            // two cells and a combining mark one. Both drawings get the same rectangle.
            const QRect cells(step.column * painter->cellWidth(), 0,
                              int(step.text.size()) * painter->cellWidth(), size.height());
            if (step.text.isNull()) {
                line.fill(step.pen);
                atOnce.fill(step.pen);
            } else {
                line.addRun(cells, step.text, step.pen, step.background, painter->runs);
                QPainter imagePainter(&atOnce);
                painter->runs.drawRunAsText(imagePainter, cells, step.text, step.pen,
                                            step.background);
            }
            // Asking for the image has an effect: it draws what was recorded and empties the
            // record, as nothingIsDrawnUntilNeeded shows.
            if (i == showAfter)
                QCOMPARE(line.image(painter->runs), atOnce);
            // Checked after each step, since a record that outgrew its limit for a while would go
            // unnoticed at the end.
            QVERIFY(line.recordedRuns() <= LineImage::maxRecordedRuns);
        }
        QCOMPARE(line.image(painter->runs), atOnce);
    }

    // What the paint event composes is what QImage's own conversion gives.
    void conversionTo32Bits() {
        // 256 x 256 pixels hold each 16-bit value exactly once: row 2, column 3 gets 2 * 256 + 3 =
        // 515. The conversion is thus compared for all possible pixels.
        QImage every(256, 256, LineImage::format);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                reinterpret_cast<quint16*>(every.scanLine(y))[x] = quint16(y * 256 + x);
        // Deliberately too small: convertTo32 has to replace the target by one of the right size.
        QImage converted(10, 10, QImage::Format_RGB32);
        LineImage::convertTo32(every, 256, converted);
        QCOMPARE(converted, every.convertToFormat(QImage::Format_RGB32));
        // The second argument limits the width. The target is now 256 wide already, and just the
        // left 100 columns are compared, so the test leaves open what the others hold.
        LineImage::convertTo32(every, 100, converted);
        QCOMPARE(converted.copy(0, 0, 100, 256),
                 every.copy(0, 0, 100, 256).convertToFormat(QImage::Format_RGB32));
    }

    void nothingIsDrawnUntilNeeded() {
        LineImage line(QSize(100, 20), Qt::black);
        line.addRun(QRect(0, 0, 30, 20), u"abc", Qt::white, Qt::black, painter->runs);
        QVERIFY(!line.wasDrawn());
        // The pixels alone would take 100 * 20 * 2 = 4000 bytes, so a figure below 1000 shows that
        // no image has been allocated yet.
        QCOMPARE(line.memoryUsed() < 1000, true);
        // Called for its effect; the result is not needed. Afterwards the run is in the pixels and
        // no longer in the record.
        line.image(painter->runs);
        QVERIFY(line.wasDrawn());
        QCOMPARE(line.recordedRuns(), size_t(0));
    }
};

// Fonts and painting need a GUI application object, which this macro creates before the tests run.
QTEST_MAIN(LineImageTest)
#include "tst_line_image.moc"
