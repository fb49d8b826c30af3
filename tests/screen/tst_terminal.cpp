// Bytes in, cells and cursor out: the control functions of the terminal
// model, judged by what xterm does with the same bytes.
#include "TerminalProbe.h"

#include "screen/model/CharWidth.h"

#include <QTest>

// Drives the terminal model with byte streams and compares the resulting cells, cursor, modes,
// damage, diagnostics and scrollback with expected values. Most slots share one path: a data slot
// fills a table of screen size, escaped input, expected cells and cursor, and a common check feeds
// it into a fresh probe, first in one piece and then byte by byte. The remaining slots set up
// their own probe because they need other settings or look at state that cells and cursor don't
// show. No probe outlives its row, so rows don't depend on their order.
Q_DECLARE_METATYPE(TerminalSettings)

namespace {

// Four rows of six columns filled with a, b, c, d; the cursor on the last.
const char* const abcd = R"(aaaaaa\r\nbbbbbb\r\ncccccc\r\ndddddd)";

// The rows fill the screen exactly, so before the tail runs the cursor is at column 5 of row 3
// with a wrap pending and nothing has scrolled. A tail that needs another starting point must move
// there itself. The result is still in escaped notation, like the other inputs.
QByteArray withRows(const char* tail) {
    return QByteArray(abcd) + tail;
}

} // namespace

// Qt Test pairs slots by name: it calls a slot ending in _data first, then the slot without the
// suffix once per row of the table. Helpers must stay outside the private slots section, or they
// would be run as tests.
class TerminalTest : public QObject {
    Q_OBJECT

    static void addColumns() {
        // The column names are looked up as strings by QFETCH in checkScreen, and the types must
        // match too, so a change here must be made in row and checkScreen as well.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("cells");
        QTest::addColumn<QPoint>("cursor");
    }
    // In the expected cells a dot is a blank cell, a slash separates rows and an underscore is the
    // second half of a wide character. The cursor is column, row counted from 0, while the
    // sequences count row;column from 1: after \e[3;4H the expected point is {3, 2}.
    static void row(const char* name, QSize size, const QByteArray& input, const char* cells,
                    QPoint cursor) {
        // The values must be streamed in the order in which addColumns declared the columns. The
        // cells go through fromUtf8 because some rows expect CJK, emoji or line-drawing
        // characters.
        QTest::newRow(name) << size << input << QString::fromUtf8(cells) << cursor;
    }
    // A failing QCOMPARE returns from this helper and not from the slot that called it. That does
    // no harm as long as the slots do nothing after the call.
    static void checkScreen() {
        QFETCH(QSize, size);
        QFETCH(QByteArray, input);
        QFETCH(QString, cells);
        QFETCH(QPoint, cursor);
        // Tab stops are set explicitly, so the tab rows can count on stops at columns 8 and 16
        // whatever the default tab size is.
        TerminalProbe probe(size.width(), size.height(), eightColumnTabs());
        probe.feed(input);
        QCOMPARE(probe.cells(), cells);
        QCOMPARE(probe.cursor(), cursor);
        // The same bytes one at a time, as a slow child writes them.
        TerminalProbe slow(size.width(), size.height(), eightColumnTabs());
        // The input is unescaped before it is split. Cutting the escaped text would feed a
        // backslash and a letter instead of one control byte. Split this way, escape sequences and
        // UTF-8 characters arrive in pieces, so the model must keep its parser and decoder state
        // between feeds.
        for (const char byte : unescape(input))
            slow.feedRaw(QByteArray(1, byte));
        QCOMPARE(slow.cells(), cells);
        QCOMPARE(slow.cursor(), cursor);
    }

private slots:
    void c0AndEscape_data() {
        addColumns();
        const QSize s(6, 3);
        row("text advances the cursor", s, "ab", "ab..../....../......", {2, 0});
        row("BS moves left and erases nothing", s, R"(ab\b)", "ab..../....../......", {1, 0});
        row("BS at column 0 stays", s, R"(\b)", "....../....../......", {0, 0});
        // After six letters the cursor is on column 5 with the wrap pending. BS goes to column 4
        // and drops the wrap, so X replaces e instead of starting row 1.
        row("BS with a wrap pending goes left of the last column", s, R"(abcdef\bX)",
            "abcdXf/....../......", {5, 0});
        row("LF moves down and keeps the column", s, R"(ab\nc)", "ab..../..c.../......", {3, 1});
        // The escaped notation takes two hex digits after \x, so \x0bb is VT followed by the
        // letter b. As the column is kept, a, b and c land on columns 0, 1 and 2 of successive
        // rows.
        row("VT and FF act as LF", s, R"(a\x0bb\x0cc)", "a...../.b..../..c...", {3, 2});
        row("CR returns to column 0", s, R"(ab\rc)", "cb..../....../......", {1, 0});
        row("LF on the last row scrolls", s, R"(a\r\nb\r\nc\r\nd)", "b...../c...../d.....", {1, 2});
        // The first stop, 8, lies beyond six columns, so the tab ends at column 5. The x is
        // written there and the cursor stays with a wrap pending.
        row("HT to the last column on a narrow screen", s, R"(\tx)", ".....x/....../......",
            {5, 0});
        // HT must not clear the pending wrap, unlike BS and the cursor moves: the x still goes to
        // row 1.
        row("HT with a wrap pending keeps it", s, R"(abcdef\tx)", "abcdef/x...../......", {1, 1});
        row("NUL does nothing", s, R"(a\x00b)", "ab..../....../......", {2, 0});
        row("IND moves down", s, R"(a\eDb)", "a...../.b..../......", {2, 1});
        row("NEL moves to the next line's start", s, R"(a\eEb)", "a...../b...../......", {1, 1});
        row("RI moves up", s, R"(\n\eMx)", "x...../....../......", {1, 0});
        // The column survives the scroll: a moves down to row 1 and b is written at column 1 of
        // the new blank row.
        row("RI on the first row scrolls down", s, R"(a\eMb)", ".b..../a...../......", {2, 0});
        row("DECSC and DECRC", s, R"(ab\e7\nxy\e8z)", "abz.../..xy../......", {3, 0});
        // The wrap state is part of what DECSC saves. The move to row 2 ends the wrap, DECRC
        // brings it back at column 5, and x therefore opens row 1. Saving the position alone would
        // overwrite f.
        row("DECRC restores a pending wrap", s, R"(abcdef\e7\e[2;1H\e8x)", "abcdef/x...../......",
            {1, 1});
        row("DECRC without DECSC goes home", s, R"(ab\e8z)", "zb..../....../......", {1, 0});
        row("RIS clears the screen", s, R"(ab\ecx)", "x...../....../......", {1, 0});
        // The pattern also moves the cursor home; it was at column 2 before.
        row("DECALN fills with E", s, R"(ab\e#8)", "EEEEEE/EEEEEE/EEEEEE", {0, 0});
        // Consumed means that the final byte isn't printed either: a parser that stopped too early
        // would show a G before the x. The next two rows check the same for other sequences.
        row("ESC % G is consumed", s, R"(\e%Gx)", "x...../....../......", {1, 0});
        row("an unknown ESC is consumed", s, R"(\eZx)", "x...../....../......", {1, 0});
        row("DECKPAM and DECKPNM are consumed", s, R"(\e=\e>x)", "x...../....../......", {1, 0});
    }
    void c0AndEscape() { checkScreen(); }

