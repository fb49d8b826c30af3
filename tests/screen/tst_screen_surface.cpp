// The screen log, the live screen, the view, resizing and what the widget paints.
#include "ScreenProbe.h"

#include <QFontInfo>
#include <QPixmap>
#include <QTest>

#include <sys/ioctl.h>

#include <climits>
#include <memory>

namespace {

// A bare line feed also returns the cursor to the first column in these tests, so text fed after
// it starts at column 0.
QByteArray lineFeeds(int n) {
    return QByteArray(n, '\n');
}

// The stored lines cover the live screen and the view, the cursor is on the
// live screen and the view never lies below it.
void checkInvariants(ScreenProbe& s) {
    // Line numbers are absolute: they count on as lines leave the log, and firstLineNo is the
    // oldest one still stored. A QVERIFY that fails here leaves only this helper; the calling test
    // is marked as failed but runs on.
    const int newest = s.firstLineNo + s.lineCount() - 1;
    const int bottom = s.screenOrigin.y + s.screenSize.height - 1;
    QVERIFY(s.firstLineNo <= s.screenOrigin.y);
    QVERIFY(bottom <= newest);
    QVERIFY(s.screenOrigin.y <= s.cursor.y && s.cursor.y <= bottom);
    QVERIFY(s.firstLineNo <= s.viewOrigin.y && s.viewOrigin.y <= s.screenOrigin.y);
}

// The alpha byte is forced on both sides, so only red, green and blue are compared. The area has
// to lie inside the image. An empty area has no such pixel.
bool hasPixel(const QImage& image, const QRect& area, QRgb color) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((image.pixel(x, y) | 0xff000000) == (color | 0xff000000))
                return true;
    return false;
}

// True for an empty area, so a caller has to pass one with a size for the check to mean something.
bool allPixels(const QImage& image, const QRect& area, QRgb color) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((image.pixel(x, y) | 0xff000000) != (color | 0xff000000))
                return false;
    return true;
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;
    // Returning false passes the event on, so the watched widget still paints as usual.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

class ScreenSurfaceTest : public QObject {
    Q_OBJECT

private slots:
    // QTest calls this before each test and each data row. Options are shared by the whole
    // process, so a test that stops halfway can't leave its values to the next one.
    void init() { useDefaultOptions(); }

    void geometry_data() {
        QTest::addColumn<QSize>("cells");
        QTest::addColumn<QSize>("extraPixels");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("exact") << QSize(5, 4) << QSize(0, 0) << QSize(5, 4);
        // Pixels that don't make up a whole cell are left over as a margin and add no column or
        // row.
        QTest::newRow("margins are not cells") << QSize(5, 4) << QSize(9, 6) << QSize(5, 4);
        // The screen never has less than one column and one row, even when the widget has no
        // pixels.
        QTest::newRow("too small for one cell") << QSize(0, 0) << QSize(3, 2) << QSize(1, 1);
        QTest::newRow("no size at all") << QSize(0, 0) << QSize(0, 0) << QSize(1, 1);
    }
    void geometry() {
        QFETCH(QSize, cells);
        QFETCH(QSize, extraPixels);
        QFETCH(QSize, expected);
        ScreenProbe s(1, 1);
        const QSize pixels = s.pixelSizeFor(cells.width(), cells.height()) + extraPixels;
        s.resizeTo(pixels);
        QCOMPARE(QSize(s.screenSize.width, s.screenSize.height), expected);
        winsize ws{};
        s.getSize(&ws);
        QCOMPARE(QSize(ws.ws_col, ws.ws_row), expected);
        // The pixel fields report the whole widget, margins included, and not cells times cell
        // size.
        QCOMPARE(QSize(ws.ws_xpixel, ws.ws_ypixel), pixels);
        checkInvariants(s);
    }

