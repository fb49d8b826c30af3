// SGR: the pen that printed and erased cells take, and the colours it stands for.
#include "TerminalProbe.h"

#include <QTest>

namespace {

// Indexed colours print as their number and are not looked up in the palette, so i1 and the same
// red given as rgb stay different in a comparison. A default-constructed Color takes the last
// case.
QString describe(Color color) {
    switch (color.kind()) {
    case Color::Indexed:
        return QString("i%1").arg(color.index());
    case Color::Rgb:
        // The value is packed as 0xRRGGBB: 0x010203 gives 1, 2, 3. The red part is shifted but not
        // masked, so it reads correctly only while the top byte is zero.
        return QString("rgb(%1,%2,%3)")
            .arg(color.rgbValue() >> 16)
            .arg(color.rgbValue() >> 8 & 0xff)
            .arg(color.rgbValue() & 0xff);
    default:
        return "default";
    }
}

// "fg=i1 bg=default bold,inverse", then " ul=i2" for an underline colour and
// " link=URI" for a hyperlink.
QString describe(const Pen& pen, const Decorations& decorations) {
    // The order of this table is the order of the names in the result, whatever order the
    // sequences came in. Expected strings must follow it: bold before inverse, underline before
    // overline.
    static const std::pair<uint16_t, const char*> names[] = {
        {Bold, "bold"},           {Faint, "faint"},   {Italic, "italic"},
        {Underline, "underline"}, {Blink, "blink"},   {Inverse, "inverse"},
        {Invisible, "invisible"}, {Strike, "strike"}, {DoubleUnderline, "double-underline"},
        {Overline, "overline"}};
    // Indexed by the style field of the pen, not by the SGR sub-parameter: 4:3 is curly, which is
    // entry 1 here. Entry 0 is never printed, as a zero field is skipped below.
    static const char* const styles[] = {"", "curly", "dotted", "dashed"};
    QStringList attrs;
    for (const auto& [flag, name] : names)
        if (pen.attrs & flag)
            attrs << name;
    // The style is a small number kept from bit 9 up, beside the one-bit flags. It is printed in
    // addition to "underline", so 4:3 reads "underline,curly".
    if (pen.attrs & underlineStyleMask)
        attrs << styles[(pen.attrs & underlineStyleMask) >> 9];
    // The space before the attributes is there even when the list is empty. That is why plain rows
    // expect "bg=default " with a trailing space, and rows with only an underline colour or a link
    // expect two spaces.
    QString text =
        QString("fg=%1 bg=%2 %3").arg(describe(pen.fg), describe(pen.bg), attrs.join(','));
    // The pen holds only a number for its underline colour and link; the values are in the
    // terminal's table. The table passed in must therefore come from the same terminal as the pen.
    const Decorations::Entry& extra = decorations.at(pen.decoration);
    if (extra.underline != Color())
        text += " ul=" + describe(extra.underline);
    if (extra.link != 0)
        text += " link=" + QString::fromStdString(decorations.uri(extra.link));
    return text;
}

} // namespace