    void cursorMotion_data() {
        addColumns();
        const QSize s(6, 4);
        const char* blank = "....../....../....../......";
        row("CUU stops at the top", s, R"(\n\n\e[5A)", blank, {0, 0});
        // A parameter of 0 counts as 1, so the cursor goes from row 2 to row 1.
        row("CUU 0 moves one row", s, R"(\n\n\e[0A)", blank, {0, 1});
        row("CUD stops at the bottom", s, R"(\e[9B)", blank, {0, 3});
        row("CUF", s, R"(\e[3C)", blank, {3, 0});
        row("CUF stops at the last column", s, R"(\e[99C)", blank, {5, 0});
        row("CUB", s, R"(abc\e[2D)", "abc.../....../....../......", {1, 0});
        row("CUB stops at column 0", s, R"(abc\e[9D)", "abc.../....../....../......", {0, 0});
        row("CNL", s, R"(ab\e[2E)", "ab..../....../....../......", {0, 2});
        // Three LFs reach row 3, the text moves to column 2, and CPL 2 goes up to row 1 and back
        // to column 0.
        row("CPL", s, R"(\n\n\nab\e[2F)", "....../....../....../ab....", {0, 1});
        row("CHA", s, R"(\e[4G)", blank, {3, 0});
        row("CHA without parameter", s, R"(ab\e[G)", "ab..../....../....../......", {0, 0});
        row("CHA bounded", s, R"(\e[99G)", blank, {5, 0});
        row("HPA", s, R"(\e[3`)", blank, {2, 0});
        row("HPR", s, R"(a\e[2a)", "a...../....../....../......", {3, 0});
        row("VPA keeps the column", s, R"(ab\e[3d)", "ab..../....../....../......", {2, 2});
        row("VPR", s, R"(ab\e[2e)", "ab..../....../....../......", {2, 2});
        row("CUP row;column from 1", s, R"(\e[3;4H)", blank, {3, 2});
        row("CUP without parameters goes home", s, R"(\e[3;4H\e[H)", blank, {0, 0});
        row("CUP empty row", s, R"(\e[;3H)", blank, {2, 0});
        row("CUP empty column", s, R"(\e[2;H)", blank, {0, 1});
        row("CUP zeros count as 1", s, R"(\e[3;3H\e[0;0H)", blank, {0, 0});
        row("CUP bounded", s, R"(\e[99;99H)", blank, {5, 3});
        // The row number doesn't fit in 32 bits. It has to saturate rather than wrap round to a
        // small or negative value, and it must not disturb the parameter after it.
        row("CUP with a huge row", s, R"(\e[99999999999;2H)", blank, {1, 3});
        row("HVP", s, R"(\e[2;5f)", blank, {4, 1});
        // If the wrap stayed pending, x would go to row 1 instead of replacing a.
        row("a move ends a pending wrap", s, R"(abcdef\e[1Gx)", "xbcdef/....../....../......",
            {1, 0});
    }
    void cursorMotion() { checkScreen(); }

    void erase_data() {
        addColumns();
        const QSize s(6, 4);
        row("ED 0 from the cursor to the end", s, withRows(R"(\e[2;3H\e[J)"),
            "aaaaaa/bb..../....../......", {2, 1});
        // The cell under the cursor is erased too: with the cursor on column 2, columns 0 to 2 go
        // blank and three b remain.
        row("ED 1 from the start to the cursor", s, withRows(R"(\e[2;3H\e[1J)"),
            "....../...bbb/cccccc/dddddd", {2, 1});
        row("ED 2 all, the cursor stays", s, withRows(R"(\e[2;3H\e[2J)"),
            "....../....../....../......", {2, 1});
        row("ED 3 leaves the screen", s, withRows(R"(\e[2;3H\e[3J)"), "aaaaaa/bbbbbb/cccccc/dddddd",
            {2, 1});
        row("EL 0 from the cursor to the end", s, withRows(R"(\e[2;3H\e[K)"),
            "aaaaaa/bb..../cccccc/dddddd", {2, 1});
        row("EL 1 from the start to the cursor", s, withRows(R"(\e[2;3H\e[1K)"),
            "aaaaaa/...bbb/cccccc/dddddd", {2, 1});
        row("EL 2 the whole line", s, withRows(R"(\e[2;3H\e[2K)"), "aaaaaa/....../cccccc/dddddd",
            {2, 1});
        // The cursor is on column 5 with a wrap pending. The erase blanks f and drops the wrap, so
        // x takes its place on the same row. The ED row below expects the same.
        row("EL 0 ends a pending wrap", s, R"(abcdef\e[Kx)", "abcdex/....../....../......", {5, 0});
        row("ED 0 ends a pending wrap", s, R"(abcdef\e[Jx)", "abcdex/....../....../......", {5, 0});
        // ECH blanks cells in place: the last two b don't move left, as they would with DCH.
        row("ECH", s, withRows(R"(\e[2;3H\e[2X)"), "aaaaaa/bb..bb/cccccc/dddddd", {2, 1});
        row("ECH without parameter erases one", s, withRows(R"(\e[2;3H\e[X)"),
            "aaaaaa/bb.bbb/cccccc/dddddd", {2, 1});
        row("ECH stops at the end of the line", s, withRows(R"(\e[2;3H\e[99X)"),
            "aaaaaa/bb..../cccccc/dddddd", {2, 1});
    }
    void erase() { checkScreen(); }

