// The scrollback: which lines go to it, its bound, its compact lines, and
// how a resize moves rows between it and the screen (the rewrapping itself
// is tst_reflow's).
#include "TerminalProbe.h"

#include "screen/model/StoredLine.h"

#include <QTest>

namespace {

// Lines "1", "2", … "n", each ended by CR LF but the last.
QByteArray numbered(int n) {
    QByteArray out;
    // There are n - 1 line ends, so the cursor stays on the last number. On a screen of r rows
    // exactly n - r lines scroll off: numbered(5) on three rows leaves "1" and "2" in the
    // scrollback.
    for (int i = 1; i <= n; ++i)
        out += QByteArray::number(i) + (i < n ? "\r\n" : "");
    return out;
}

// Lists the oldest line first. Each line is text at the screen's width, with '.' for a blank cell
// and '_' for the second half of a wide character.
QStringList history(const TerminalProbe& probe) {
    QStringList out;
    for (int i = 0; i < probe.term.historySize(); ++i)
        out << probe.historyRow(i);
    return out;
}

} // namespace

class ScrollbackTest : public QObject {
    Q_OBJECT

private slots:
    // All rows start on an empty 4x3 screen. The inputs hold real escape bytes and go through
    // feedRaw().
    void whatIsKept_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QStringList>("history");
        QTest::addColumn<QString>("cells");
        const auto row = [](const char* name, const QByteArray& input, const QStringList& history,
                            const char* cells) {
            QTest::newRow(name) << input << history << QString(cells);
        };
        row("lines scrolled off the top", numbered(5), {"1...", "2..."}, "3.../4.../5...");
        // Sixteen characters make four rows of four, so one scrolls off. The last row is exactly
        // full, and its wrap waits for a next character; otherwise "efgh" would be gone as well.
        row("a wrapped line", "abcdefghijklmnop", {"abcd"}, "efgh/ijkl/mnop");
        row("SU from the top", numbered(3) + "\x1b[2S", {"1...", "2..."}, "3.../..../....");
        row("a region from the top", "\x1b[1;2r" + numbered(4), {"1...", "2..."}, "3.../4.../....");
        row("a region below the top keeps none", "\x1b[2;3r\x1b[2;1H" + numbered(4), {},
            "..../3.../4...");
        // The cells end up just as after SU above; only the scrollback tells the two apart.
        row("DL keeps none", numbered(3) + "\x1b[H\x1b[2M", {}, "3.../..../....");
        row("the alternate screen keeps none", "\x1b[?1049h" + numbered(5), {}, "3.../4.../5...");
        row("ED 2 keeps none", numbered(3) + "\x1b[2J", {}, "..../..../....");
        row("ED 3 clears it", numbered(5) + "\x1b[3J", {}, "3.../4.../5...");
    }
    void whatIsKept() {
        QFETCH(QByteArray, input);
        QFETCH(QStringList, history);
        QFETCH(QString, cells);
        TerminalProbe probe(4, 3);
        probe.feedRaw(input);
        // The fetched variable hides the helper of the same name, hence the leading colons.
        QCOMPARE(::history(probe), history);
        QCOMPARE(probe.cells(), cells);
    }

    // The nine lines printed on the alternate screen scroll six off its top. Neither they nor the
    // screen's own cells may reach what the normal screen shows on return.
    void alternateScreenHidesIt() {
        TerminalProbe probe(4, 3);
        probe.feedRaw(numbered(5));
        probe.feed(R"(\e[?1049h)");
        QCOMPARE(probe.term.historySize(), 0);
        probe.feedRaw(numbered(9));
        probe.feed(R"(\e[?1049l)");
        QCOMPARE(history(probe), (QStringList{"1...", "2..."}));
        QCOMPARE(probe.cells(), "3.../4.../5...");
    }

    // With a limit of 100 the log (the scrollback and the screen's rows)
    // never holds more than 99 lines; when it would reach 100 it drops at
    // once to just under half: 48 lines, and the new one makes 49.
    void trimming() {
        TerminalSettings settings = defaultTerminalSettings();
        settings.maxLogLines = 100;
        TerminalProbe probe(4, 10, settings);
        // Starts on the bottom row, so that every line fed below scrolls exactly one line into the
        // scrollback and sizes[i] belongs to line i + 1.
        probe.feed(R"(\e[10;1H)");
        QList<int> sizes;
        for (int i = 0; i < 300; ++i) {
            probe.feed(R"(x\r\n)");
            sizes << probe.term.historySize();
            QVERIFY(probe.term.historySize() + probe.term.rows() <= 99);
        }
        // After 89 lines the log holds 89 + 10 rows = 99, the most allowed. The next line cuts it
        // to 49, of which 10 are the screen's, leaving 39.
        QCOMPARE(sizes[88], 89);
        QCOMPARE(sizes[89], 39);
        // Fifty more lines fill the log again, 39 + 50 = 89, and the one after that trims it
        // again. The cycle is thus 51 lines long.
        QCOMPARE(sizes[89 + 50], 89);
        QCOMPARE(sizes[90 + 50], 39);
    }

    // A limit too small for the screen is raised so that the screen's rows
    // are never what gets dropped.
    void limitBelowTheScreen() {
        TerminalSettings settings = defaultTerminalSettings();
        settings.maxLogLines = 3;
        TerminalProbe probe(4, 10, settings);
        probe.feedRaw(numbered(200));
        QCOMPARE(probe.row(9), "200.");
        QCOMPARE(probe.row(0), "191.");
        QVERIFY(probe.term.historySize() > 0);
        // 190 lines have scrolled off, so this upper bound shows that the raised limit still trims
        // and has not become unlimited.
        QVERIFY(probe.term.historySize() < 2 * 10 + 4);
    }

    // Colours, attributes, wide characters and combining marks come back from
    // the compact line as they were.
    void storedLineRoundTrip_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("plain") << QByteArray("plain text");
        QTest::newRow("colours") << QByteArray(R"(\e[31ma\e[42mb\e[38;5;200mc\e[48;2;1;2;3md)");
        QTest::newRow("attributes") << QByteArray(R"(\e[1ma\e[3;4mb\e[7;9mc\e[0md)");
        QTest::newRow("wide") << QByteArray("a\u4e2db\U0001f600");
        QTest::newRow("combining") << QByteArray("e\u0301\u0302\u4e2d\u0301x");
        // The erased cells hold no text but do have a background, so the compact form may not drop
        // them as it drops untouched cells at the end of a line.
        QTest::newRow("erased with a background") << QByteArray(R"(ab\e[44m\e[K\e[m)");
        // The gaps were skipped by cursor moves and never printed, but they must still be there to
        // keep "b" in column 4 and "c" in column 8, counted from zero.
        QTest::newRow("blanks inside") << QByteArray(R"(a\e[5Gb\e[31m\e[9Gc)");
        QTest::newRow("a full line") << QByteArray("0123456789");
    }
    void storedLineRoundTrip() {
        QFETCH(QByteArray, input);
        TerminalProbe probe(10, 2);
        probe.feed(input);
        // A copy, taken before the line leaves the screen; row 0 shows another line after the
        // scroll.
        const Line original = probe.term.line(0);
        // The screen has two rows, so one line feed from the second pushes out exactly the line
        // under test.
        probe.feed(R"(\e[2;1H\n)");
        QCOMPARE(probe.term.historySize(), 1);
        const Line back = probe.term.historyLine(0);
        QCOMPARE(back.width(), original.width());
        for (int x = 0; x < original.width(); ++x) {
            QVERIFY2(back[x] == original[x], qPrintable(QString("column %1").arg(x)));
            // Marks are compared apart from the cells, so that a lost accent fails even where the
            // cells are equal.
            QVERIFY2(back.marksAt(x) == original.marksAt(x),
                     qPrintable(QString("column %1").arg(x)));
        }
        // A stored line is given the width to expand to; the trailing blanks it leaves out cannot
        // tell it.
        QCOMPARE(StoredLine(original).expand(10).wrapped, original.wrapped);
    }

    // A line of plain text costs about its text, not a cell per column.
    void storedLineIsCompact() {
        Line line(80);
        for (int x = 0; x < 80; ++x)
            line.put(x, U'a' + char32_t(x % 26), Pen(), 1);
        // Eighty ASCII letters, one byte each.
        QCOMPARE(StoredLine(line).text().size(), size_t(80));
        Line shortLine(80);
        shortLine.put(0, U'x', Pen(), 1);
        // The 79 untouched columns after the "x" take no room in the text.
        QCOMPARE(StoredLine(shortLine).text(), std::string("x"));
    }

    // The flag sits on the line that runs on, not on its continuation: "abcd" has it, while
    // "efgh", ended by a line end, does not.
    void wrappedFlagIsKept() {
        TerminalProbe probe(4, 2);
        probe.feed("abcdefgh\r\nx\r\ny");
        QCOMPARE(history(probe), (QStringList{"abcd", "efgh"}));
        QVERIFY(probe.term.historyLine(0).wrapped);
        QVERIFY(!probe.term.historyLine(1).wrapped);
    }

    // Stored lines are wrapped again at another width, as the screen's are.
    void historyAtAnotherWidth() {
        TerminalProbe probe(6, 2);
        // The text is exactly six columns wide, as the wide character counts for two. The first
        // line end moves to the second row, and the other two push out the text and then one blank
        // line.
        probe.feed("ab\u4e2dcd\r\n\r\n\r\n");
        QCOMPARE(history(probe), (QStringList{"ab中_cd", "......"}));
        probe.term.resize(9, 2);
        QCOMPARE(probe.historyRow(0), "ab中_cd...");
        probe.term.resize(3, 2);
        // After "ab" one column is left, too few for the wide character, so that cell stays blank
        // and the character starts the next row. The blank line remains a line of its own.
        QCOMPARE(history(probe), (QStringList{"ab.", "中_c", "d..", "..."}));
    }
};