    void logTrimming_data() {
        QTest::addColumn<unsigned long>("limit");
        QTest::addColumn<int>("feeds");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("first");
        // n line feeds make n + 1 lines, so the stored count plus the first number is always feeds
        // + 1 in these rows.
        QTest::newRow("limit 100 holds 99") << 100ul << 98 << 99 << 0;
        // Reaching the limit drops half of it plus one: 100 / 2 + 1 = 51 lines go and 49 stay.
        // Trimming in bulk leaves room for many lines before the next time.
        QTest::newRow("the 100th drops 51") << 100ul << 99 << 49 << 51;
        QTest::newRow("and grows again") << 100ul << 100 << 50 << 51;
        // Raised to twice the 4 rows plus 4, so the live screen stays stored.
        QTest::newRow("too small for the screen") << 5ul << 100 << 10 << 91;
        QTest::newRow("zero") << 0ul << 100 << 10 << 91;
    }
    void logTrimming() {
        QFETCH(unsigned long, limit);
        QFETCH(int, feeds);
        QFETCH(int, stored);
        QFETCH(int, first);
        setOption("max-screen-log-size", limit);
        ScreenProbe s(5, 4);
        // The probe takes the limit when it is built, so the option can be put back before
        // anything is fed.
        setOption("max-screen-log-size", 666ul);
        // The line feed after the x is the last of the count. It leaves the cursor on the bottom
        // row and the x on the row above, wherever the log was trimmed.
        s.feed(lineFeeds(feeds - 1) + "x\n");
        QCOMPARE(s.lineCount(), stored);
        QCOMPARE(s.firstLineNo, first);
        checkInvariants(s);
        QCOMPARE(s.screenMap(), "...../...../#..../.....");
    }

    void scrolling_data() {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("view");
        // 20 line feeds on 4 rows: lines 0..20, the live screen from 17.
        QTest::newRow("back 3 lines") << -3 << 0 << 14;
        QTest::newRow("stops at the oldest line") << -100 << 0 << 0;
        QTest::newRow("INT_MIN") << INT_MIN << 0 << 0;
        QTest::newRow("stops at the live screen") << 5 << 0 << 17;
        // Adding this to 17 would overflow an int, so the distance has to be bounded before or
        // while it is added.
        QTest::newRow("INT_MAX") << INT_MAX << 0 << 17;
        // A page is the rows minus one, here 3 lines: 17 - 3 = 14.
        QTest::newRow("a page keeps one line in view") << 0 << -1 << 14;
        QTest::newRow("two pages") << 0 << -2 << 11;
        // Ten lines back is 7, then two pages of 3 lines lead to 13.
        QTest::newRow("and forward again") << -10 << 2 << 13;
        // The number of pages times the lines in a page leaves the int range as well, and the view
        // still has to stop at the oldest line.
        QTest::newRow("INT_MIN pages") << 0 << INT_MIN << 0;
        QTest::newRow("INT_MAX pages") << -10 << INT_MAX << 17;
    }
    void scrolling() {
        QFETCH(int, lines);
        QFETCH(int, pages);
        QFETCH(int, view);
        ScreenProbe s(5, 4);
        s.feed(lineFeeds(20));
        s.scrollDelta(lines);
        s.scrollDeltaPages(pages);
        QCOMPARE(s.viewOrigin.y, view);
        checkInvariants(s);
    }

    void pageOfTwentyRows() {
        ScreenProbe s(5, 20);
        s.feed(lineFeeds(60));
        s.scrollDeltaPages(-1);
        QCOMPARE(s.viewOrigin.y, s.screenOrigin.y - 19);
    }

    void onlyMovingScrollsRepaint() {
        ScreenProbe s(5, 4);
        s.feed(lineFeeds(20));
        // Handles the repaint that the line feeds asked for, so that the flag tells only about the
        // scrolls below.
        QCoreApplication::processEvents();
        QVERIFY(!s.repaintRequested);
        // The view is already on the live screen, so this moves nothing and must not cost a
        // repaint.
        s.scrollDelta(1);
        QVERIFY(!s.repaintRequested);
        s.scrollDelta(-1);
        QVERIFY(s.repaintRequested);
        QCoreApplication::processEvents();
        s.scrollHome();
        // The second call moves nothing, but it must not withdraw the repaint that the first one
        // asked for.
        s.scrollHome();
        QVERIFY(s.repaintRequested);
        QCOMPARE(s.viewOrigin.y, s.screenOrigin.y);
    }