    void editing_data() {
        addColumns();
        const QSize s(6, 4);
        // Cells pushed past the right edge are lost: two blanks at column 2 move c and d to
        // columns 4 and 5, and e and f disappear without wrapping.
        row("ICH", s, R"(abcdef\e[1;3H\e[2@)", "ab..cd/....../....../......", {2, 0});
        row("ICH without parameter", s, R"(abcdef\e[1;3H\e[@)", "ab.cde/....../....../......",
            {2, 0});
        row("ICH past the end", s, R"(abcdef\e[1;3H\e[9@)", "ab..../....../....../......", {2, 0});
        row("DCH", s, R"(abcdef\e[1;2H\e[2P)", "adef../....../....../......", {1, 0});
        row("DCH past the end", s, R"(abcdef\e[1;2H\e[9P)", "a...../....../....../......", {1, 0});
        // IL and DL put the cursor on column 0, whereas SU and SD further down leave it where it
        // was, hence {0, 1} here and {2, 1} there.
        row("IL goes to column 0", s, withRows(R"(\e[2;3H\e[L)"), "aaaaaa/....../bbbbbb/cccccc",
            {0, 1});
        row("IL past the bottom", s, withRows(R"(\e[2;3H\e[9L)"), "aaaaaa/....../....../......",
            {0, 1});
        row("DL goes to column 0", s, withRows(R"(\e[2;3H\e[M)"), "aaaaaa/cccccc/dddddd/......",
            {0, 1});
        row("DL 2", s, withRows(R"(\e[2;3H\e[2M)"), "aaaaaa/dddddd/....../......", {0, 1});
        row("SU keeps the cursor", s, withRows(R"(\e[2;3H\e[S)"), "bbbbbb/cccccc/dddddd/......",
            {2, 1});
        row("SU 2", s, withRows(R"(\e[2S)"), "cccccc/dddddd/....../......", {5, 3});
        row("SD", s, withRows(R"(\e[2;3H\e[T)"), "....../aaaaaa/bbbbbb/cccccc", {2, 1});
        row("SD 2", s, withRows(R"(\e[2T)"), "....../....../aaaaaa/bbbbbb", {5, 3});
        row("REP", s, R"(ab\e[3b)", "abbbb./....../....../......", {5, 0});
        // One printed a and seven repeats make eight: six fill row 0 and two go to row 1. Repeats
        // wrap just like printed text.
        row("REP wraps", s, R"(a\e[7b)", "aaaaaa/aa..../....../......", {2, 1});
        row("REP without a character before", s, R"(\e[3b)", "....../....../....../......", {0, 0});
        row("IRM inserts", s, R"(abcd\e[1G\e[4hXY)", "XYabcd/....../....../......", {2, 0});
        row("IRM pushes text off the end", s, R"(abcdef\e[1G\e[4hX)", "Xabcde/....../....../......",
            {1, 0});
        row("IRM with a wide character", s, "ab\x1b[1G\x1b[4h\u4e2d",
            "中_ab../....../....../......", {2, 0});
        // The wide character sits on columns 4 and 5. Moving it right by one would leave its first
        // half alone on column 5, so that cell is blanked.
        row("ICH pushing half a wide character off the end", s, "abcd\u4e2d\x1b[1G\x1b[@",
            ".abcd./....../....../......", {0, 0});
        row("IRM reset replaces", s, R"(abcd\e[1G\e[4h\e[4lX)", "Xbcd../....../....../......",
            {1, 0});
    }
    void editing() { checkScreen(); }

