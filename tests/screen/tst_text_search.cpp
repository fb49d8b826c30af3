// Searching the scrollback and the screen: bytes in, a text to find, the
// matches out as "row,column-row,column" (start, then the end after the last
// cell; rows below 0 are the scrollback's).
#include "TerminalProbe.h"

#include "screen/model/TextSearch.h"

#include <QTest>

namespace {

// The row goes first and keeps its sign, so a place in the scrollback reads "-2,4" and a match
// that starts there reads "-2,4--1,1".
QString place(const TextSearch::Place& p) {
    return QString("%1,%2").arg(p.row).arg(p.column);
}

// No matches give an empty string, which is what the rows for text that isn't found expect.
QString describe(const std::vector<TextSearch::Match>& matches) {
    QStringList out;
    for (const TextSearch::Match& m : matches)
        out << place(m.start) + "-" + place(m.end);
    return out.join(' ');
}

} // namespace

class TextSearchTest : public QObject {
    Q_OBJECT

private slots:
    void matches_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("foldCase");
        QTest::addColumn<QString>("matches");
        const auto row = [](const char* name, const char* input, const char* text, bool fold,
                            const char* matches) {
            QTest::newRow(name) << QByteArray(input) << QString::fromUtf8(text) << fold
                                << QString(matches);
        };
        // On a screen of 6x3.
        row("plain", "one two\\r\\ntwo", "two", true, "0,4-1,1 2,0-2,3");
        row("case folded", "Hello\\r\\nhELLO\\r\\nhello", "hello", true, "0,0-0,5 1,0-1,5 2,0-2,5");
        row("case kept when asked", "Hello\\r\\nhELLO\\r\\nhello", "hello", false, "2,0-2,5");
        row("letters beyond ASCII fold", "\u00c4RG \u0416\\r\\n\u00e4rg \u0436", "\u00e4rg \u0436",
            true, "0,0-0,5 1,0-1,5");
        // Six columns split the input into "abcdef" and "ghij": e stands at 0,4 and g at 1,0, so
        // the end is 1,1.
        row("across a wrap", "abcdefghij", "efg", true, "0,4-1,1");
        // The blank after "hello" fills the last cell of row 0. Trimming blanks at the end of a
        // wrapped row would lose this match.
        row("blanks at a wrap count", "hello world", "o w", true, "0,4-1,1");
        // Five rows on a screen of three push two into the scrollback, so "hello " is row -2 and
        // "world" row -1.
        row("blanks at a wrap in the scrollback count", "hello world\\r\\n2\\r\\n3\\r\\n4", "o w",
            true, "-2,4--1,1");
        row("not across a hard line end", "abc\\r\\ndef", "cd", true, "");
        // 21 letters take four rows; "abcdef" scrolls off to row -1, and the match runs from its
        // last cell into row 0.
        row("across the scrollback into the screen", "abcdefghijklmnopqrstu", "fgh", true,
            "-1,5-0,2");
        row("in the scrollback", "find\\r\\n2\\r\\n3\\r\\n4\\r\\nfind", "find", true,
            "-2,0--2,4 2,0-2,4");
        row("wide characters count two cells", "\u4e2d\u6587x\u4e2d", "\u6587x", true, "0,2-0,5");
        // Column 5 is too narrow for the wide character, which moves to row 1. The cell left empty
        // must not come between the two characters of the match.
        row("a wide character moved past the edge", "abcde\u4e2d\u6587", "e\u4e2d", true,
            "0,4-1,2");
        // The mark shares the cell of its e, so five code points end at column 4. The second word
        // has no mark and must not match.
        row("combining marks are part of the text", "cafe\u0301 cafe", "cafe\u0301", true,
            "0,0-0,4");
        // The search goes on from the end of a match; going on one cell later would add 0,1-0,3.
        row("non-overlapping", "aaaa", "aa", true, "0,0-0,2 0,2-0,4");
        row("nothing", "abc", "x", true, "");
    }
    void matches() {
        QFETCH(QByteArray, input);
        QFETCH(QString, text);
        QFETCH(bool, foldCase);
        QFETCH(QString, matches);
        TerminalProbe probe(6, 3);
        probe.feed(input);
        const TextSearch search(text.toStdString(), foldCase);
        // Both rows are part of the range: the oldest line of the scrollback and 2, the bottom row
        // of the screen.
        QCOMPARE(describe(search.within(probe.term, -probe.term.historySize(), 2)), matches);
    }

    // Next and previous from a place, going round past either end. The
    // matches are at -1,1  0,3  2,0  2,4.
    void next_data() {
        QTest::addColumn<QPoint>("from"); // x column, y row
        QTest::addColumn<bool>("forward");
        QTest::addColumn<QString>("found");
        QTest::newRow("forward, same row") << QPoint(0, -1) << true << "-1,1";
        QTest::newRow("forward, the next line") << QPoint(3, 0) << true << "2,0";
        QTest::newRow("forward from a match's start skips it") << QPoint(0, 2) << true << "2,4";
        QTest::newRow("forward goes round") << QPoint(4, 2) << true << "-1,1";
        QTest::newRow("backward, same line") << QPoint(4, 2) << false << "2,0";
        QTest::newRow("backward, the line before") << QPoint(0, 2) << false << "0,3";
        QTest::newRow("backward goes round") << QPoint(1, -1) << false << "2,4";
        // The place is on row 1, the second row of the wrapped line, while the match before it
        // starts on row 0.
        QTest::newRow("from inside a wrapped line") << QPoint(1, 1) << false << "0,3";
    }
    void next() {
        QFETCH(QPoint, from);
        QFETCH(bool, forward);
        QFETCH(QString, found);
        TerminalProbe probe(6, 3);
        // Rows -1 "xab", 0 "xxxabc" wrapping on to 1 "d", 2 "abxxab".
        probe.feed("xab\\r\\nxxxabcd\\r\\nabxxab");
        const TextSearch search("AB");
        // QPoint holds x first but a place holds the row first, hence y before x.
        const auto match = search.next(probe.term, {from.y(), from.x()}, forward);
        QVERIFY(match);
        QCOMPARE(place(match->start), found);
    }

    void nextWithoutMatches() {
        TerminalProbe probe(6, 3);
        probe.feed("abc");
        QVERIFY(!TextSearch("x").next(probe.term, {0, 0}, true));
        QVERIFY(!TextSearch("").next(probe.term, {0, 0}, false));
        // The only match is found again from itself.
        const auto again = TextSearch("b").next(probe.term, {0, 1}, true);
        QVERIFY(again);
        QCOMPARE(place(again->start), "0,1");
    }
};

QTEST_APPLESS_MAIN(TextSearchTest)
#include "tst_text_search.moc"