    void lineFeedsWhileScrolledBack() {
        ScreenProbe s(5, 4);
        s.feed(lineFeeds(20));
        s.scrollDelta(-5);
        s.feed(lineFeeds(3));
        // Every line feed takes the view down one line. While the live screen scrolls too, the
        // distance stays 5: 17 and 12 become 20 and 15.
        QCOMPARE(s.viewOrigin.y, 15);
        QCOMPARE(s.screenOrigin.y, 20);
        // Not at the bottom row, the cursor moves and the screen stays: the
        // view catches up and then stays with the live screen.
        s.feed("\x1b[H" + lineFeeds(3));
        QCOMPARE(s.screenOrigin.y, 20);
        QCOMPARE(s.viewOrigin.y, 18);
        s.feed("\x1b[H" + lineFeeds(3));
        // Three more steps from 18 would be 21, below the live screen, so the view stops at 20.
        QCOMPARE(s.viewOrigin.y, 20);
        s.feed(lineFeeds(4));
        QCOMPARE(s.viewOrigin.y, s.screenOrigin.y);
    }

    void resize_data() {
        QTest::addColumn<QSize>("before");
        QTest::addColumn<unsigned long>("limit");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("scroll");
        QTest::addColumn<QSize>("after");
        QTest::addColumn<int>("screen");
        QTest::addColumn<int>("view");
        // Holds the number after the newest line, first line plus count, and not how many lines
        // are stored.
        QTest::addColumn<int>("stored");
        QTest::newRow("cursor far down becomes the bottom row")
            << QSize(5, 10) << 666ul << lineFeeds(30) << 0 << QSize(5, 4) << 27 << 27 << 31;
        QTest::newRow("taller than the lines up to the cursor")
            << QSize(5, 4) << 666ul << lineFeeds(1) << 0 << QSize(5, 10) << 0 << 0 << 10;
        QTest::newRow("scrolled back keeps the view")
            << QSize(5, 4) << 666ul << lineFeeds(20) << -10 << QSize(5, 6) << 15 << 7 << 21;
        QTest::newRow("scrolled back and taller: the view is bounded")
            << QSize(5, 4) << 666ul << lineFeeds(20) << -2 << QSize(5, 22) << 0 << 0 << 22;
        QTest::newRow("taller than the stored lines above the cursor")
            << QSize(5, 4) << 12ul << lineFeeds(20) << -100 << QSize(5, 30) << 14 << 14 << 44;
    }
    void resize() {
        QFETCH(QSize, before);
        QFETCH(unsigned long, limit);
        QFETCH(QByteArray, bytes);
        QFETCH(int, scroll);
        QFETCH(QSize, after);
        QFETCH(int, screen);
        QFETCH(int, view);
        QFETCH(int, stored);
        setOption("max-screen-log-size", limit);
        ScreenProbe s(before.width(), before.height());
        setOption("max-screen-log-size", 666ul);
        s.feed(bytes + "x");
        // Taken before the resize, to show that the cursor keeps its absolute line and column
        // whatever happens to the screen around it.
        const ScreenProbe::ConPoint cursor = s.cursor;
        s.scrollDelta(scroll);
        s.resizeTo(s.pixelSizeFor(after.width(), after.height()));
        QCOMPARE(s.screenOrigin.y, screen);
        QCOMPARE(s.viewOrigin.y, view);
        QCOMPARE(s.firstLineNo + s.lineCount(), stored);
        QCOMPARE(QPoint(s.cursor.x, s.cursor.y), QPoint(cursor.x, cursor.y));
        checkInvariants(s);
        QVERIFY(!s.grab().isNull());
    }