    void scrollRegion_data() {
        addColumns();
        const QSize s(6, 4);
        row("DECSTBM homes the cursor", s, withRows(R"(\e[2;3r)"), "aaaaaa/bbbbbb/cccccc/dddddd",
            {0, 0});
        // The region \e[2;3r covers rows 1 and 2 counted from 0. LF on row 2 moves c up over b,
        // and the rows of a and d outside the region stay as they are.
        row("LF at the region's bottom scrolls the region", s, withRows(R"(\e[2;3r\e[3;1H\nx)"),
            "aaaaaa/cccccc/x...../dddddd", {1, 2});
        // Row 3 is below the region, so neither LF scrolls anything: the cursor stays and x
        // replaces the first d.
        row("LF below the region stops at the last row", s, withRows(R"(\e[2;3r\e[4;1H\n\nx)"),
            "aaaaaa/bbbbbb/cccccc/xddddd", {1, 3});
        row("RI at the region's top scrolls the region", s, withRows(R"(\e[2;3r\e[2;1H\eM)"),
            "aaaaaa/....../bbbbbb/dddddd", {0, 1});
        row("IL inside the region", s, withRows(R"(\e[2;3r\e[2;1H\e[L)"),
            "aaaaaa/....../bbbbbb/dddddd", {0, 1});
        row("IL outside the region does nothing", s, withRows(R"(\e[2;3r\e[4;3H\e[L)"),
            "aaaaaa/bbbbbb/cccccc/dddddd", {2, 3});
        row("DL inside the region", s, withRows(R"(\e[2;3r\e[2;1H\e[M)"),
            "aaaaaa/cccccc/....../dddddd", {0, 1});
        row("SU scrolls the region", s, withRows(R"(\e[2;3r\e[S)"), "aaaaaa/cccccc/....../dddddd",
            {0, 0});
        row("SD scrolls the region", s, withRows(R"(\e[2;3r\e[T)"), "aaaaaa/....../bbbbbb/dddddd",
            {0, 0});
        row("CUU stops at the top margin", s, withRows(R"(\e[2;3r\e[3;1H\e[5A)"),
            "aaaaaa/bbbbbb/cccccc/dddddd", {0, 1});
        row("CUD stops at the bottom margin", s, withRows(R"(\e[2;3r\e[2;1H\e[9B)"),
            "aaaaaa/bbbbbb/cccccc/dddddd", {0, 2});
        // The cursor starts above the region, so the top margin doesn't stop it and the screen's
        // first row does.
        row("CUU above the region goes to the first row", s, withRows(R"(\e[3;4r\e[2;1H\e[5A)"),
            "aaaaaa/bbbbbb/cccccc/dddddd", {0, 0});
        // The refused request leaves the earlier region in force. Had it reset the margins to the
        // whole screen, the LF on the last row would have scrolled a off the top.
        row("a region of one row is refused", s, withRows(R"(\e[2;3r\e[3;3r\e[4;1H\n)"),
            "aaaaaa/bbbbbb/cccccc/dddddd", {0, 3});
        row("a bottom past the screen means the last row", s, withRows(R"(\e[2;99r\e[4;1H\nx)"),
            "aaaaaa/cccccc/dddddd/x.....", {1, 3});
        row("DECSTBM without parameters is the whole screen", s,
            withRows(R"(\e[2;3r\e[r\e[4;1H\nx)"), "bbbbbb/cccccc/dddddd/x.....", {1, 3});
        row("DECOM homes to the region", s, withRows(R"(\e[2;3r\e[?6h)"),
            "aaaaaa/bbbbbb/cccccc/dddddd", {0, 1});
        // With origin mode on, row 2 means the second row of the region: the region starts at row
        // 1, so the cursor lands on row 2 counted from 0. Nothing else in the report changes, as
        // the expected cursor counts from the top of the screen.
        row("DECOM: CUP counts from the region", s, withRows(R"(\e[2;3r\e[?6h\e[2;2H)"),
            "aaaaaa/bbbbbb/cccccc/dddddd", {1, 2});
        row("DECOM: CUP stays in the region", s, withRows(R"(\e[2;3r\e[?6h\e[9;1H)"),
            "aaaaaa/bbbbbb/cccccc/dddddd", {0, 2});
        row("DECOM: VPA counts from the region", s, withRows(R"(\e[2;3r\e[?6h\e[2d)"),
            "aaaaaa/bbbbbb/cccccc/dddddd", {0, 2});
        // Here the mode is set before the region, so DECSTBM itself must home to the new top
        // margin and not to the screen's corner.
        row("DECOM: DECSTBM homes to the region", s, withRows(R"(\e[?6h\e[2;3r)"),
            "aaaaaa/bbbbbb/cccccc/dddddd", {0, 1});
        row("DECOM reset homes to the screen", s, withRows(R"(\e[2;3r\e[?6h\e[2;2H\e[?6l)"),
            "aaaaaa/bbbbbb/cccccc/dddddd", {0, 0});
    }
    void scrollRegion() { checkScreen(); }

    void tabs_data() {
        addColumns();
        const QSize s(20, 1);
        row("HT to the next stop of 8", s, R"(\tx)", "........x...........", {9, 0});
        row("HT from a stop to the next", s, R"(\e[9G\tx)", "................x...", {17, 0});
        row("HT after the last stop goes to the last column", s, R"(\t\t\tx)",
            "...................x", {19, 0});
        row("HTS sets a stop", s, R"(\e[4G\eH\e[1G\tx)", "...x................", {4, 0});
        // \e[9G is column 8, where the first stop sits. With it cleared, the tab from column 0
        // runs on to 16.
        row("TBC 0 clears the stop at the cursor", s, R"(\e[9G\e[g\e[1G\tx)",
            "................x...", {17, 0});
        row("TBC 3 clears every stop", s, R"(\e[3g\tx)", "...................x", {19, 0});
        // RIS has to set the stops again, not just clear the screen: after TBC 3 the tab would
        // otherwise run to column 19.
        row("RIS restores the stops", s, R"(\e[3g\ec\tx)", "........x...........", {9, 0});
        row("CHT", s, R"(\e[2Ix)", "................x...", {17, 0});
        row("CBT", s, R"(\e[20G\e[Zx)", "................x...", {17, 0});
        row("CBT 2", s, R"(\e[20G\e[2Zx)", "........x...........", {9, 0});
        row("CBT stops at column 0", s, R"(\e[5G\e[9Zx)", "x...................", {1, 0});
    }
    void tabs() { checkScreen(); }

    void tabSize_data() {
        QTest::addColumn<int>("tabSize");
        QTest::addColumn<QString>("cells");
        QTest::newRow("4") << 4 << "....x...x.";
        // With stops at 3, 6 and 9, the first x is at column 3 and leaves the cursor on 4, so the
        // second tab goes to 6.
        QTest::newRow("3") << 3 << "...x..x...";
        QTest::newRow("1") << 1 << ".x.x......";
        // Zero and negative sizes give the same picture as 1. A step of 0 or less couldn't lead to
        // a next stop.
        QTest::newRow("0 counts as 1") << 0 << ".x.x......";
        QTest::newRow("negative counts as 1") << -8 << ".x.x......";
    }
    void tabSize() {
        QFETCH(int, tabSize);
        QFETCH(QString, cells);
        TerminalSettings settings = defaultTerminalSettings();
        settings.tabSize = tabSize;
        TerminalProbe probe(10, 1, settings);
        probe.feed(R"(\tx\tx)");
        QCOMPARE(probe.cells(), cells);
    }

    void wrap_data() {
        addColumns();
        const QSize s(6, 2);
        row("a full line leaves the cursor on the last column", s, "abcdef", "abcdef/......",
            {5, 0});
        row("the next character wraps", s, "abcdefg", "abcdef/g.....", {1, 1});
        row("CR after a full line stays on it", s, R"(abcdef\rx)", "xbcdef/......", {1, 0});
        row("LF after a full line keeps the column", s, R"(abcdef\nx)", "abcdef/.....x", {5, 1});
        // Thirteen letters on two rows of six: the thirteenth wraps from the last row, which
        // scrolls abcdef away and leaves m on the new row.
        row("a wrap on the last row scrolls", s, "abcdefghijklm", "ghijkl/m.....", {1, 1});
        // With wrapping off, g and h are both written to column 5 in turn, so the last one
        // remains.
        row("DECAWM off overwrites the last column", s, R"(\e[?7labcdefgh)", "abcdeh/......",
            {5, 0});
        row("DECAWM on again wraps", s, R"(\e[?7l\e[?7habcdefg)", "abcdef/g.....", {1, 1});
    }
    void wrap() { checkScreen(); }

