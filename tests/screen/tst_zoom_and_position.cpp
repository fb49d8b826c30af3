// Zooming the face at run time, and the sign of how far the view is scrolled
// back: cells, the size the child is told, and pixels.
#include "ScreenProbe.h"

#include "screen/view/ScrollIndicator.h"

#include <QSignalSpy>
#include <QTest>

#include <sys/ioctl.h>

Q_DECLARE_METATYPE(QList<int>)

namespace {

const QRgb suggestion = qRgb(0, 0xff, 0xff);

// The cell of a screen built at that face size, as the program builds it at start.
QSize cellAt(int points) {
    Settings settings = defaultSettings();
    settings.view.faceSize = points;
    ScreenProbe fresh(10, 2, settings);
    return fresh.cellSize();
}

int countOf(const QImage& image, QRgb color) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xffffff) == (color & 0xffffff);
    return n;
}

} // namespace

class ZoomAndPositionTest : public QObject {
    Q_OBJECT

private slots:
    // The widget keeps its pixels; the face and with it the cells change, and
    // the screen (and the size the child is told) holds what now fits.
    void zoomChangesTheCellsNotTheWidget_data() {
        QTest::addColumn<QList<int>>("steps");
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("resizes");
        QTest::newRow("larger") << QList<int>{2} << 18 << 1;
        QTest::newRow("smaller, step by step") << QList<int>{-1, -1, -1} << 13 << 3;
        QTest::newRow("back to the configured size") << QList<int>{3, -1, 0} << 16 << 3;
        QTest::newRow("already there: nothing changes") << QList<int>{0} << 16 << 0;
        QTest::newRow("no smaller than 4 points") << QList<int>{-100, -1} << 4 << 1;
        QTest::newRow("no larger than 96 points") << QList<int>{1000, 1} << 96 << 1;
    }
    void zoomChangesTheCellsNotTheWidget() {
        QFETCH(QList<int>, steps);
        QFETCH(int, points);
        QFETCH(int, resizes);
        const QSize expectedCell = cellAt(points);
        ScreenProbe screen(40, 12);
        const QSize widget = screen.size();
        QSignalSpy resized(&screen, &TextArea::consoleResized);
        for (int step : steps)
            screen.zoom(step);
        QCOMPARE(screen.faceSize(), points);
        QCOMPARE(resized.count(), resizes);
        QCOMPARE(screen.size(), widget);
        QCOMPARE(screen.cellSize(), expectedCell);
        const QRect contents = screen.contentsRect();
        const int columns = std::max(1, contents.width() / expectedCell.width());
        const int rows = std::max(1, contents.height() / expectedCell.height());
        QCOMPARE(screen.terminal().columns(), columns);
        QCOMPARE(screen.terminal().rows(), rows);
        winsize size{};
        screen.terminalSession().getSize(&size);
        QCOMPARE(int(size.ws_col), columns);
        QCOMPARE(int(size.ws_row), rows);
        QCOMPARE(int(size.ws_xpixel), contents.width());
    }

    // Text drawn after a zoom uses the new cells: a row of reversed blanks
    // is as wide as the new columns make it.
    void textIsPaintedWithTheNewFace() {
        ScreenProbe screen(20, 4);
        screen.zoom(4);
        screen.feed("\x1b[7m     ");
        const QImage picture = screen.picture();
        const QSize cell = screen.cellSize();
        QCOMPARE(cell, cellAt(20));
        const QPoint origin = screen.contentsRect().topLeft();
        const QImage row = picture.copy(origin.x(), origin.y(), picture.width(), cell.height());
        QCOMPARE(countOf(row, qRgb(0x80, 0x80, 0x80)), 5 * cell.width() * cell.height());
    }