class ResizeTest : public QObject {
    Q_OBJECT

private slots:
    // Sizes are columns by rows; cursor positions are column and row, both from zero.
    void resize_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("cells");
        QTest::addColumn<QPoint>("cursor");
        QTest::addColumn<QStringList>("history");
        const auto row = [](const char* name, const QByteArray& input, QSize size,
                            const char* cells, QPoint cursor, const QStringList& history) {
            QTest::newRow(name) << input << size << QString::fromUtf8(cells) << cursor << history;
        };
        // The cursor goes with its text: six characters at four columns leave it after the "f", in
        // column 2 of row 1.
        row("narrower wraps the rows again", "abcdef", {4, 4}, "abcd/ef../..../....", {2, 1}, {});
        row("wider pads the rows", "abc", {8, 4}, "abc...../......../......../........", {3, 0},
            {});
        row("narrower through a wide character moves it down", "abc\u4e2d", {4, 4},
            "abc./\u4e2d_../..../....", {2, 1}, {});
        row("shorter: rows above the cursor go to the scrollback", numbered(4), {6, 2},
            "3...../4.....", {1, 1}, {"1.....", "2....."});
        row("shorter: blank rows below the cursor go first", numbered(2), {6, 2}, "1...../2.....",
            {1, 1}, {});
        // Two rows have to go. The blank one below the text goes first, then "1" from the top,
        // which moves the cursor from row 1 to row 0.
        row("shorter: then rows above the cursor", numbered(3) + "\x1b[2;1H", {6, 2},
            "2...../3.....", {0, 0}, {"1....."});
        row("taller: rows come back from the scrollback", numbered(6), {6, 6},
            "1...../2...../3...../4...../5...../6.....", {1, 5}, {});
        // One line comes back from the scrollback and moves the cursor from row 3 to row 4; the
        // other two new rows are blank ones at the bottom.
        row("taller than the scrollback: new rows below", numbered(5), {6, 7},
            "1...../2...../3...../4...../5...../....../......", {1, 4}, {});
        row("erased text does not come back", numbered(4) + "\x1b[H\x1b[2J", {6, 6},
            "....../....../....../....../....../......", {0, 0}, {});
        // "1" and "2" were already in the scrollback, where ED 2 does not reach. ED 3 has to drop
        // them, or the taller screen would bring them back.
        row("clear's text does not come back", numbered(6) + "\x1b[H\x1b[2J\x1b[3J", {6, 6},
            "....../....../....../....../....../......", {0, 0}, {});
    }
    // Starts at 6x4.
    void resize() {
        QFETCH(QByteArray, input);
        QFETCH(QSize, size);
        QFETCH(QString, cells);
        QFETCH(QPoint, cursor);
        QFETCH(QStringList, history);
        TerminalProbe probe(6, 4);
        probe.feedRaw(input);
        probe.term.resize(size.width(), size.height());
        QCOMPARE(probe.cells(), cells);
        QCOMPARE(probe.cursor(), cursor);
        QCOMPARE(::history(probe), history);
        // The damaged rows come as a comma-separated list, so commas plus one is their number: a
        // resize must mark every row for repainting. An empty list would count as one, which no
        // size in the table accepts.
        QCOMPARE(probe.damagedRows().count(',') + 1, size.height());
    }

    // Shrinking and growing again gives back what was there, and nothing
    // that was erased.
    void shrinkAndGrow_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("cells");
        QTest::newRow("text") << numbered(4) << "1...../2...../3...../4.....";
        QTest::newRow("after ED 2 with the cursor below") << numbered(4) + "\x1b[2J"
                                                          << "....../....../....../......";
        QTest::newRow("after ED 2 with the cursor home") << numbered(4) + "\x1b[H\x1b[2J"
                                                         << "....../....../....../......";
    }
    void shrinkAndGrow() {
        QFETCH(QByteArray, input);
        QFETCH(QString, cells);
        TerminalProbe probe(6, 4);
        probe.feedRaw(input);
        // At one row nearly the whole screen has to pass through the scrollback, and the next
        // resize must fetch it back from there.
        probe.term.resize(3, 1);
        probe.term.resize(6, 4);
        QCOMPARE(probe.cells(), cells);
    }

    // Both screens are resized, also the hidden one. The normal screen moves "1" and "2" to its
    // scrollback while the alternate one is shown, and gets them back when it grows again.
    void alternateScreen() {
        TerminalProbe probe(6, 4);
        probe.feedRaw(numbered(4));
        probe.feed(R"(\e[?1049h\e[Halt)");
        probe.term.resize(6, 2);
        QCOMPARE(probe.cells(), "alt.../......");
        QCOMPARE(probe.cursor(), QPoint(3, 0));
        probe.feed(R"(\e[?1049l)");
        QCOMPARE(probe.cells(), "3...../4.....");
        QCOMPARE(probe.cursor(), QPoint(1, 1));
        QCOMPARE(history(probe), (QStringList{"1.....", "2....."}));
        probe.term.resize(6, 4);
        QCOMPARE(probe.cells(), "1...../2...../3...../4.....");
    }

    // The cursor is on the last of four rows, so the rows above it have to go; cutting from the
    // bottom would lose both the cursor and its text.
    void alternateScreenKeepsTheCursorVisible() {
        TerminalProbe probe(6, 4);
        probe.feed(R"(\e[?1049h\e[4;1Hbottom)");
        probe.term.resize(6, 2);
        QCOMPARE(probe.cursor().y(), 1);
        QCOMPARE(probe.row(1), "bottom");
    }

    // A full row leaves the cursor waiting to wrap. Once there is a seventh column, the "x"
    // belongs in it, not on the next row.
    void pendingWrapEndsOnAWiderScreen() {
        TerminalProbe probe(6, 2);
        probe.feed("abcdef");
        probe.term.resize(8, 2);
        probe.feed("x");
        QCOMPARE(probe.cells(), "abcdefx./........");
    }

    // A resize between two reads leaves a sequence or a character in the
    // middle untouched.
    void resizeInsideASequence() {
        TerminalProbe probe(6, 4);
        // The first half of a sequence that sets red. The next read ends it, prints "x" and breaks
        // off again, after two of the three bytes of a character.
        probe.feedRaw("\x1b[3");
        probe.term.resize(8, 3);
        probe.feedRaw("1mx\xe4\xb8");
        probe.term.resize(10, 2);
        probe.feedRaw("\xad");
        QCOMPARE(probe.row(0), "x中_.......");
        QCOMPARE(probe.term.cell(0, 0).fg, Color::indexed(1));
    }

    void newColumnsHaveTabStops() {
        TerminalProbe probe(6, 1, eightColumnTabs());
        probe.term.resize(20, 1);
        probe.feed(R"(\t\tx)");
        // The stops at 8 and 16 both lie in columns the screen did not have at first. Two tabs
        // reach column 16, and the "x" moves the cursor to 17.
        QCOMPARE(probe.cursor(), QPoint(17, 0));
    }

    void regionIsReset() {
        TerminalProbe probe(6, 4);
        probe.feed(R"(\e[2;3r)");
        probe.term.resize(6, 5);
        // Rows count from zero and the bottom is inclusive: 0 to 4 is the whole new height of
        // five, not the old region and not the old height.
        QCOMPARE(probe.term.scrollTop(), 0);
        QCOMPARE(probe.term.scrollBottom(), 4);
    }

    // Sizes below one cell are taken as one cell.
    void degenerateSizes() {
        TerminalProbe probe(6, 4);
        probe.feedRaw(numbered(4));
        probe.term.resize(0, -3);
        QCOMPARE(probe.term.columns(), 1);
        QCOMPARE(probe.term.rows(), 1);
        // On one column the wide character has no room for its second cell. This and the next
        // inputs only have to run without harm; the test compares sizes, not text.
        probe.feed("ab\u4e2d");
        probe.feed(R"(\r\n\e[5;5H\e[2J)");
        probe.term.resize(6, 4);
        QCOMPARE(probe.term.columns(), 6);
    }
};

int main(int argc, char** argv) {
    ScrollbackTest scrollback;
    ResizeTest resize;
    // The single | runs both classes even if one fails, and the result is zero only when both
    // pass. C++ does not fix which operand runs first, so neither class may rely on the other.
    return QTest::qExec(&scrollback, argc, argv) | QTest::qExec(&resize, argc, argv);
}
#include "tst_scrollback.moc"