    // Older line images keep their width: after a wider resize the rest of
    // their row is painted in the erase colour; after a narrower one the
    // cursor may stand beyond the last column until the next character wraps.
    void resizeKeepsOlderLines() {
        ScreenProbe s(5, 2);
        s.feed("abc");
        s.resizeTo(s.pixelSizeFor(8, 2));
        QCOMPARE(s.row(0), "###.....");
        const QImage shown = s.grab().toImage();
        const QSize cell = s.cellSize;
        // The stored image is 5 cells wide, so columns 5 to 7 have nothing to copy and need
        // filling.
        QVERIFY(allPixels(shown, QRect(5 * cell.width(), 0, 3 * cell.width(), cell.height()),
                          ScreenProbe::eraseColor.rgb()));
        s.feed("defgh");
        // The line is full, and the cursor waits one past the last column. The wrap comes only
        // with the next character.
        QCOMPARE(s.cursor.x, 8);
        s.resizeTo(s.pixelSizeFor(4, 2));
        QCOMPARE(s.cursor.x, 8);
        s.feed("i");
        QCOMPARE(QPoint(s.cursor.x, s.cursor.y), QPoint(1, 1));
        QCOMPARE(s.row(1), "#...");
    }

    void marginsArePaintedInTheEraseColour() {
        ScreenProbe s(5, 4);
        const QSize cells = s.pixelSizeFor(5, 4);
        s.resizeTo(cells + QSize(9, 6));
        // Inverse text in every cell gives the whole grid a background other than the erase
        // colour, so that colour can show up only in the margins.
        s.feed("\x1b[7mabcde\nabcde\nabcde\nabcde");
        const QImage shown = s.grab().toImage();
        const QRgb erase = ScreenProbe::eraseColor.rgb();
        QVERIFY(allPixels(shown, QRect(0, cells.height(), shown.width(), 6), erase));
        QVERIFY(allPixels(shown, QRect(cells.width(), 0, 9, shown.height()), erase));
        QVERIFY(!hasPixel(shown, QRect(QPoint(0, 0), cells), erase));
    }

    void suggestedCharacter() {
        ScreenProbe s(5, 2);
        // Prints a green full block, U+2588 in UTF-8, and steps back so that the cursor stands on
        // it. The block makes the cell's text colour easy to find.
        s.feed("\x1b[32m\xe2\x96\x88\b");
        const QRect cell(QPoint(0, 0), s.cellSize);
        const QRgb green = qRgb(0, 255, 0);
        const QRgb suggestion = qRgb(0, 255, 255);
        QVERIFY(hasPixel(s.grab().toImage(), cell, green));

        s.showSuggestedChar(QChar(0x2588));
        QImage shown = s.grab().toImage();
        QVERIFY(hasPixel(shown, cell, suggestion));
        QVERIFY(hasPixel(shown, cell, ScreenProbe::markerBackground.rgb()));
        // The suggestion takes the place of the character below it and is not drawn over it.
        QVERIFY(!hasPixel(shown, cell, green));
        // The cursor glyph lies over the suggestion: without a cursor
        // character the cell differs, and nothing else does.
        setOption("cursor-char", std::string());
        // The cursor character is read when the probe is built, so it can be set back right after.
        // The first probe keeps its own.
        ScreenProbe withoutCursor(5, 2);
        setOption("cursor-char", std::string("_"));
        withoutCursor.feed("\x1b[32m\xe2\x96\x88\b");
        withoutCursor.showSuggestedChar(QChar(0x2588));
        const QImage plain = withoutCursor.grab().toImage();
        QVERIFY(shown.copy(cell) != plain.copy(cell));
        QCOMPARE(shown.copy(cell.width(), 0, shown.width() - cell.width(), shown.height()),
                 plain.copy(cell.width(), 0, shown.width() - cell.width(), shown.height()));

        // A null character ends the suggestion and the printed one shows again, since the stored
        // line was never changed.
        s.showSuggestedChar(QChar());
        shown = s.grab().toImage();
        QVERIFY(!hasPixel(shown, cell, suggestion));
        QVERIFY(hasPixel(shown, cell, green));
    }

