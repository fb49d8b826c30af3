// Searching as the view shows it: matches highlighted in the widget's pixels,
// the view scrolled to the current match, next and previous.
#include "ScreenProbe.h"

#include <QTest>

namespace {

const QRgb matchColour = qRgb(0xff, 0xd7, 0x5f);
const QRgb currentColour = qRgb(0xff, 0x87, 0x00);

// Per cell of a row of the view: 'c' the current match's colour, 'm' another
// match's, '.' neither.
QString marks(ScreenProbe& screen, const QImage& picture, int row) {
    const QSize cell = screen.cellSize();
    const QPoint origin = screen.contentsRect().topLeft();
    QString out;
    for (int x = 0; x < screen.terminal().columns(); ++x) {
        // A corner of the cell: glyphs do not reach it.
        const QRgb pixel = picture.pixel(origin.x() + x * cell.width(),
                                         origin.y() + row * cell.height() + cell.height() - 1) &
                           0xffffff;
        out += pixel == (currentColour & 0xffffff) ? 'c'
               : pixel == (matchColour & 0xffffff) ? 'm'
                                                   : '.';
    }
    return out;
}

QString allMarks(ScreenProbe& screen) {
    const QImage picture = screen.picture();
    QStringList rows;
    for (int row = 0; row < screen.terminal().rows(); ++row)
        rows << marks(screen, picture, row);
    return rows.join('/');
}

} // namespace

class SearchViewTest : public QObject {
    Q_OBJECT

private slots:
    void highlights_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("marks");
        // On a screen of 8x3, the cursor left on the last row.
        QTest::newRow("the newest match is the current one")
            << QByteArray("foo bar\r\nbar FOO\r\n") << "foo"
            << "mmm...../....ccc./........";
        QTest::newRow("across a wrap") << QByteArray("abcdefghij\r\n") << "ghi"
                                       << "......cc/c......./........";
        QTest::newRow("wide characters take both cells") << QByteArray("a\xe4\xb8\xad"
                                                                       "b\r\n")
                                                         << "\xe4\xb8\xad"
                                                         << ".cc...../......../........";
        QTest::newRow("nothing found, nothing marked") << QByteArray("foo\r\n") << "x"
                                                       << "......../......../........";
    }
    void highlights() {
        QFETCH(QByteArray, input);
        QFETCH(QString, text);
        QFETCH(QString, marks);
        ScreenProbe screen(8, 3);
        screen.feed(input);
        screen.search(text.toStdString());
        QCOMPARE(allMarks(screen), marks);
    }

    // The view goes to each match in turn, older and newer, round past the
    // ends; an empty text ends the search and its highlights.
    void nextAndPrevious() {
        ScreenProbe screen(10, 4);
        screen.feed("needle 1\r\n");
        for (int i = 0; i < 30; ++i)
            screen.feed("hay\r\n");
        screen.feed("needle 2\r\n");
        for (int i = 0; i < 30; ++i)
            screen.feed("hay\r\n");
        const int history = screen.terminal().historySize();

        QVERIFY(screen.search("NEEDLE"));
        QCOMPARE(screen.currentMatch()->start.row, -28);
        QVERIFY(screen.scrollBack() > 0);
        QVERIFY(allMarks(screen).contains("cccccc"));

        QVERIFY(screen.searchNext(-1));
        QCOMPARE(screen.currentMatch()->start.row, -history);
        QCOMPARE(screen.scrollBack(), history);
        QVERIFY(marks(screen, screen.picture(), 0).startsWith("cccccc"));

        QVERIFY(screen.searchNext(-1)); // round past the oldest line
        QCOMPARE(screen.currentMatch()->start.row, -28);
        QVERIFY(screen.searchNext(1)); // round past the newest
        QCOMPARE(screen.currentMatch()->start.row, -history);
        // The same text again goes on, as next does.
        QVERIFY(screen.search("NEEDLE"));
        QCOMPARE(screen.currentMatch()->start.row, -28);

        QVERIFY(!screen.search("straw"));
        QVERIFY(!screen.currentMatch());
        QVERIFY(screen.search(""));
        QVERIFY(!screen.searchNext(1));
        QVERIFY(!allMarks(screen).contains('m') && !allMarks(screen).contains('c'));
    }

    // A resize while scrolled back keeps the view's top row on its text.
    void resizeKeepsTheView() {
        ScreenProbe screen(10, 4);
        for (int i = 10; i < 40; ++i)
            screen.feed("line " + QByteArray::number(i) + "\r\n");
        screen.scrollDelta(-10);
        const Terminal& model = screen.terminal();
        QCOMPARE(model.historyLine(model.historySize() - screen.scrollBack())[5].ch, U'2');
        QCOMPARE(model.historyLine(model.historySize() - screen.scrollBack())[6].ch, U'7');
        screen.resizeToCells(5, 4);
        const Line top = model.historyLine(model.historySize() - screen.scrollBack());
        QCOMPARE(top[0].ch, U'l');
        QVERIFY(top.wrapped);
        const Line next = model.historyLine(model.historySize() - screen.scrollBack() + 1);
        QCOMPARE(next[0].ch, U'2');
        QCOMPARE(next[1].ch, U'7');
    }

    // ... and the current match on its own.
    void resizeKeepsTheViewAndTheMatch() {
        ScreenProbe screen(10, 4);
        for (int i = 10; i < 40; ++i)
            screen.feed("line " + QByteArray::number(i) + "\r\n");
        QVERIFY(screen.search("line 2"));
        QVERIFY(screen.searchNext(-1)); // "line 28"
        const int back = screen.scrollBack();
        const Terminal& model = screen.terminal();
        const auto topText = [&] {
            const Line top = model.historyLine(model.historySize() - screen.scrollBack());
            QString out;
            for (int x = 0; x < top.width(); ++x)
                out += QChar(char16_t(top[x].ch));
            return out;
        };
        const QString before = topText();
        // Rows from the view's top to the match: each line before it takes
        // two rows at four columns.
        const int below = screen.currentMatch()->start.row + back;
        screen.resizeToCells(4, 4);
        QVERIFY(screen.scrollBack() > back);
        QCOMPARE(topText(), before.left(4));
        QCOMPARE(screen.currentMatch()->start.row + screen.scrollBack(), 2 * below);
        QCOMPARE(screen.currentMatch()->end.row, screen.currentMatch()->start.row + 1);
        QCOMPARE(screen.currentMatch()->end.column, 2);
    }

    // New lines scroll in: the current match stays on its text.
    void currentMatchFollowsItsText() {
        ScreenProbe screen(10, 4);
        screen.feed("needle\r\n");
        QVERIFY(screen.search("needle"));
        QCOMPARE(screen.currentMatch()->start.row, 0);
        for (int i = 0; i < 5; ++i)
            screen.feed("hay\r\n");
        QCOMPARE(screen.currentMatch()->start.row, -3);
        QVERIFY(screen.searchNext(-1));
        QCOMPARE(screen.currentMatch()->start.row, -3);
    }
};

QTEST_MAIN(SearchViewTest)
#include "tst_search_view.moc"