    void wideAndCombining_data() {
        addColumns();
        const QSize s(6, 2);
        row("CJK takes two cells", s, "\u4e2d", "中_..../......", {2, 0});
        row("between narrow ones", s, "a\u4e2db", "a中_b../......", {4, 0});
        row("emoji take two cells", s, "\U0001f600", "\U0001f600_..../......", {2, 0});
        // The hex bytes are the UTF-8 form of the character. One half of a wide character can't
        // stand alone, so writing over either half blanks the other.
        row("overwriting the second half blanks the first", s, R"(\xe4\xb8\xad\e[2Gx)",
            ".x..../......", {2, 0});
        row("overwriting the first half blanks the second", s, R"(\xe4\xb8\xad\e[1Gx)",
            "x...../......", {1, 0});
        // The wide characters occupy columns 1 and 2, then 3 and 4. The new one covers 2 and 3,
        // which breaks both, so columns 1 and 4 go blank.
        row("a wide character over two halves", s, R"(a\xe4\xb8\xad\xe4\xb8\xad\e[3G\xe6\x96\x87)",
            "a.文_../......", {4, 0});
        row("a run of text over wide characters", s, "\u4e2d\u4e2d\u4e2d\x1b[1;2Hxyz",
            ".xyz中_/......", {4, 0});
        // Text on columns 1 to 4 cuts the first wide character at its start and the third at its
        // end, leaving blanks on columns 0 and 5. The row above stops at column 3 and so leaves
        // the third one whole.
        row("a run of text over the first half of one", s, "\u4e2d\u4e2d\u4e2d\x1b[1;2Hxyzw",
            ".xyzw./......", {5, 0});
        row("text over a combining mark drops the mark", s, "ae\u0301\x1b[1;1Hxy", "xy..../......",
            {2, 0});
        // One free column isn't enough for two cells. Column 5 stays blank and the whole character
        // moves to the next row.
        row("at the last column it wraps", s, "abcde\u4e2d", "abcde./中_....", {2, 1});
        row("exactly filling the line", s, "abcd\u4e2dx", "abcd中_/x.....", {1, 1});
        row("ECH of a half erases both", s, R"(\xe4\xb8\xad\xe4\xb8\xad\e[1;2H\e[X)",
            "..中_../......", {1, 0});
        // The insertion point is between the halves, so both are blanked first. The new blank
        // makes three, with a and b moved to columns 3 and 4.
        row("ICH inside a wide character blanks it", s, R"(\xe4\xb8\xadab\e[1;2H\e[@)",
            "...ab./......", {1, 0});
        // Both halves are blanked, but DCH 1 takes out a single cell. One blank therefore remains
        // in front of a.
        row("DCH of a first half removes the character", s, R"(\xe4\xb8\xadab\e[1;1H\e[P)",
            ".ab.../......", {0, 0});
        row("a combining mark joins the cell before", s, "e\u0301x", "e\u0301x..../......", {2, 0});
        row("a combining mark joins a wide character", s, "\u4e2d\u0301", "中\u0301_..../......",
            {2, 0});
        // A mark takes no cell, so it must not trigger the pending wrap: it joins f on column 5
        // and the cursor stays.
        row("a combining mark with a wrap pending joins the last cell", s, "abcdef\u0301",
            "abcdef\u0301/......", {5, 0});
        row("a combining mark at column 0 is dropped", s, "\u0301x", "x...../......", {1, 0});
        row("a zero-width space takes no cell", s, "a\u200bb", "a\u200bb..../......", {2, 0});
    }
    void wideAndCombining() { checkScreen(); }

    void decGraphics_data() {
        addColumns();
        const QSize s(8, 1);
        row("ESC ( 0 draws lines", s, R"(\e(0lqkxmj)", "┌─┐│└┘..", {6, 0});
        row("ESC ( B back to ASCII", s, R"(\e(0q\e(Bq)", "─q......", {2, 0});
        row("letters outside the set stay", s, R"(\e(0AZ)", "AZ......", {2, 0});
        row("more of the set", s, R"(\e(0`afgn~)", "◆▒°±┼·..", {6, 0});
        // \e)0 fills G1 without switching to it, so the first q prints as a letter. SO makes the
        // second a line, and SI returns to G0 for the third.
        row("SO invokes G1, SI G0", s, R"(\e)0q\x0eq\x0fq)", "q─q.....", {3, 0});
        // The line set is active when DECSC runs, and \e(B then selects ASCII. DECRC has to bring
        // the line set back, or q would print as a letter.
        row("DECSC saves the character set", s, R"(\e(0\e7\e(B\e8q)", "─.......", {1, 0});
        // The 32 characters from _ to ~ fill 32 columns exactly, so the cursor stays on column 31
        // with a wrap pending. The first is expected as a no-break space, not as a blank cell.
        row("the whole set", QSize(32, 1), R"(\e(0_`abcdefghijklmnopqrstuvwxyz{|}~)",
            "\u00a0◆▒␉␌␍␊°±␤␋┘┐┌└┼⎺⎻─⎼⎽├┤┴┬│≤≥π≠£·", {31, 0});
        row("REP repeats the drawn character", s, R"(\e(0q\e[2b)", "───.....", {3, 0});
    }
    void decGraphics() { checkScreen(); }

