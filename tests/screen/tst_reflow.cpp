// Resizing wraps the main screen and the scrollback again at the new width:
// bytes in, a resize, cells, cursor and scrollback out. The rows of text are
// those tmux makes of the same bytes and sizes (capture-pane); which of them
// the screen shows differs where tmux keeps the cursor on its row and sends
// the rows above it to the scrollback although the screen has room.
#include "TerminalProbe.h"

#include <QSize>
#include <QTest>

namespace {

QString history(const TerminalProbe& probe) {
    QStringList out;
    for (int i = 0; i < probe.term.historySize(); ++i)
        out << probe.historyRow(i);
    return out.join('/');
}

QByteArray lines(int n, const QByteArray& text) {
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out += QByteArray::number(i % 10) + text + "\r\n";
    return out;
}

} // namespace

class ReflowTest : public QObject {
    Q_OBJECT

private slots:
    void reflow_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("history");
        QTest::addColumn<QString>("cells");
        QTest::addColumn<QPoint>("cursor");
        const auto row = [](const char* name, const char* input, QSize size, const char* history,
                            const char* cells, QPoint cursor) {
            QTest::newRow(name) << QByteArray(input) << size << QString::fromUtf8(history)
                                << QString::fromUtf8(cells) << cursor;
        };
        // All start at 6x4.
        row("a wrapped line joins on a wider screen", "abcdefghij", {10, 4}, "",
            "abcdefghij/........../........../..........", {9, 0});
        row("a line splits on a narrower one, hard ends stay", "abcdef\\r\\nxy", {4, 4}, "",
            "abcd/ef../xy../....", {2, 2});
        row("blanks at a wrap are text", "hello world foo", {9, 4}, "",
            "hello.wor/ld.foo.../........./.........", {6, 1});
        row("a wide character never straddles the edge", "ab\u4e2d\u4e2dcd", {3, 4}, "",
            "ab./\u4e2d_./\u4e2d_c/d..", {1, 3});
        row("the blank left before a wide character is not text", "abcde\u4e2dxy", {8, 4}, "",
            "abcde\u4e2d_x/y......./......../........", {1, 1});
        row("combining marks stay with their character", "e\u0301abcde\u0301fg", {4, 4}, "",
            "e\u0301abc/de\u0301fg/..../....", {3, 1});
        row("the cursor stays on its character", "abcdefghij\\e[2;2H", {4, 4}, "",
            "abcd/efgh/ij../....", {3, 1});
        row("... and on a wider screen", "abcdefghij\\e[2;2H", {10, 4}, "",
            "abcdefghij/........../........../..........", {7, 0});
        row("a pending wrap waits at the new edge", "abcdef", {3, 4}, "", "abc/def/.../...",
            {2, 1});
        row("the scrollback is wrapped too", "abcdefghij\\r\\n1\\r\\n2\\r\\n3", {10, 2},
            "abcdefghij/1.........", "2........./3.........", {1, 1});
        row("narrower: the screen's top goes to the scrollback when the text needs it",
            "abcdefghij\\r\\nklmnop\\r\\nq", {3, 4}, "abc/def/ghi", "j../klm/nop/q..", {1, 3});
        row("wider: the scrollback fills the rows it frees", "1\\r\\n2\\r\\nabcdefghijkl\\r\\nm",
            {12, 4}, "", "1.........../2.........../abcdefghijkl/m...........", {1, 3});
        row("text below the cursor stays while it fits", "abcdefghij\\e[1;1H", {3, 4}, "",
            "abc/def/ghi/j..", {0, 0});
    }
    void reflow() {
        QFETCH(QByteArray, input);
        QFETCH(QSize, size);
        QFETCH(QString, history);
        QFETCH(QString, cells);
        QFETCH(QPoint, cursor);
        TerminalProbe probe(6, 4);
        probe.feed(input);
        probe.term.resize(size.width(), size.height());
        QCOMPARE(::history(probe), history);
        QCOMPARE(probe.cells(), cells);
        QCOMPARE(probe.cursor(), cursor);
    }

    // Narrower (down to one column) and back, or wider and back, gives back
    // the same rows, scrollback and cursor; the next character lands where
    // it would have.
    void roundTrip_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("width");
        const auto row = [](const char* name, const char* input,
                            std::initializer_list<int> widths) {
            for (int width : widths)
                QTest::addRow("%s, by %d", name, width) << QByteArray(input) << width;
        };
        row("wrapped text and hard ends", "hello world, hello world\\r\\nab\\r\\n\\r\\ncd e",
            {1, 3, 5, 7, 13});
        row("scrollback", "0123456789\\r\\nabcdefghijklmnopqrstuvwxyz\\r\\n1\\r\\n2\\r\\n3\\r\\n4",
            {4, 9, 30});
        row("wide characters", "a\u4e2d\u4e2d\u4e2db\u4e2d\u4e2dc\u4e2d\\r\\n\u4e2d",
            {2, 3, 4, 5, 9});
        row("combining marks", "e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301x\u20dd",
            {2, 3, 8});
        row("colours", "\\e[31mred red red\\e[44m blue\\e[m plain", {4, 9});
        row("cursor moved back into the text", "abcdefghijklmnop\\e[2;3H", {3, 5, 8});
        row("pending wrap", "abcdefabcdef", {4, 5, 7});
    }
    void roundTrip() {
        QFETCH(QByteArray, input);
        QFETCH(int, width);
        TerminalProbe probe(6, 4);
        TerminalProbe unchanged(6, 4);
        probe.feed(input);
        unchanged.feed(input);
        probe.term.resize(width, 4);
        probe.term.resize(6, 4);
        QCOMPARE(::history(probe), ::history(unchanged));
        QCOMPARE(probe.cells(), unchanged.cells());
        QCOMPARE(probe.cursor(), unchanged.cursor());
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                QCOMPARE(probe.term.cell(x, y), unchanged.term.cell(x, y));
        probe.feed("Z");
        unchanged.feed("Z");
        QCOMPARE(probe.cells(), unchanged.cells());
    }

    // One column holds no wide character: printing leaves them out there,
    // and so does a resize; the rest of the text and the cursor stay.
    void oneColumnLeavesWideCharactersOut() {
        TerminalProbe probe(6, 4);
        probe.feed("a\u4e2db\u4e2d");
        probe.term.resize(1, 4);
        QCOMPARE(history(probe), "");
        QCOMPARE(probe.cells(), "a/b/./.");
        QCOMPARE(probe.cursor(), QPoint(0, 1));
        QVERIFY(probe.term.cursor().pendingWrap);
        probe.term.resize(6, 4);
        QCOMPARE(probe.cells(), "ab..../....../....../......");
        QCOMPARE(probe.cursor(), QPoint(2, 0));
    }

    void colourAndRenditionGoAlong() {
        TerminalProbe probe(6, 4);
        probe.feed("\\e[1;31mabcdefgh");
        probe.term.resize(4, 4);
        QCOMPARE(probe.term.cell(0, 1).ch, U'e');
        QCOMPARE(probe.term.cell(0, 1).fg, Color::indexed(1));
        QVERIFY(probe.term.cell(0, 1).attrs & Bold);
    }

    // Places in the text (the view's top row, a search match) move with it.
    void spotsMoveWithTheirText() {
        TerminalProbe probe(6, 4);
        probe.feed("abcdefghij\r\n1\r\n2\r\n3");
        std::vector<Terminal::Spot> spots{{-1, 2}, {0, 1}, {2, 0}, {-5, 0}};
        probe.term.resize(4, 4, spots);
        QCOMPARE(history(probe), "abcd/efgh");
        QCOMPARE(probe.cells(), "ij../1.../2.../3...");
        QCOMPARE(spots[0].row, -2); // c
        QCOMPARE(spots[0].column, 2);
        QCOMPARE(spots[1].row, -1); // h
        QCOMPARE(spots[1].column, 3);
        QCOMPARE(spots[2].row, 2); // 2
        QCOMPARE(spots[2].column, 0);
        QVERIFY(spots[3].row < -probe.term.historySize()); // was above it already
    }

    // The blank a wide character left at a row's end is no text, also after
    // the row went to the scrollback and came back.
    void paddingSurvivesTheScrollback() {
        TerminalProbe probe(6, 2);
        probe.feed("abcde\u4e2dx\r\n1\r\n2");
        QCOMPARE(history(probe), "abcde./\u4e2d_x...");
        probe.term.resize(6, 4);
        QCOMPARE(probe.cells(), "abcde./\u4e2d_x.../1...../2.....");
        probe.term.resize(8, 4);
        QCOMPARE(probe.cells(), "abcde\u4e2d_x/1......./2......./........");
    }

    // Full-screen programs redraw their screen: it is cut, not reflowed,
    // while the main screen under it is, and comes back reflowed.
    void alternateScreenIsNotReflowed() {
        TerminalProbe probe(6, 4);
        probe.feed("abcdefghij\\e[?1049h\\e[H0123456789");
        probe.term.resize(10, 4);
        QCOMPARE(probe.cells(), "012345..../6789....../........../..........");
        probe.feed("\\e[?1049l");
        QCOMPARE(probe.cells(), "abcdefghij/........../........../..........");
        QCOMPARE(probe.cursor(), QPoint(9, 0));
        probe.term.resize(4, 4);
        probe.feed("\\e[?1049h\\e[?1049l");
        QCOMPARE(probe.cells(), "abcd/efgh/ij../....");
    }

    // The bound counts rows, as it does for new lines: a narrower screen
    // makes more rows of the same text, and the oldest go.
    void scrollbackBoundHolds() {
        TerminalSettings settings = defaultTerminalSettings();
        settings.maxLogLines = 20;
        TerminalProbe probe(8, 2, settings);
        probe.feed(lines(12, "abcdef"));
        QCOMPARE(probe.term.historySize(), 11);
        probe.term.resize(4, 2);
        QCOMPARE(probe.term.historySize(), 20 - 2 - 1);
        QCOMPARE(probe.historyRow(0), "3abc");
        QCOMPARE(probe.historyRow(probe.term.historySize() - 1), "1abc");
        QCOMPARE(probe.row(0), "def.");
    }
};

QTEST_APPLESS_MAIN(ReflowTest)
#include "tst_reflow.moc"