// Each test function builds its own TerminalProbe, so no pen, link or palette carries over from
// one row to the next. QTest pairs a function with its rows by name: pen() runs once for each row
// of pen_data().
class RenditionTest : public QObject {
    Q_OBJECT

private slots:
    void pen_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("pen");
        // The input doubles as the row's name, so a failure report shows the sequence itself; two
        // rows with the same input could not be told apart there.
        const auto row = [](const char* input, const char* pen) {
            QTest::newRow(input) << QByteArray(input) << QString(pen);
        };
        row("", "fg=default bg=default ");
        row(R"(\e[1m)", "fg=default bg=default bold");
        row(R"(\e[2m)", "fg=default bg=default faint");
        row(R"(\e[3m)", "fg=default bg=default italic");
        row(R"(\e[4m)", "fg=default bg=default underline");
        row(R"(\e[5m)", "fg=default bg=default blink");
        row(R"(\e[7m)", "fg=default bg=default inverse");
        row(R"(\e[8m)", "fg=default bg=default invisible");
        row(R"(\e[9m)", "fg=default bg=default strike");
        row(R"(\e[21m)", "fg=default bg=default double-underline");
        // 22 ends both bold and faint; neither has an end code of its own.
        row(R"(\e[1;2;22m)", "fg=default bg=default ");
        row(R"(\e[3;23m)", "fg=default bg=default ");
        row(R"(\e[4;24m)", "fg=default bg=default ");
        row(R"(\e[21;24m)", "fg=default bg=default ");
        row(R"(\e[5;25m)", "fg=default bg=default ");
        row(R"(\e[8;28m)", "fg=default bg=default ");
        row(R"(\e[9;29m)", "fg=default bg=default ");
        // Reverse is a state: 7 sets it however often it comes, 27 clears it.
        row(R"(\e[7m\e[7m)", "fg=default bg=default inverse");
        row(R"(\e[7;7m)", "fg=default bg=default inverse");
        row(R"(\e[7m\e[27m)", "fg=default bg=default ");
        row(R"(\e[27m)", "fg=default bg=default ");
        row(R"(\e[4:0m)", "fg=default bg=default ");
        // 4:2 sets the same flag as 21 and no style bits, so double underline has one
        // representation however it was asked for.
        row(R"(\e[4:2m)", "fg=default bg=default double-underline");
        row(R"(\e[4:1m)", "fg=default bg=default underline");
        row(R"(\e[4:3m)", "fg=default bg=default underline,curly");
        row(R"(\e[4:4m)", "fg=default bg=default underline,dotted");
        row(R"(\e[4:5m)", "fg=default bg=default underline,dashed");
        // A style number past the known ones still underlines, but plainly.
        row(R"(\e[4:6m)", "fg=default bg=default underline");
        // Each underline form replaces the one before it. A plain 4 has to clear the curly style
        // too, or the old style bits would show through.
        row(R"(\e[4:3m\e[4m)", "fg=default bg=default underline");
        row(R"(\e[4:3m\e[21m)", "fg=default bg=default double-underline");
        row(R"(\e[21m\e[4:3m)", "fg=default bg=default underline,curly");
        row(R"(\e[4:3m\e[24m)", "fg=default bg=default ");
        row(R"(\e[4:3m\e[4:0m)", "fg=default bg=default ");
        row(R"(\e[53m)", "fg=default bg=default overline");
        row(R"(\e[53;55m)", "fg=default bg=default ");
        row(R"(\e[30m)", "fg=i0 bg=default ");
        row(R"(\e[37m)", "fg=i7 bg=default ");
        row(R"(\e[40m)", "fg=default bg=i0 ");
        row(R"(\e[47m)", "fg=default bg=i7 ");
        // The bright codes continue the index after the eight normal colours: 90 gives 0 + 8 = 8
        // and 97 gives 7 + 8 = 15.
        row(R"(\e[90m)", "fg=i8 bg=default ");
        row(R"(\e[97m)", "fg=i15 bg=default ");
        row(R"(\e[100m)", "fg=default bg=i8 ");
        row(R"(\e[107m)", "fg=default bg=i15 ");
        row(R"(\e[31;39m)", "fg=default bg=default ");
        row(R"(\e[41;49m)", "fg=default bg=default ");
        row(R"(\e[1;31m)", "fg=i1 bg=default bold");
        row(R"(\e[38;5;196m)", "fg=i196 bg=default ");
        row(R"(\e[48;5;17m)", "fg=default bg=i17 ");
        row(R"(\e[38:5:196m)", "fg=i196 bg=default ");
        // Values above 255 are clamped, not wrapped: 300 becomes 255, where keeping the low byte
        // would give 44.
        row(R"(\e[38;5;300m)", "fg=i255 bg=default ");
        row(R"(\e[38;2;1;2;3m)", "fg=rgb(1,2,3) bg=default ");
        row(R"(\e[48;2;255;128;0m)", "fg=default bg=rgb(255,128,0) ");
        // With colons the field before red may be left out, empty or filled. The number of fields
        // decides: 38:2:1:2:3 and 38:2::1:2:3 both mean rgb(1,2,3).
        row(R"(\e[38:2:1:2:3m)", "fg=rgb(1,2,3) bg=default ");
        row(R"(\e[38:2::1:2:3m)", "fg=rgb(1,2,3) bg=default ");
        row(R"(\e[48:2:0:10:20:30m)", "fg=default bg=rgb(10,20,30) ");
        row(R"(\e[38;2;300;0;0m)", "fg=rgb(255,0,0) bg=default ");
        row(R"(\e[38;5;1;4m)", "fg=i1 bg=default underline");
        // With semicolons the colour takes exactly three values after the 2, and the 4 that
        // follows is an underline again.
        row(R"(\e[38;2;1;2;3;4m)", "fg=rgb(1,2,3) bg=default underline");
        row(R"(\e[38:2::1:2:3;4m)", "fg=rgb(1,2,3) bg=default underline");
        row(R"(\e[58;5;1;1m)", "fg=default bg=default bold ul=i1");
        row(R"(\e[58:2::1:2:3;1m)", "fg=default bg=default bold ul=rgb(1,2,3)");
        row(R"(\e[58:2:1:2:3m)", "fg=default bg=default  ul=rgb(1,2,3)");
        row(R"(\e[4:3;58:5:9m)", "fg=default bg=default underline,curly ul=i9");
        row(R"(\e[58;5;1m\e[59m)", "fg=default bg=default ");
        row(R"(\e[58;5;1m\e[m)", "fg=default bg=default ");
        // Saving and restoring the cursor covers the underline colour as well: i2 is set in
        // between and i1 comes back.
        row(R"(\e[58;5;1m\e7\e[58;5;2m\e8)", "fg=default bg=default  ul=i1");
        row(R"(\e]8;;http://a.example/\e\\)", "fg=default bg=default  link=http://a.example/");
        // An SGR reset leaves the link alone; it ends with an empty link sequence, as in the next
        // row, or a full reset.
        row(R"(\e]8;;http://a.example/\e\\\e[m)", "fg=default bg=default  link=http://a.example/");
        row(R"(\e]8;;http://a.example/\e\\\e]8;;\e\\)", "fg=default bg=default ");
        row(R"(\e]8;id=1;http://a.example/\a\e[58;5;3m)",
            "fg=default bg=default  ul=i3 link=http://a.example/");
        // A URI with a space in it is refused whole, so no link is set.
        row(R"(\e]8;;http://a.example/x y\a)", "fg=default bg=default ");
        row(R"(\e]8;;http://a.example/\a\ec)", "fg=default bg=default ");
        row(R"(\e[1;4;7;31;42m\e[m)", "fg=default bg=default ");
        row(R"(\e[1;4;7;31;42m\e[0m)", "fg=default bg=default ");
        row(R"(\e[31m\e[54m)", "fg=i1 bg=default ");
        row(R"(\e[31m\e7\e[32;1m\e8)", "fg=i1 bg=default ");
        row(R"(\e[31;1m\ec)", "fg=default bg=default ");
        row(R"(\e[31;1m\e[!p)", "fg=default bg=default ");
    }
    // Checks one expected pen at three stages: as the current pen, on a cell printed with it, and
    // on that cell once its line is in the scrollback.
    void pen() {
        QFETCH(QByteArray, input);
        QFETCH(QString, pen);
        TerminalProbe probe(6, 3);
        probe.feed(input);
        const Decorations& decorations = probe.term.decorations();
        QCOMPARE(describe(probe.term.currentPen(), decorations), pen);
        probe.feed("x");
        QCOMPARE(describe(probe.term.cell(probe.cursor().x() - 1, probe.cursor().y()).pen(),
                          decorations),
                 pen);
        // The scrollback keeps what the cell had.
        probe.feed(R"(\e[m\e[3H\n\n\n)");
        const Line stored = probe.term.historyLine(0);
        QCOMPARE(describe(stored[0].pen(), decorations), pen);
    }

    // Erased and scrolled-in cells take the pen's background (bce), no text
    // colour and no attributes.
    void erasedCells_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QPoint>("cell");
        QTest::addColumn<QString>("pen");
        const auto row = [](const char* input, QPoint cell, const char* pen) {
            QTest::newRow(input) << QByteArray(input) << cell << QString(pen);
        };
        // The pen is bold red on blue, yet the erased cell keeps only the blue.
        row(R"(\e[1;31;44m\e[2J)", {3, 2}, "fg=default bg=i4 ");
        row(R"(\e[44mab\e[1G\e[K)", {5, 0}, "fg=default bg=i4 ");
        row(R"(\e[44mab\e[1G\e[X)", {0, 0}, "fg=default bg=i4 ");
        // The first two line feeds only move the cursor down to row 2; the third scrolls, and the
        // cell tested is on the row that comes in.
        row(R"(\e[44m\n\n\n)", {0, 2}, "fg=default bg=i4 ");
        row(R"(\e[44m\e[L)", {2, 0}, "fg=default bg=i4 ");
        row(R"(\e[44m\e[@)", {0, 0}, "fg=default bg=i4 ");
        row(R"(\e[44m\e[P)", {5, 0}, "fg=default bg=i4 ");
        row(R"(\e[44m\e[m\e[2J)", {3, 2}, "fg=default bg=default ");
    }
    void erasedCells() {
        QFETCH(QByteArray, input);
        QFETCH(QPoint, cell);
        QFETCH(QString, pen);
        TerminalProbe probe(6, 3);
        probe.feed(input);
        QCOMPARE(describe(probe.term.cell(cell.x(), cell.y()).pen(), probe.term.decorations()),
                 pen);
    }

    // Samples the three parts of the table at their edges: 0 to 15, the colour cube from 16 to
    // 231, and the greys from 232 to 255.
    void palette_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<uint>("rgb");
        QTest::newRow("black") << 0 << 0x000000u;
        QTest::newRow("red") << 1 << 0xff0000u;
        QTest::newRow("white") << 7 << 0xffffffu;
        QTest::newRow("bright black") << 8 << 0x7f7f7fu;
        QTest::newRow("bright red") << 9 << 0xff6060u;
        QTest::newRow("bright blue") << 12 << 0x6060ffu;
        QTest::newRow("bright cyan") << 14 << 0x80ffffu;
        QTest::newRow("cube start") << 16 << 0x000000u;
        QTest::newRow("cube blue") << 21 << 0x0000ffu;
        // 110 - 16 = 94 = 2 * 36 + 3 * 6 + 4, so the levels are 2, 3 and 4, which are 0x87, 0xaf
        // and 0xd7.
        QTest::newRow("cube middle") << 110 << 0x87afd7u;
        QTest::newRow("cube end") << 231 << 0xffffffu;
        QTest::newRow("grey start") << 232 << 0x080808u;
        QTest::newRow("grey end") << 255 << 0xeeeeeeu;
    }
    void palette() {
        QFETCH(int, index);
        QFETCH(uint, rgb);
        TerminalProbe probe(6, 3);
        const Palette& palette = probe.term.palette();
        // The flag picks the configured foreground or background when the colour is the default
        // one, as defaultColors shows.
        QCOMPARE(palette.resolve(Color::indexed(unsigned(index)), true), rgb);
        QCOMPARE(palette.entry(unsigned(index)), rgb);
    }

    // 91 is not 31: every bright colour below white differs from its normal form.
    void brightColorsDiffer() {
        TerminalProbe probe(6, 3);
        for (unsigned i = 0; i < 7; ++i)
            QVERIFY2(probe.term.palette().entry(i) != probe.term.palette().entry(i + 8),
                     qPrintable(QString::number(i)));
    }

    // The configured colours in full 32-bit precision.
    void defaultColors() {
        TerminalSettings settings = defaultTerminalSettings();
        settings.foreground = 0x808080;
        settings.background = 0x102030;
        TerminalProbe probe(6, 3, settings);
        const Palette& palette = probe.term.palette();
        // The result is plain 0xRRGGBB with a zero top byte; one that carried an alpha of 0xff
        // would fail here.
        QCOMPARE(palette.resolve(Color(), true), 0x808080u);
        QCOMPARE(palette.resolve(Color(), false), 0x102030u);
        QCOMPARE(palette.resolve(Color::rgb(1, 2, 3), false), 0x010203u);
    }
};

// Runs without an application object, so tests added here cannot rely on an event loop or on
// widgets.
QTEST_APPLESS_MAIN(RenditionTest)
#include "tst_rendition.moc"
