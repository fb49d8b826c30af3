// Bytes in, cursor and cells out: the interpreter of the child's output on a
// screen of 5 columns and 4 rows.
#include "ScreenProbe.h"

#include "app/utils.h"

#include <QTest>

#include <memory>

// Each test builds its own screen, feeds it bytes as a child would send them and compares what is
// left: the cursor, cells, colours or log lines. Options have to be set before screen() is called,
// since the option tests change them right afterwards and expect the earlier value to hold.
class ControlSequencesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ScreenProbe> screen(int columns = 5, int rows = 4) {
        // The settings are left to the constructor's default argument, which is evaluated anew for
        // each screen.
        return std::make_unique<ScreenProbe>(columns, rows);
    }

private slots:
    // Qt Test calls init() before every data row too, not just once per slot, so each row starts
    // from this call.
    void init() { useDefaultOptions(); }

    void walk_data() {
        QTest::addColumn<QByteArrayList>("parts");
        QTest::addColumn<QPoint>("cursor");
        QTest::addColumn<QString>("cells");
        // Four rows of five cells, joined by '/'. In the expected maps '.' is a cell nothing was
        // written to and '#' one that holds a character.
        const QString blank = "...../...../...../.....";
        // Wraps the bytes in a list of one part, so a case in the table is fed in a single call;
        // the cases that need two calls are added after the loop.
        auto row = [](const QByteArray& bytes, QPoint cursor, const QString& cells) {
            return std::make_tuple(QByteArrayList{bytes}, cursor, cells);
        };
        // A cursor column of 5 is one past the last column and means a wrap is pending: "abcde"
        // ends at (5, 0), and a following f goes to column 0 of the next row and leaves the cursor
        // at (1, 1). Parameters count from 1 but cursors from 0, so ESC [ 3;4 f gives (3, 2). An
        // empty parameter takes no place in the list: in ESC [ ;2 H the 2 becomes the row. Two
        // overflows differ: 2147483648 still moves as far as the screen allows, while a number
        // beyond unsigned long moves one column.
        const struct {
            const char* name;
            std::tuple<QByteArrayList, QPoint, QString> data;
        } rows[] = {
            {"text advances the cursor", row("xyz", {3, 0}, "###../...../...../.....")},
            {"a full line leaves a wrap pending", row("abcde", {5, 0}, "#####/...../...../.....")},
            {"the next character wraps to column 0",
             row("abcdef", {1, 1}, "#####/#..../...../.....")},
            {"CR after a full line stays on it", row("abcde\r", {0, 0}, "#####/...../...../.....")},
            {"LF after a full line feeds one line",
             row("abcde\n", {0, 1}, "#####/...../...../.....")},
            {"LF returns to column 0", row("ab\nc", {1, 1}, "##.../#..../...../.....")},
            {"CR alone does not move down", row("ab\rc", {1, 0}, "##.../...../...../.....")},
            {"BS at column 0 stays", row("\b", {0, 0}, blank)},
            {"BS erases nothing", row("ab\b", {1, 0}, "##.../...../...../.....")},
            {"BS with a wrap pending lands in the last column",
             row("abcde\b", {4, 0}, "#####/...../...../.....")},
            {"TAB to the next stop", row("\t", {2, 0}, blank)},
            {"TAB from a stop goes to the next", row("ab\t", {4, 0}, "##.../...../...../.....")},
            {"TAB stops at the last column", row("\t\t\t", {4, 0}, blank)},
            {"CUU stops at the top row", row("\n\n\x1b[5A", {0, 0}, blank)},
            {"CUU 0 moves one row", row("\n\n\x1b[0A", {0, 1}, blank)},
            {"CUD without parameter", row("\x1b[B", {0, 1}, blank)},
            {"CUD stops at the bottom row", row("\x1b[9B", {0, 3}, blank)},
            {"CUD beyond int", row("\n\x1b[2147483648B", {0, 3}, blank)},
            {"CUF stops at the last column", row("\x1b[99C", {4, 0}, blank)},
            {"CUB", row("abc\x1b[2D", {1, 0}, "###../...../...../.....")},
            {"CUB stops at column 0", row("abc\x1b[9D", {0, 0}, "###../...../...../.....")},
            {"CUB beyond unsigned long counts as 1",
             row("abc\x1b[99999999999999999999999D", {2, 0}, "###../...../...../.....")},
            {"CUP home", row("\n\nab\x1b[H", {0, 0}, "...../...../##.../.....")},
            {"CUP 1;1", row("\n\n\x1b[1;1H", {0, 0}, blank)},
            {"HVP row;column from 1", row("\x1b[3;4f", {3, 2}, blank)},
            {"CUP zero parameters count as 1", row("\n\x1b[0;0H", {0, 0}, blank)},
            {"CUP empty parameters are left out", row("\x1b[;2H", {0, 1}, blank)},
            {"CUP bounded to the screen", row("\x1b[99;99H", {4, 3}, blank)},
            {"CUP beyond int", row("\x1b[4294967296;2147483648H", {4, 3}, blank)},
            {"ED 2 erases the screen and keeps the cursor", row("ab\ncd\x1b[2J", {2, 1}, blank)},
            {"ED 0 erases below the cursor's line only",
             row("a\nb\nc\nd\x1b[2;1H\x1b[J", {0, 1}, "#..../#..../...../.....")},
            {"ED 1 erases above the cursor's line only",
             row("a\nb\nc\nd\x1b[3;1H\x1b[1J", {0, 2}, "...../...../#..../#....")},
            {"ED 3 does nothing", row("a\nb\x1b[3J", {1, 1}, "#..../#..../...../.....")},
            {"EL erases the whole line", row("ab\ncd\x1b[K", {2, 1}, "##.../...../...../.....")},
            {"EL 1 erases nothing", row("ab\x1b[1K", {2, 0}, "##.../...../...../.....")},
            {"ESC ( B is consumed", row("\x1b(Bx", {1, 0}, "#..../...../...../.....")},
            {"ESC % G is consumed", row("\x1b%Gx", {1, 0}, "#..../...../...../.....")},
            {"ESC ] ends at its first letter",
             row("\x1b]0;tab", {2, 0}, "##.../...../...../.....")},
            {"ESC 7 is a whole sequence", row("\x1b\x37x", {1, 0}, "#..../...../...../.....")},
            {"ESC = is a whole sequence", row("\x1b=x", {1, 0}, "#..../...../...../.....")},
            {"ESC abandons a sequence and keeps its parameters",
             row("\x1b[1\x1b[2C", {4, 0}, blank)},
            {"control characters act inside a sequence", row("\x1b[\n2B", {0, 3}, blank)},
            {"DEL is drawn as a glyph", row("\x7f", {1, 0}, "#..../...../...../.....")},
            {"non-Latin characters take a cell each",
             row("\xd0\x96\xe6\xbc\xa2", {2, 0}, "##.../...../...../.....")},
            {"NUL does nothing", row(QByteArray("a\0b", 3), {2, 0}, "##.../...../...../.....")},
        };
        for (const auto& r : rows)
            QTest::newRow(r.name) << std::get<0>(r.data) << std::get<1>(r.data)
                                  << std::get<2>(r.data);
        // The first call ends right after ESC [, so the parser has to keep its state until 1;3H
        // arrives and puts the cursor at row 0, column 2.
        QTest::newRow("a sequence split over two calls")
            << QByteArrayList{"ab\x1b[", "1;3H"} << QPoint(2, 0) << "##.../...../...../.....";
        // The wrap is carried out by the f of the second call, so the pending state must outlive
        // the first.
        QTest::newRow("a wrap pending over two calls")
            << QByteArrayList{"abcde", "f"} << QPoint(1, 1) << "#####/#..../...../.....";
    }
    void walk() {
        QFETCH(QByteArrayList, parts);
        QFETCH(QPoint, cursor);
        QFETCH(QString, cells);
        LogCapture log;
        auto s = screen();
        for (const QByteArray& part : parts)
            s->feed(part);
        // cursor.y counts from the top of all lines, history included; taking off screenOrigin.y
        // gives the row on the live screen.
        QCOMPARE(QPoint(s->cursor.x, s->cursor.y - s->screenOrigin.y), cursor);
        QCOMPARE(s->screenMap(), cells);
    }

    // The bytes e2 96 88 are U+2588, the full block, which fills its cell with the text colour.
    // The expected letter names that colour, with 'f' for the default one; the reverse cases write
    // a space instead, so that the background is what fills the cell.
    void colours_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("cells");
        QTest::newRow("default pen") << QByteArray("\xe2\x96\x88") << "f....";
        // The 1 must neither change the colour nor stop the 32 after it from being applied.
        QTest::newRow("bold is accepted, green") << QByteArray("\x1b[1;32m\xe2\x96\x88") << "g....";
        QTest::newRow("each of the eight")
            << QByteArray("\x1b[30m\xe2\x96\x88\x1b[31m\xe2\x96\x88\x1b[33m\xe2\x96\x88"
                          "\x1b[36m\xe2\x96\x88\x1b[37m\xe2\x96\x88")
            << "krycw";
        QTest::newRow("0 resets") << QByteArray("\x1b[31m\x1b[0m\xe2\x96\x88") << "f....";
        QTest::newRow("no parameter resets") << QByteArray("\x1b[31m\x1b[m\xe2\x96\x88") << "f....";
        QTest::newRow("background colours are not shown")
            << QByteArray("\x1b[44m\xe2\x96\x88") << "f....";
        // The unsupported 4 is passed over and the 35 behind it still applies, giving magenta.
        QTest::newRow("unsupported is skipped") << QByteArray("\x1b[4;35m\xe2\x96\x88") << "m....";
        QTest::newRow("reverse exchanges text and background") << QByteArray("\x1b[7m ") << "f....";
        // Each 7 exchanges the two colours again, so an even number of them restores the pen; a
        // space written that way reads '#', the same as after a reset.
        QTest::newRow("reverse twice exchanges back") << QByteArray("\x1b[7;7m ") << "#....";
        QTest::newRow("reset after reverse") << QByteArray("\x1b[7m\x1b[0m ") << "#....";
    }
    void colours() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, cells);
        LogCapture log;
        auto s = screen();
        s->feed(bytes);
        QCOMPARE(s->row(s->cursor.y), cells);
    }

    void eraseKeepsTheEraseColour() {
        auto s = screen();
        // The pen is both reversed and red when EL runs. The row must still come out as blank
        // cells, so erasing takes neither of the pen's colours, and the erase colour itself stays
        // at its default.
        s->feed("\x1b[7mab\x1b[31m\x1b[K");
        QCOMPARE(s->row(0), ".....");
        QCOMPARE(s->attrs.eraseColor, s->defaultAttrs.eraseColor);
    }

    void messages_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("BEL") << QByteArray("\a") << QStringList{"Unsupported special char: # 0x7"};
        QTest::newRow("hexadecimal, then decimal again")
            << QByteArray("\x1b\x1b[\x1f\x1b[J")
            << QStringList{"Unsupported special char: # 0x1f", "Unsupported erasing type: 2"};
        // There are three CRs and three messages: the one before LF stands alone and is reported
        // like the pair.
        QTest::newRow("every CR") << QByteArray("a\r\rb\r\n")
                                  << QStringList(3, "<CR><CR> ( \\x0d\\x0d )");
        // More lines than the screen hands to the log in one piece.
        QTest::newRow("a long text keeps every line whole and in order")
            << QByteArray(3000, '\r') + "\a" + QByteArray(3000, '\r')
            << QStringList(3000, "<CR><CR> ( \\x0d\\x0d )") +
                   QStringList{"Unsupported special char: # 0x7"} +
                   QStringList(3000, "<CR><CR> ( \\x0d\\x0d )");
        QTest::newRow("unsupported final letter")
            << QByteArray("\x1b[?25h") << QStringList{"Unsupported control sequence: ESC [ h"};
        QTest::newRow("unsupported attribute")
            << QByteArray("\x1b[4m") << QStringList{"Unsupported control sequence: ESC [ 4 m"};
        // 4 and 5 are unsupported and 32 is not, hence two messages; each quotes the full
        // parameter list, not just the attribute at fault.
        QTest::newRow("one message per unsupported attribute")
            << QByteArray("\x1b[4;32;5m")
            << QStringList(2, "Unsupported control sequence: ESC [ 4;32;5 m");
        QTest::newRow("EL 1") << QByteArray("\x1b[1K")
                              << QStringList{"Unsupported control sequence: ESC [ 1 K"};
        // Reported although the walk table expects ED 1 to erase the rows above the cursor.
        QTest::newRow("ED 1") << QByteArray("\x1b[1J")
                              << QStringList{"Unsupported erasing type: 1"};
        // The t after ESC ]0; is needed to end that sequence; otherwise the bytes that follow
        // would be taken up by it.
        QTest::newRow("other introducers are silent")
            << QByteArray("\x1b(B\x1b]0;t\x1b%G\x1b)0\x1b=\x1b[2J\x1b[m\x1b[H\x1b[K")
            << QStringList{};
    }
    void messages() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, messages);
        LogCapture log;
        auto s = screen();
        s->feed(bytes);
        QCOMPARE(log.take(), messages);
        // Shows that the hexadecimal output used for special characters does not stick to the log
        // stream: 26 would then come out as 1a. Since only this line is expected, the take()
        // before it must also have emptied the log.
        logInfo << 26 << std::endl;
        QCOMPARE(log.take(), QStringList{"26"});
    }

    void crCrClearsLine_data() {
        QTest::addColumn<bool>("option");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("line");
        // The first CR brings the cursor to column 0 and the second, finding it there, clears the
        // line.
        QTest::newRow("two CRs clear") << true << QByteArray("ab\r\r") << ".....";
        // CUB moves the cursor to column 0, so a single CR is enough: what counts is where the
        // cursor stands when CR arrives, not that two CRs are adjacent.
        QTest::newRow("one CR in column 0 clears") << true << QByteArray("ab\x1b[2D\r") << ".....";
        QTest::newRow("one CR does not") << true << QByteArray("ab\r") << "##...";
        QTest::newRow("off") << false << QByteArray("ab\r\r") << "##...";
    }
    void crCrClearsLine() {
        QFETCH(bool, option);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, line);
        setOption("cr-cr-clears-line", option);
        LogCapture log;
        auto s = screen();
        // Switched off once the screen exists: the rows with the option on still expect a cleared
        // line, so the screen must keep the value it was built with.
        setOption("cr-cr-clears-line", false);
        s->feed(bytes);
        QCOMPARE(s->row(s->cursor.y), line);
    }

    void tabSize_data() {
        QTest::addColumn<int>("tabSize");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("column");
        QTest::newRow("3") << 3 << QByteArray("a\t") << 3;
        // The stops are at 3 and 6; the second lies beyond the screen, so the cursor stays in the
        // last column, 4.
        QTest::newRow("3, second stop") << 3 << QByteArray("\t\t") << 4;
        QTest::newRow("1") << 1 << QByteArray("\t") << 1;
        // With a stop at every column two tabs advance by two; a size of 0 used as it is would
        // leave no distance to the next stop.
        QTest::newRow("0 is taken as 1") << 0 << QByteArray("\t\t") << 2;
        QTest::newRow("negative is taken as 1") << -4 << QByteArray("\t") << 1;
        // From column 1 the next stop is at the largest int, so the sum must be bounded to column
        // 4 without overflowing.
        QTest::newRow("huge") << 2147483647 << QByteArray("a\t") << 4;
    }
    void tabSize() {
        QFETCH(int, tabSize);
        QFETCH(QByteArray, bytes);
        QFETCH(int, column);
        setOption("tab-size", tabSize);
        auto s = screen();
        // A different size set after construction must have no effect on this screen.
        setOption("tab-size", 2);
        s->feed(bytes);
        QCOMPARE(s->cursor.x, column);
    }

    // A child that sends endless parameters costs bounded work and log.
    void parametersAreBounded() {
        LogCapture log;
        auto s = screen();
        // Replacing each "44" by "4;" turns 2000 digits into 1000 parameters of 4, all
        // unsupported. The second sequence is CUF with a number of 2000 digits, followed by an x
        // to be drawn.
        s->feed("\x1b[" + QByteArray(2000, '4').replace("44", "4;") + "m\x1b[" +
                QByteArray(2000, '9') + "Cx");
        const QStringList messages = log.take();
        // One message for each of the 1000 attributes would break this bound.
        QVERIFY(messages.size() <= 128);
        // The text between the two spaces is the quoted parameter list, which is cut to 256
        // characters.
        QCOMPARE(messages.first().size(),
                 QString("Unsupported control sequence: ESC [  m").size() + 256);
        // Beyond unsigned long: read as 0, so one column.
        QCOMPARE(QPoint(s->cursor.x, s->cursor.y), QPoint(2, 0));
    }

    // Its glyph may be wider than a cell, as any glyph of another font.
    void surrogatePairTakesOneCell() {
        auto s = screen();
        // Five characters, two of them surrogate pairs in UTF-16, fill the five cells exactly;
        // counted in UTF-16 units they would take seven.
        s->feed("\xf0\x9f\x98\x80x\xf0\x9f\x98\x80yz");
        QCOMPARE(s->cursor.x, 5);
        // The wrap was pending, so this character lands in column 0 of the second row.
        s->feed("\xf0\x9f\x98\x80");
        QCOMPARE(QPoint(s->cursor.x, s->cursor.y), QPoint(1, 1));
    }

    // Rows of CUP count from the live screen's top, wherever the view is.
    void positionIsOnTheLiveScreen() {
        auto s = screen();
        // Eight lines on a screen of four rows push four into the history, enough to scroll the
        // view back by three.
        s->feed("1\n2\n3\n4\n5\n6\n7\nx");
        s->scrollDelta(-3);
        QCOMPARE(s->viewOrigin.y, s->screenOrigin.y - 3);
        s->feed("\x1b[2;3H");
        // Row 2 and column 3 of the sequence are offsets 1 and 2 from the live screen's origin.
        QCOMPARE(s->cursor.y, s->screenOrigin.y + 1);
        QCOMPARE(s->cursor.x, 2);
        // Nine rows up would reach into the history; the movement ends at the live screen's top
        // row.
        s->feed("\x1b[9A");
        QCOMPARE(s->cursor.y, s->screenOrigin.y);
    }
};

QTEST_MAIN(ControlSequencesTest)
#include "tst_control_sequences.moc"