    // Lines that leave the log before anyone sees them are never drawn.
    void linesAreDrawnWhenShown() {
        LogCapture log;
        ScreenProbe s(5, 4);
        // Seven characters on 5 columns wrap, so each pass makes two lines, the second in another
        // colour.
        for (int i = 0; i < 300; ++i)
            s.feed("abcde\x1b[31mfg\r\n");
        QCOMPARE(s.drawnLines(), 0);
        s.grab();
        QCOMPARE(s.drawnLines(), 4);
        s.scrollDelta(-2);
        s.grab();
        // Going back two lines brings two new ones into view. The other two were drawn by the
        // first grab and are reused: 4 + 2 = 6.
        QCOMPARE(s.drawnLines(), 6);
    }

    void repaintsAreCoalesced() {
        ScreenProbe s(5, 4);
        // No waiting time between frames, so a requested repaint comes as soon as events are
        // handled.
        s.frameIntervalMs = 0;
        PaintCounter counter;
        s.installEventFilter(&counter);
        s.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        // Lets the paints that come with showing the window pass before the count starts.
        QTest::qWait(1);
        counter.paints = 0;
        LogCapture log;

        s.feed(lineFeeds(100));
        for (int i = 0; i < 20; ++i)
            s.feed("ab\r\n\x1b[2J");
        QTRY_COMPARE(counter.paints, 1);
        // QTRY_COMPARE stops as soon as the count is 1. Handling events once more would reveal a
        // second paint that came late.
        QCoreApplication::processEvents();
        QCOMPARE(counter.paints, 1);

        // Within the frame interval a further repaint waits for the timer.
        s.frameIntervalMs = 60000;
        s.feed("x");
        QCoreApplication::processEvents();
        QCOMPARE(counter.paints, 1);
    }

    // Absolute line numbers are counted down once they pass a limit.
    void lineNumbersStayBounded() {
        setOption("max-screen-log-size", 20ul);
        ScreenProbe s(5, 4);
        setOption("max-screen-log-size", 666ul);
        s.lineNumberLimit = 50;
        for (int i = 0; i < 100; ++i)
            s.feed("a\nb\nc\n");
        // One feed holds three line feeds, which is the room allowed above the limit.
        QVERIFY(s.firstLineNo <= 50 + 3);
        QVERIFY(s.cursor.y < 100);
        checkInvariants(s);
        // First line, screen, view and cursor have to go down by the same amount. Otherwise the
        // cursor would leave the bottom row or the invariants would break.
        QCOMPARE(s.cursor.y, s.screenOrigin.y + 3);
        s.feed("x\n\x1b[32m\xe2\x96\x88");
        // The b and c of the last pass, the x and the green block: the stored lines are still
        // found under their lowered numbers.
        QCOMPARE(s.screenMap(), "#..../#..../#..../g....");
    }

    void missingFontFallsBackToMonospace() {
        setOption("font", std::string("No Such Font Family"));
        setOption("font-file-name", std::string("/nonexistent/font.ttf"));
        LogCapture log;
        ScreenProbe s(5, 4);
        // The font is chosen while the probe is built, so both options can be put back before the
        // checks.
        setOption("font", std::string("Lucida Console"));
        setOption("font-file-name", std::string("${MYPATH}/share/lucon.ttf"));
        QVERIFY(log.take().isEmpty());
        // QFontInfo tells about the font that was really found, while QFont would only repeat the
        // request.
        QVERIFY(QFontInfo(s.font).fixedPitch());
        QVERIFY(s.cellSize.width() > 1 && s.cellSize.height() > 1);
        s.feed("abc");
        QCOMPARE(s.row(0), "###..");
    }
};

// Unlike the appless form, this sets up the application object that widgets, fonts and pixmaps
// need.
QTEST_MAIN(ScreenSurfaceTest)
#include "tst_screen_surface.moc"
