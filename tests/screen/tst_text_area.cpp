// The view: what only pixels can show. Text, colours, the scrollback and the
// cursor as they reach the widget, painted from the terminal model.
#include "ScreenProbe.h"

#include <QTest>

namespace {

const QRgb background = qRgb(0, 0, 0);
const QRgb foreground = qRgb(0x80, 0x80, 0x80);

// The pixels of cells [first, last] of a row, relative to the content area.
QImage cells(const ScreenProbe& screen, const QImage& picture, int row, int first, int last) {
    const QSize cell = screen.cellSize();
    const QPoint origin = screen.contentsRect().topLeft();
    return picture.copy(origin.x() + first * cell.width(), origin.y() + row * cell.height(),
                        (last - first + 1) * cell.width(), cell.height());
}

bool only(const QImage& image, QRgb color) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xffffff) != (color & 0xffffff))
                return false;
    return true;
}

bool contains(const QImage& image, QRgb color) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xffffff) == (color & 0xffffff))
                return true;
    return false;
}

} // namespace

class TextAreaTest : public QObject {
    Q_OBJECT

private slots:
    void init() { useDefaultOptions(); }

    // Text written in pieces (the shell redrawing after an edit) looks like
    // the same text written at once: every character sits on its own cell.
    void textWrittenInPiecesLinesUp_data() {
        QTest::addColumn<QByteArray>("pieces");
        QTest::addColumn<QByteArray>("whole");
        QTest::newRow("overwritten character")
            << QByteArray("ahello world\r\x1b[1Cx") << QByteArray("axello world");
        QTest::newRow("coloured columns")
            << QByteArray("drwx root 4096\r\x1b[34mdrwx\x1b[m\x1b[1C\x1b[32mroot\x1b[m")
            << QByteArray("\x1b[34mdrwx\x1b[m \x1b[32mroot\x1b[m 4096");
        QTest::newRow("one character at a time")
            << QByteArray("W\x1b[1;2HiW\x1b[1;4Hi") << QByteArray("WiWi");
    }
    void textWrittenInPiecesLinesUp() {
        QFETCH(QByteArray, pieces);
        QFETCH(QByteArray, whole);
        ScreenProbe a(20, 2);
        ScreenProbe b(20, 2);
        a.feed(pieces + "\x1b[2;1H");
        b.feed(whole + "\x1b[2;1H");
        QCOMPARE(a.row(0), b.row(0));
        QCOMPARE(cells(a, a.picture(), 0, 0, 19), cells(b, b.picture(), 0, 0, 19));
    }

    // Colours reach the widget as they were given, 32 bits.
    void coloursAreExact_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QRgb>("fill");
        QTest::newRow("true-colour background")
            << QByteArray("\x1b[48;2;18;52;86m  ") << qRgb(18, 52, 86);
        QTest::newRow("256-colour background")
            << QByteArray("\x1b[48;5;67m  ") << qRgb(0x5f, 0x87, 0xaf);
        QTest::newRow("reverse video of the defaults") << QByteArray("\x1b[7m  ") << foreground;
        QTest::newRow("reverse ended by 27") << QByteArray("\x1b[7m\x1b[27m  ") << background;
    }
    void coloursAreExact() {
        QFETCH(QByteArray, bytes);
        QFETCH(QRgb, fill);
        ScreenProbe screen(10, 2);
        screen.feed(bytes + "\x1b[2;1H");
        QVERIFY(only(cells(screen, screen.picture(), 0, 0, 1), fill));
    }

    void defaultTextColourIsExact() {
        ScreenProbe screen(10, 2);
        screen.feed("MMMM\x1b[2;1H");
        const QImage text = cells(screen, screen.picture(), 0, 0, 3);
        QVERIFY(contains(text, foreground));
        // The 16-bit picture of old turned #808080 into #848284.
        QVERIFY(!contains(text, qRgb(0x84, 0x82, 0x84)));
    }

    // A line made on a narrow screen, shown on a wider one, is blank beyond
    // its end; text a clear removed does not come back with a resize.
    void narrowLineShownWide() {
        ScreenProbe screen(10, 3);
        screen.feed("\x1b[44mblue line\r\n\x1b[m");
        for (int i = 0; i < 5; ++i)
            screen.feed("\r\n");
        screen.resizeToCells(30, 3);
        screen.scrollDelta(-screen.terminal().historySize());
        const QImage picture = screen.picture();
        QVERIFY(contains(cells(screen, picture, 0, 0, 8), qRgb(0, 0, 0xff)));
        // The last column holds the bar that shows the view is scrolled back.
        QVERIFY(only(cells(screen, picture, 0, 10, 28), background));
    }

    void clearedTextStaysClearedAfterResize() {
        ScreenProbe screen(20, 3);
        screen.feed("gone for good\x1b[2J\x1b[H");
        screen.resizeToCells(10, 3);
        screen.resizeToCells(30, 5);
        QVERIFY(only(cells(screen, screen.picture(), 0, 1, 29), background));
    }

    // A character of a fallback font (a CJK character the face may lack)
    // stays inside its two cells.
    void wideFallbackGlyphStaysInItsCells() {
        ScreenProbe screen(10, 2);
        screen.feed("\xe4\xb8\xad\xe6\x96\x87\x1b[2;1H");
        const QImage picture = screen.picture();
        QVERIFY(!only(cells(screen, picture, 0, 0, 3), background));
        QVERIFY(only(cells(screen, picture, 0, 4, 9), background));
    }

    void cursorIsDrawnUnlessHidden() {
        ScreenProbe screen(10, 2);
        screen.feed("\x1b[2;5H");
        QVERIFY(!only(cells(screen, screen.picture(), 1, 4, 4), background));
        screen.feed("\x1b[?25l");
        QVERIFY(only(cells(screen, screen.picture(), 1, 4, 4), background));
    }

    // The margins beside and below the cells are the background colour.
    void marginsArePainted() {
        ScreenProbe screen(10, 2);
        screen.resize(screen.sizeForCells(10, 2) + QSize(5, 7));
        screen.doResize();
        screen.feed("\x1b[7mxxxxxxxxxx\r\nxxxxxxxxxx");
        const QImage picture = screen.picture();
        const QRect contents = screen.contentsRect();
        const QSize grid(10 * screen.cellSize().width(), 2 * screen.cellSize().height());
        QVERIFY(only(picture.copy(contents.left() + grid.width(), contents.top(), 5, grid.height()),
                     background));
        QVERIFY(
            only(picture.copy(contents.left(), contents.top() + grid.height(), contents.width(), 7),
                 background));
    }
};

QTEST_MAIN(TextAreaTest)
#include "tst_text_area.moc"