    // A zoom keeps how text is painted: bold in one of the colours 0-7 in its
    // bright form (bold-is-bright), an underline in the colour a program set.
    void zoomKeepsThePainting_data() {
        QTest::addColumn<int>("steps");
        QTest::newRow("no zoom") << 0;
        QTest::newRow("larger") << 3;
        QTest::newRow("smaller") << -2;
    }
    void zoomKeepsThePainting() {
        QFETCH(int, steps);
        Settings settings = defaultSettings();
        settings.view.boldIsBright = true;
        ScreenProbe screen(20, 4, settings);
        screen.zoom(steps);
        screen.feed("\x1b[1;31mMMMM\x1b[m \x1b[4;58;2;0;255;0m    \x1b[m\x1b[2;1H");
        const QImage picture = screen.picture();
        const QSize cell = screen.cellSize();
        const QPoint origin = screen.contentsRect().topLeft();
        const QImage bold = picture.copy(origin.x(), origin.y(), 4 * cell.width(), cell.height());
        QVERIFY(countOf(bold, qRgb(0xff, 0x60, 0x60)) > 0);
        QCOMPARE(countOf(bold, qRgb(0xff, 0, 0)), 0);
        const QImage underlined = picture.copy(origin.x() + 5 * cell.width(), origin.y(),
                                               4 * cell.width(), cell.height());
        QVERIFY(countOf(underlined, qRgb(0, 0xff, 0)) > 0);
    }

    // Where the bar stands for a view scrolled back by so many lines.
    void barFollowsTheView_data() {
        QTest::addColumn<int>("history");
        QTest::addColumn<int>("back");
        QTest::addColumn<QRect>("bar");
        const QRect track(0, 0, 100, 100);
        // 100 lines of history and 100 rows: the bar is half the track.
        QTest::newRow("live screen: nothing") << 100 << 0 << QRect();
        QTest::newRow("the oldest line: at the top") << 100 << 100 << QRect(97, 0, 3, 50);
        QTest::newRow("half way") << 100 << 50 << QRect(97, 25, 3, 50);
        QTest::newRow("one line back: just above the bottom") << 100 << 1 << QRect(97, 49, 3, 50);
        QTest::newRow("a long scrollback: no shorter than 6 pixels")
            << 100000 << 100000 << QRect(97, 0, 3, 6);
        QTest::newRow("beyond the oldest line: at the top") << 10 << 50 << QRect(97, 0, 3, 90);
        QTest::newRow("no history: nothing") << 0 << 5 << QRect();
    }
    void barFollowsTheView() {
        QFETCH(int, history);
        QFETCH(int, back);
        QFETCH(QRect, bar);
        QCOMPARE(ScrollIndicator::bar(QRect(0, 0, 100, 100), history, back, 100), bar);
    }

    // Scrolled back, the bar is drawn at the right edge, and the view tells
    // how far; at the live screen every pixel is as it was before.
    void indicatorComesAndGoesWithoutTrace() {
        ScreenProbe screen(20, 5);
        for (int i = 0; i < 30; ++i)
            screen.feed("line " + QByteArray::number(i) + "\r\n");
        const QImage live = screen.picture();
        QCOMPARE(countOf(live, suggestion), 0);
        QSignalSpy moved(&screen, &TextArea::viewScrolled);
        screen.scrollDelta(-30);
        QCOMPARE(moved.count(), 1);
        QCOMPARE(moved.at(0).at(0).toInt(), screen.scrollBack());
        const QImage back = screen.picture();
        const QRect contents = screen.contentsRect();
        const QRect expected =
            ScrollIndicator::bar(QRect(QPoint(0, 0), contents.size()),
                                 screen.terminal().historySize(), screen.scrollBack(), 5)
                .translated(contents.topLeft());
        QVERIFY(!expected.isEmpty());
        QCOMPARE(countOf(back.copy(expected), suggestion), expected.width() * expected.height());
        QCOMPARE(countOf(back, suggestion), expected.width() * expected.height());
        screen.scrollHome();
        QCOMPARE(moved.count(), 2);
        QCOMPARE(moved.at(1).at(0).toInt(), 0);
        QCOMPARE(screen.picture(), live);
    }
};

QTEST_MAIN(ZoomAndPositionTest)
#include "tst_zoom_and_position.moc"