    void charWidth_data() {
        QTest::addColumn<uint>("ch");
        QTest::addColumn<int>("width");
        QTest::newRow("ASCII") << uint('a') << 1;
        QTest::newRow("Latin-1") << 0xe9u << 1;
        QTest::newRow("no-break space") << 0xa0u << 1;
        QTest::newRow("a C1 control") << 0x85u << 0;
        QTest::newRow("combining acute") << 0x301u << 0;
        QTest::newRow("enclosing circle") << 0x20ddu << 0;
        QTest::newRow("zero-width space") << 0x200bu << 0;
        QTest::newRow("zero-width joiner") << 0x200du << 0;
        QTest::newRow("variation selector") << 0xfe0fu << 0;
        // A medial vowel is drawn inside the syllable begun by the consonant before it, so it adds
        // no width of its own.
        QTest::newRow("Hangul medial vowel") << 0x1161u << 0;
        QTest::newRow("Hangul syllable") << 0xac00u << 2;
        QTest::newRow("CJK") << 0x4e2du << 2;
        QTest::newRow("ideographic space") << 0x3000u << 2;
        QTest::newRow("fullwidth A") << 0xff21u << 2;
        QTest::newRow("halfwidth katakana") << 0xff76u << 1;
        QTest::newRow("emoji") << 0x1f600u << 2;
        QTest::newRow("box drawing") << 0x2500u << 1;
        QTest::newRow("replacement character") << 0xfffdu << 1;
    }
    void charWidth() {
        QFETCH(uint, ch);
        QFETCH(int, width);
        QCOMPARE(CharWidth::of(char32_t(ch)), width);
    }

    void modes_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("on");
        // The input doubles as the row's name, so a failure shows the sequence at once. The mode
        // is a name looked up in the map in modes().
        const auto row = [](const char* input, const char* mode, bool on) {
            QTest::newRow(input) << QByteArray(input) << QString(mode) << on;
        };
        row(R"(\e[?1h)", "cursorKeysApplication", true);
        row(R"(\e[?1h\e[?1l)", "cursorKeysApplication", false);
        row(R"(\e=)", "keypadApplication", true);
        row(R"(\e=\e>)", "keypadApplication", false);
        row(R"(\e[?6h)", "origin", true);
        row(R"(\e[?7l)", "autoWrap", false);
        // Empty input checks the starting state: wrapping is on before any sequence arrives.
        row("", "autoWrap", true);
        row(R"(\e[?25l)", "cursorVisible", false);
        row(R"(\e[?25l\e[?25h)", "cursorVisible", true);
        row(R"(\e[4h)", "insert", true);
        row(R"(\e[?2004h)", "bracketedPaste", true);
        row(R"(\e[?2004h\e[?2004l)", "bracketedPaste", false);
        row(R"(\e[?2026h)", "synchronizedOutput", true);
        row(R"(\e[?47h)", "alternateScreen", true);
        row(R"(\e[?1047h)", "alternateScreen", true);
        row(R"(\e[?1049h)", "alternateScreen", true);
        row(R"(\e[?1049h\e[?1049l)", "alternateScreen", false);
        row(R"(\e[?1000h)", "mouseClicks", true);
        row(R"(\e[?1002h)", "mouseDrags", true);
        row(R"(\e[?1002h\e[?1002l)", "mouseDrags", false);
        row(R"(\e[?1006h)", "mouseSgr", true);
        // The checked mode stands last in the list, so a parser that applied just the first
        // parameter would fail.
        row(R"(\e[?1;25;2004h)", "bracketedPaste", true);
        row(R"(\e[?6;7;2004h\ec)", "bracketedPaste", false);
        // From here on the rows check that the soft reset \e[!p puts modes back to their defaults,
        // which for the cursor means visible.
        row(R"(\e[4h\e[!p)", "insert", false);
        row(R"(\e[?6h\e[!p)", "origin", false);
        row(R"(\e[?25l\e[!p)", "cursorVisible", true);
        row(R"(\e[?1h\e[!p)", "cursorKeysApplication", false);
    }
    void modes() {
        QFETCH(QByteArray, input);
        QFETCH(QString, mode);
        QFETCH(bool, on);
        TerminalProbe probe(6, 3);
        probe.feed(input);
        const TerminalModes& m = probe.term.modes();
        // The names turn the fields into values that a table can select. Clicks and drags are two
        // values of a single mouse field, so they can't both be true.
        const std::map<QString, bool> state{
            {"cursorKeysApplication", m.cursorKeysApplication},
            {"keypadApplication", m.keypadApplication},
            {"origin", m.origin},
            {"autoWrap", m.autoWrap},
            {"cursorVisible", m.cursorVisible},
            {"insert", m.insert},
            {"bracketedPaste", m.bracketedPaste},
            {"synchronizedOutput", m.synchronizedOutput},
            {"alternateScreen", m.alternateScreen},
            {"mouseClicks", m.mouse == TerminalModes::Mouse::Clicks},
            {"mouseDrags", m.mouse == TerminalModes::Mouse::Drags},
            {"mouseSgr", m.mouseSgr},
        };
        // A misspelt mode name in the table fails here; without the check, at() would throw out of
        // the test.
        QVERIFY(state.count(mode));
        QCOMPARE(state.at(mode), on);
    }

    void alternateScreen_data() {
        addColumns();
        const QSize s(6, 2);
        row("1049 shows a clear screen", s, R"(main\e[?1049h)", "....../......", {4, 0});
        // The text and the move on the alternate screen must not leak: main is back and the cursor
        // returns to column 4 of row 0, where it was when 1049 was set.
        row("1049 reset shows the main screen and restores the cursor", s,
            R"(main\e[?1049hx\e[2;1Hy\e[?1049l)", "main../......", {4, 0});
        // In this input the h ends the sequence and old is the text printed on the alternate
        // screen.
        row("1049 clears what was left on the alternate screen", s,
            R"(\e[?1049hold\e[?1049l\e[?1049h)", "....../......", {0, 0});
        // Mode 47 shares the cursor between screens: x goes to column 2, after ab. It clears
        // nothing, so x is there again on the second visit; the 1047 row differs just in that.
        row("47 keeps the cursor and the alternate text", s, R"(ab\e[?47hx\e[?47l\e[?47h)",
            "..x.../......", {3, 0});
        row("1047 reset clears the alternate screen", s, R"(ab\e[?1047hx\e[?1047l\e[?1047h)",
            "....../......", {3, 0});
        row("1048 saves and restores the cursor", s, R"(ab\e[?1048h\e[2;5H\e[?1048lx)",
            "abx.../......", {3, 0});
        // The main screen saves {2, 1} and the alternate one saves {4, 0}. After the return, DECRC
        // must give {2, 1}, so x is at column 2 of row 1. A shared slot would put it on row 0.
        row("DECSC on the alternate screen is its own", s,
            R"(\e[2;3H\e7\e[?1049h\e[1;5H\e7\e[?1049l\e8x)", "....../..x...", {3, 1});
    }
    void alternateScreen() { checkScreen(); }

    void damage_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("rows");
        const auto row = [](const char* name, const char* input, const char* rows) {
            QTest::newRow(name) << QByteArray(input) << QString(rows);
        };
        row("printing", "x", "0");
        row("printing elsewhere", R"(\e[3;1Hx)", "2");
        // x goes to the last column of row 1 and y wraps to row 2, so both rows are reported.
        row("a wrap", R"(\e[2;6Hxy)", "1,2");
        // Cursor motion changes no cell and so marks no row. Code that draws the cursor from the
        // damage alone would miss such moves.
        row("cursor motion", R"(\e[3;4H\e[A\r\b\t)", "");
        row("the pen", R"(\e[31;42m)", "");
        row("a title", R"(\e]0;t\a)", "");
        row("EL", R"(\e[2;1H\e[K)", "1");
        row("ICH", R"(\e[4;1H\e[@)", "3");
        row("a scroll", R"(\e[4;1H\n)", "0,1,2,3");
        // Just the rows inside the margins are marked, although the scroll moves whole lines.
        row("a scroll in a region", R"(\e[2;3r\e[3;1H\n)", "1,2");
        row("IL in a region", R"(\e[2;3r\e[2;1H\e[L)", "1,2");
        row("ED 0", R"(\e[3;1H\e[J)", "2,3");
        row("ED 2", R"(\e[2J)", "0,1,2,3");
        row("the alternate screen", R"(\e[?1049h)", "0,1,2,3");
    }
    // The probe must start without damage, or the rows marked by the input couldn't be told apart.
    // The overall flag has to agree with the list of rows, in the empty case too.
    void damage() {
        QFETCH(QByteArray, input);
        QFETCH(QString, rows);
        TerminalProbe probe(6, 4);
        QVERIFY(!probe.term.anyDamage());
        probe.feed(input);
        QCOMPARE(probe.damagedRows(), rows);
        QCOMPARE(probe.term.anyDamage(), !rows.isEmpty());
    }

    void diagnostics_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("trace");
        QTest::addColumn<QStringList>("lines");
        // The text names two CRs, yet one such line is expected for one CR. The doubled
        // backslashes make \x0d appear as written text.
        const QString cr = "<CR><CR> ( \\x0d\\x0d )";
        const auto row = [](const char* name, const char* input, bool trace,
                            const QStringList& lines) {
            QTest::newRow(name) << QByteArray(input) << trace << lines;
        };
        // Three CRs give three lines; the pair at the end isn't merged into one.
        row("a line per CR", R"(a\r\nb\r\r)", true, {cr, cr, cr});
        row("no CR line with trace off", R"(a\r\n\r)", false, {});
        row("unknown CSI", R"(\e[5y)", true, {"Unsupported control sequence: ESC [ 5 y"});
        row("unknown CSI without parameters", R"(\e[y)", true,
            {"Unsupported control sequence: ESC [ y"});
        row("unknown private CSI", R"(\e[?5;6y)", true,
            {"Unsupported control sequence: ESC [ ?5;6 y"});
        row("unknown DEC mode", R"(\e[?9999h)", true,
            {"Unsupported control sequence: ESC [ ?9999 h"});
        row("unknown ANSI mode", R"(\e[3l)", true, {"Unsupported control sequence: ESC [ 3 l"});
        row("unknown SGR", R"(\e[1;54m)", true, {"Unsupported control sequence: ESC [ 1;54 m"});
        // Bold is known and adds nothing, while 56 and 54 give one line each. Both lines quote the
        // entire sequence, so they are identical.
        row("a line per unknown SGR parameter", R"(\e[56;1;54m)", true,
            {"Unsupported control sequence: ESC [ 56;1;54 m",
             "Unsupported control sequence: ESC [ 56;1;54 m"});
        row("an attribute never drawn", R"(\e[6m)", true,
            {"Unsupported control sequence: ESC [ 6 m"});
        row("blink is drawn, rapid blink never", R"(\e[5;6m)", true,
            {"Unsupported control sequence: ESC [ 5;6 m"});
        row("erase in line past 2", R"(\e[3K)", true, {"Unsupported control sequence: ESC [ 3 K"});
        row("erase in display past 3", R"(\e[4J)", true,
            {"Unsupported control sequence: ESC [ 4 J"});
        row("C0 without action", R"(\x01\x1c\x1f)", true,
            {"Unsupported special char: # 0x1", "Unsupported special char: # 0x1c",
             "Unsupported special char: # 0x1f"});
        row("BEL is not logged", R"(\a)", true, {});
        row("ENQ is not logged", R"(\x05)", true, {});
        row("supported sequences are not logged", R"(\e[2J\e[H\e[31;1m\e[?25l\e[4h\e[?1049h\e(0)",
            true, {});
        row("unknown ESC", R"(\eZ)", true, {"Unsupported control sequence: ESC Z"});
        // The bodies must not be printed or logged, whether the string ends with BEL or with ESC
        // \.
        row("unknown strings are consumed silently", R"(\e]777;notify;x\a\eP1;2|junk\e\\\e_x\e\\)",
            true, {});
        row("nothing with trace off", R"(\e[5y\x01\e[?9999h)", false, {});
    }
    void diagnostics() {
        QFETCH(QByteArray, input);
        QFETCH(bool, trace);
        QFETCH(QStringList, lines);
        TerminalSettings settings = defaultTerminalSettings();
        settings.trace = trace;
        TerminalProbe probe(6, 3, settings);
        probe.feed(input);
        // The lists are compared whole, so an extra line, a missing one or a different order fails
        // the row.
        QCOMPARE(probe.takeDiagnostics(), lines);
    }

    void bell() {
        TerminalProbe probe(6, 3);
        // \ab is BEL followed by the letter b. The bell is counted and takes no cell, so a and b
        // stay next to each other.
        probe.feed(R"(a\ab\a)");
        QCOMPARE(probe.bells, 2);
        QCOMPARE(probe.row(0), "ab....");
    }

    void crCrClearsLine_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("clears");
        QTest::addColumn<QString>("cells");
        QTest::newRow("two CRs clear the line") << QByteArray(R"(ab\r\r)") << true << "......";
        QTest::newRow("one CR does not") << QByteArray(R"(ab\r)") << true << "ab....";
        // Six letters fill the only row and leave a wrap pending. The CRs must work on that same
        // row; a wrap would have scrolled it away.
        QTest::newRow("after a full line") << QByteArray(R"(abcdef\r\r)") << true << "......";
        QTest::newRow("off: two CRs keep the line") << QByteArray(R"(ab\r\r)") << false << "ab....";
    }
    void crCrClearsLine() {
        QFETCH(QByteArray, input);
        QFETCH(bool, clears);
        QFETCH(QString, cells);
        TerminalSettings settings = defaultTerminalSettings();
        settings.crCrClearsLine = clears;
        TerminalProbe probe(6, 1, settings);
        probe.feed(input);
        QCOMPARE(probe.cells(), cells);
        QCOMPARE(probe.cursor(), QPoint(0, 0));
    }

    void text() {
        TerminalProbe probe(8, 3);
        // Trailing blanks are cut and leading ones are kept: row 0 loses its two spaces, row 2
        // keeps them. The second cell of the wide character adds nothing, the mark stays with its
        // e, and the full text ends each row, empty ones included, with a newline.
        probe.feed("a\u4e2de\u0301  \r\n\r\n  x");
        QCOMPARE(probe.term.rowText(0), std::string("a\u4e2de\u0301"));
        QCOMPARE(probe.term.rowText(1), std::string());
        QCOMPARE(probe.term.screenText(), std::string("a\u4e2de\u0301\n\n  x\n"));
    }

    // Counts far past the screen are bounded, not carried out one by one.
    void hugeCounts() {
        TerminalProbe probe(6, 3);
        probe.feed(R"(x\e[65535b\e[65535@\e[65535P\e[65535L\e[65535M\e[65535X)");
        // Scrolling by more than the height blanks the screen, so the expected cells don't depend
        // on what the earlier sequences left. The final CUP is bounded to the last column and row.
        probe.feed(R"(\e[65535S\e[65535T\e[65535I\e[65535Z\e[65535;65535H)");
        QCOMPARE(probe.cursor(), QPoint(5, 2));
        QCOMPARE(probe.cells(), "....../....../......");
    }

    // Hostile streams, a few bytes each for a screen of work: a bounded feed
    // stops after about its bound of cells (a few screens at most beyond,
    // from the control or the run of text that crossed it), whatever the
    // bytes, and feeding the rest step by step leaves the screen and the
    // scrollback as one unbounded feed does.
    void boundedFeedDoesBoundedWork_data() {
        QTest::addColumn<QByteArray>("unit");
        QTest::newRow("REP of 65535") << unescape(R"(a\e[65535b)");
        // No letter stands between these repeats, so they rely on the z at the start of the
        // stream; without a character before it REP does nothing.
        QTest::newRow("REP of 1") << unescape(R"(\e[b)");
        QTest::newRow("erase the screen") << unescape(R"(\e[2J)");
        QTest::newRow("scroll the screen") << unescape(R"(\e[999S)");
        QTest::newRow("insert lines at the top") << unescape(R"(\e[H\e[99L)");
        QTest::newRow("alignment pattern") << unescape(R"(\e#8)");
        QTest::newRow("the alternate screen and back") << unescape(R"(\e[?1049h\e[?1049l)");
        QTest::newRow("yes") << QByteArray("y\n");
        QTest::newRow("wide characters and marks") << QByteArray("\xe4\xb8\xad\xcc\x81x");
    }
    void boundedFeedDoesBoundedWork() {
        QFETCH(QByteArray, unit);
        constexpr int columns = 80, rows = 24;
        constexpr size_t bound = 20000;
        // The stream is built from real bytes, so it goes through feedRaw and feed on the model
        // itself. Unescaping it a second time would be wrong.
        QByteArray stream = unescape(R"(\e[31mz)");
        while (stream.size() < 256 * 1024)
            stream += unit;
        TerminalSettings settings = defaultTerminalSettings();
        settings.maxLogLines = 100;
        TerminalProbe whole(columns, rows, settings), stepped(columns, rows, settings);
        whole.feedRaw(stream);

        size_t from = 0;
        int steps = 0;
        while (from < size_t(stream.size())) {
            // feed may take less than it is offered: it stops once the work passes the bound and
            // returns the number of bytes it took. The caller has to offer the rest again from
            // there.
            const size_t taken =
                stepped.term.feed(stream.constData() + from, size_t(stream.size()) - from, bound);
            // A step that took nothing would make this loop endless.
            QVERIFY(taken > 0);
            // The margin is three screens of cells: 20000 + 3 * 80 * 24 = 25760. The message shows
            // the actual work when a control goes beyond that.
            QVERIFY2(stepped.term.workDone() <= bound + 3 * columns * rows,
                     qPrintable(QString::number(stepped.term.workDone())));
            from += taken;
            ++steps;
        }
        // More than one step proves that the bound really cut the stream. With a single step the
        // comparisons below would say nothing about resuming.
        QVERIFY(steps > 1);
        QCOMPARE(stepped.cells(), whole.cells());
        QCOMPARE(stepped.cursor(), whole.cursor());
        // The sizes are compared first, so the loop reads the same existing rows from both probes.
        QCOMPARE(stepped.term.historySize(), whole.term.historySize());
        for (int i = 0; i < whole.term.historySize(); ++i)
            QCOMPARE(stepped.historyRow(i), whole.historyRow(i));
    }

    void pendingWrapIsReported() {
        TerminalProbe probe(6, 2);
        probe.feed("abcdef");
        QVERIFY(probe.term.cursor().pendingWrap);
        QVERIFY(!probe.term.line(0).wrapped);
        probe.feed("g");
        QVERIFY(!probe.term.cursor().pendingWrap);
        QVERIFY(probe.term.line(0).wrapped);
        QVERIFY(!probe.term.line(1).wrapped);
    }
};

// This main creates no application object, so tests added here can't rely on an event loop or on
// GUI classes.
QTEST_APPLESS_MAIN(TerminalTest)
#include "tst_terminal.moc"
