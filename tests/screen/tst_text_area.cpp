// The view: what only pixels can show. Text, colours, the scrollback and the
// cursor as they reach the widget, painted from the terminal model.
#include "ScreenProbe.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <cstdlib>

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

// Some pixel is the colour at some coverage over the black background, as
// the smoothed edge of a thin glyph is: how thick a face draws "_" differs.
bool containsShade(const QImage& image, QRgb color) {
    const int peak = std::max({qRed(color), qGreen(color), qBlue(color)});
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            const int level = std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)});
            const auto near = [&](int got, int full) {
                return std::abs(got * peak - full * level) <= 2 * peak;
            };
            if (level > 0 && near(qRed(pixel), qRed(color)) && near(qGreen(pixel), qGreen(color)) &&
                near(qBlue(pixel), qBlue(color)))
                return true;
        }
    return false;
}

// The distinct rows of an image holding the colour.
int rowsWith(const QImage& image, QRgb color) {
    int rows = 0;
    for (int y = 0; y < image.height(); ++y) {
        bool found = false;
        for (int x = 0; x < image.width() && !found; ++x)
            found = (image.pixel(x, y) & 0xffffff) == (color & 0xffffff);
        rows += found;
    }
    return rows;
}

// The shipped face and faces a desktop has, by family and file: lines and
// cursors are placed from each face's metrics.
struct Face {
    const char* family;
    const char* file; // null: the shipped one
};
const Face faces[] = {
    {nullptr, nullptr},
    {"Noto Sans Mono", "/usr/share/fonts/truetype/noto/NotoSansMono-Regular.ttf"},
    {"Nimbus Mono PS", "/usr/share/fonts/opentype/urw-base35/NimbusMonoPS-Regular.otf"},
};

// Sets the face in settings, from the defaults; false when the face is not installed here.
bool useFace(const Face& face, Settings& settings) {
    settings = defaultSettings();
    if (!face.family)
        return true;
    if (!QFile::exists(face.file))
        return false;
    settings.view.font = face.family;
    settings.view.fontFileName = face.file;
    return true;
}

// Receives the URLs the desktop's opener is given.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QStringList opened;
public slots:
    void open(const QUrl& url) { opened << url.toString(); }
};

} // namespace

class TextAreaTest : public QObject {
    Q_OBJECT

    Settings settings;

private slots:
    void init() { settings = defaultSettings(); }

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
        ScreenProbe a(20, 2, settings);
        ScreenProbe b(20, 2, settings);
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
        QTest::newRow("dim: halfway to the background")
            << QByteArray("\x1b[2;7m  ") << qRgb(0x40, 0x40, 0x40);
    }
    void coloursAreExact() {
        QFETCH(QByteArray, bytes);
        QFETCH(QRgb, fill);
        ScreenProbe screen(10, 2, settings);
        screen.feed(bytes + "\x1b[2;1H");
        QVERIFY(only(cells(screen, screen.picture(), 0, 0, 1), fill));
    }

    void defaultTextColourIsExact() {
        ScreenProbe screen(10, 2, settings);
        screen.feed("MMMM\x1b[2;1H");
        const QImage text = cells(screen, screen.picture(), 0, 0, 3);
        QVERIFY(contains(text, foreground));
        // The 16-bit picture of old turned #808080 into #848284.
        QVERIFY(!contains(text, qRgb(0x84, 0x82, 0x84)));
    }

    // A line made on a narrow screen, shown on a wider one, is blank beyond
    // its end; text a clear removed does not come back with a resize.
    void narrowLineShownWide() {
        ScreenProbe screen(10, 3, settings);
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
        ScreenProbe screen(20, 3, settings);
        screen.feed("gone for good\x1b[2J\x1b[H");
        screen.resizeToCells(10, 3);
        screen.resizeToCells(30, 5);
        QVERIFY(only(cells(screen, screen.picture(), 0, 1, 29), background));
    }

    // A character of a fallback font (a CJK character the face may lack)
    // stays inside its two cells.
    void wideFallbackGlyphStaysInItsCells() {
        ScreenProbe screen(10, 2, settings);
        screen.feed("\xe4\xb8\xad\xe6\x96\x87\x1b[2;1H");
        const QImage picture = screen.picture();
        QVERIFY(!only(cells(screen, picture, 0, 0, 3), background));
        QVERIFY(only(cells(screen, picture, 0, 4, 9), background));
    }

    void cursorIsDrawnUnlessHidden() {
        ScreenProbe screen(10, 2, settings);
        screen.feed("\x1b[2;5H");
        QVERIFY(!only(cells(screen, screen.picture(), 1, 4, 4), background));
        screen.feed("\x1b[?25l");
        QVERIFY(only(cells(screen, screen.picture(), 1, 4, 4), background));
    }

    // 91 is not 31; with bold-is-bright, bold 31 is 91; the palette option
    // sets the sixteen colours.
    void sixteenColours_data() {
        QTest::addColumn<QString>("palette");
        QTest::addColumn<bool>("boldIsBright");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QRgb>("fill");
        const QString standard = "";
        QTest::newRow("red") << standard << false << QByteArray("\x1b[41m  ") << qRgb(255, 0, 0);
        QTest::newRow("bright red")
            << standard << false << QByteArray("\x1b[101m  ") << qRgb(0xff, 0x60, 0x60);
        QTest::newRow("bold red text, not bright")
            << standard << false << QByteArray("\x1b[1;31;7m  ") << qRgb(255, 0, 0);
        QTest::newRow("bold red text, bright")
            << standard << true << QByteArray("\x1b[1;31;7m  ") << qRgb(0xff, 0x60, 0x60);
        QTest::newRow("bold bright stays bright")
            << standard << true << QByteArray("\x1b[1;91;7m  ") << qRgb(0xff, 0x60, 0x60);
        QTest::newRow("bold 256-colour is not brightened")
            << standard << true << QByteArray("\x1b[1;38;5;100;7m  ") << qRgb(0x87, 0x87, 0);
        QTest::newRow("configured colour 1") << QString("#000000,#123456") << false
                                             << QByteArray("\x1b[41m  ") << qRgb(0x12, 0x34, 0x56);
        QTest::newRow("configured colour 9, the others kept")
            << QString(",,,,,,,,,#abcdef") << false << QByteArray("\x1b[101m  ")
            << qRgb(0xab, 0xcd, 0xef);
        QTest::newRow("a colour that is none keeps the default")
            << QString("#000000,nonsense") << false << QByteArray("\x1b[41m  ") << qRgb(255, 0, 0);
        QTest::newRow("set by the program by name")
            << standard << false << QByteArray("\x1b]4;1;SlateBlue\x07\x1b[41m  ")
            << qRgb(0x6a, 0x5a, 0xcd);
        QTest::newRow("set by the program")
            << standard << false << QByteArray("\x1b]4;1;rgb:01/02/03\x1b\\\x1b[41m  ")
            << qRgb(1, 2, 3);
    }
    void sixteenColours() {
        QFETCH(QString, palette);
        QFETCH(bool, boldIsBright);
        QFETCH(QByteArray, bytes);
        QFETCH(QRgb, fill);
        if (!palette.isEmpty())
            settings.view.palette = palette.toStdString();
        settings.view.boldIsBright = boldIsBright;
        ScreenProbe screen(10, 2, settings);
        screen.feed(bytes + "\x1b[2;1H");
        QVERIFY(only(cells(screen, screen.picture(), 0, 0, 1), fill));
    }

    // OSC 11 changes the default background, margins included.
    void backgroundSetByTheProgram() {
        ScreenProbe screen(10, 2, settings);
        screen.resize(screen.sizeForCells(10, 2) + QSize(5, 7));
        screen.doResize();
        screen.feed("\x1b]11;#203040\x07\x1b[2;1H");
        const QImage picture = screen.picture();
        QVERIFY(only(cells(screen, picture, 0, 0, 9), qRgb(0x20, 0x30, 0x40)));
        const QRect contents = screen.contentsRect();
        QVERIFY(only(picture.copy(contents.left(), contents.bottom() - 3, contents.width(), 3),
                     qRgb(0x20, 0x30, 0x40)));
    }

    // Every cursor shape can be seen, on plain text, on reverse video and on
    // underlined text: the cell differs from the same cell without a cursor.
    void cursorIsVisible_data() {
        QTest::addColumn<QByteArray>("shape");
        QTest::addColumn<QByteArray>("rendition");
        const char* shapes[][2] = {{"character", ""},
                                   {"block", "\x1b[2 q"},
                                   {"underline", "\x1b[4 q"},
                                   {"bar", "\x1b[6 q"}};
        const char* renditions[][2] = {
            {"plain", ""},
            {"reverse", "\x1b[7m"},
            {"underlined", "\x1b[4m"},
            {"reverse and underlined", "\x1b[4;7m"},
            {"reverse, the cursor in the text colour", "\x1b]12;#808080\x07\x1b[7m"}};
        for (const auto& shape : shapes)
            for (const auto& rendition : renditions)
                QTest::addRow("%s cursor, %s", shape[0], rendition[0])
                    << QByteArray(shape[1]) << QByteArray(rendition[1]);
    }
    void cursorIsVisible() {
        QFETCH(QByteArray, shape);
        QFETCH(QByteArray, rendition);
        for (const Face& face : faces)
            if (useFace(face, settings))
                cursorIsVisibleIn(face.family ? face.family : "the shipped face", shape, rendition);
    }
    void cursorIsVisibleIn(const char* family, const QByteArray& shape,
                           const QByteArray& rendition) {
        ScreenProbe screen(10, 2, settings);
        // The cursor over an underlined blank in a line of reverse video.
        screen.feed(shape + rendition + "MMMMMMMMMM\x1b[1;3H\x1b[4m \x1b[1;3H");
        const QImage with = cells(screen, screen.picture(), 0, 2, 2);
        screen.feed("\x1b[?25l");
        const QImage without = cells(screen, screen.picture(), 0, 2, 2);
        QVERIFY2(with != without, family);
        // And on a character of the line.
        screen.feed("\x1b[?25h\x1b[1;5H");
        const QImage onText = cells(screen, screen.picture(), 0, 4, 4);
        screen.feed("\x1b[?25l");
        QVERIFY2(onText != cells(screen, screen.picture(), 0, 4, 4), family);
    }

    // A block cursor shows the character under it in the colours reversed:
    // the cursor's colour around the glyph, the glyph in the background's.
    void blockCursorShowsTheCharacterInverted() {
        ScreenProbe screen(10, 2, settings);
        screen.feed("\x1b]12;#00ff00\x07\x1b[2 qM\x1b[1;1H");
        const QImage block = cells(screen, screen.picture(), 0, 0, 0);
        QVERIFY(contains(block, qRgb(0, 0xff, 0)));
        QVERIFY(contains(block, background));
        QVERIFY(!contains(block, foreground));
        // A blank under it: the whole cell is the cursor's colour.
        screen.feed("\x1b[1;5H");
        QVERIFY(only(cells(screen, screen.picture(), 0, 4, 4), qRgb(0, 0xff, 0)));
    }

    // The character cursor takes the cursor colour a program sets (OSC 12).
    void characterCursorTakesItsColour() {
        ScreenProbe screen(10, 2, settings);
        screen.feed("\x1b[1;5H");
        QVERIFY(containsShade(cells(screen, screen.picture(), 0, 4, 4), foreground));
        screen.feed("\x1b]12;#00ff00\x07");
        const QImage green = cells(screen, screen.picture(), 0, 4, 4);
        QVERIFY(containsShade(green, qRgb(0, 0xff, 0)));
        QVERIFY(!containsShade(green, foreground));
    }

    // A blinking cursor is hidden every other step while the window is
    // active; blinking stops (the cursor shown) when it is not.
    void cursorBlinks() {
        ScreenProbe screen(10, 2, settings);
        screen.feed("\x1b[1 q\x1b[1;5H");
        screen.activate(true);
        QVERIFY(!only(cells(screen, screen.picture(), 0, 4, 4), background));
        screen.blink();
        QVERIFY(only(cells(screen, screen.picture(), 0, 4, 4), background));
        screen.activate(false);
        QVERIFY(!only(cells(screen, screen.picture(), 0, 4, 4), background));
        screen.blink();
        QVERIFY(!only(cells(screen, screen.picture(), 0, 4, 4), background));
    }

    // Blinking text (SGR 5) likewise.
    void textBlinks() {
        ScreenProbe screen(10, 2, settings);
        screen.feed("\x1b[5mMMM\x1b[m plain\x1b[2;1H");
        screen.activate(true);
        QVERIFY(contains(cells(screen, screen.picture(), 0, 0, 2), foreground));
        screen.blink();
        const QImage hidden = screen.picture();
        QVERIFY(only(cells(screen, hidden, 0, 0, 2), background));
        QVERIFY(contains(cells(screen, hidden, 0, 4, 8), foreground));
        screen.activate(false);
        QVERIFY(contains(cells(screen, screen.picture(), 0, 0, 2), foreground));
    }

    // Underline styles in the underline colour (58), or the text's.
    void underlineStyles_data() {
        QTest::addColumn<QByteArray>("sgr");
        QTest::addColumn<QRgb>("color");
        QTest::addColumn<int>("minRows");
        QTest::addColumn<int>("maxRows");
        const QRgb red = qRgb(255, 0, 0);
        QTest::newRow("single in its colour") << QByteArray("4;58;2;255;0;0") << red << 1 << 1;
        QTest::newRow("single in an indexed colour") << QByteArray("4;58;5;1") << red << 1 << 1;
        QTest::newRow("double") << QByteArray("21;58;2;255;0;0") << red << 2 << 2;
        QTest::newRow("curly") << QByteArray("4:3;58:2::255:0:0") << red << 3 << 8;
        QTest::newRow("dotted") << QByteArray("4:4;58;2;255;0;0") << red << 1 << 1;
        QTest::newRow("dashed") << QByteArray("4:5;58;2;255;0;0") << red << 1 << 1;
        QTest::newRow("in the text colour without 58") << QByteArray("4:3;31") << red << 3 << 8;
        QTest::newRow("concealed text hides its line")
            << QByteArray("8;4:3;58;2;255;0;0") << red << 0 << 0;
        QTest::newRow("59 goes back to the text colour")
            << QByteArray("4:3;58;5;2;59;31") << red << 3 << 8;
    }
    void underlineStyles() {
        QFETCH(QByteArray, sgr);
        QFETCH(QRgb, color);
        QFETCH(int, minRows);
        QFETCH(int, maxRows);
        for (const Face& face : faces) {
            if (!useFace(face, settings))
                continue;
            ScreenProbe screen(10, 2, settings);
            // Blanks: only the line is drawn.
            screen.feed("\x1b[" + sgr + "m        \x1b[m\x1b[2;1H");
            const QImage line = cells(screen, screen.picture(), 0, 0, 7);
            const int rows = rowsWith(line, color);
            const QString where = QString("%1 rows in %2")
                                      .arg(rows)
                                      .arg(face.family ? face.family : "the shipped face");
            QVERIFY2(rows >= minRows && rows <= maxRows, qPrintable(where));
            QVERIFY2(!contains(line, foreground), qPrintable(where));
        }
    }

    // The straight, dotted and dashed lines differ from each other.
    void underlineStylesDiffer() {
        ScreenProbe screen(10, 4, settings);
        screen.feed("\x1b[4m        \r\n\x1b[4:4m        \r\n\x1b[4:5m        \x1b[m\x1b[4;1H");
        const QImage picture = screen.picture();
        const QImage single = cells(screen, picture, 0, 0, 7);
        const QImage dotted = cells(screen, picture, 1, 0, 7);
        const QImage dashed = cells(screen, picture, 2, 0, 7);
        QVERIFY(single != dotted);
        QVERIFY(single != dashed);
        QVERIFY(dotted != dashed);
        QVERIFY(contains(dotted, foreground) && contains(dashed, foreground));
    }

    void overline() {
        ScreenProbe screen(10, 2, settings);
        screen.feed("\x1b[53;31m    \x1b[m\x1b[2;1H");
        const QImage line = cells(screen, screen.picture(), 0, 0, 3);
        QCOMPARE(rowsWith(line, qRgb(255, 0, 0)), 1);
        QVERIFY(only(line.copy(0, 0, line.width(), 1), qRgb(255, 0, 0)));
    }

    // Ctrl+click opens the link under the mouse through the desktop's
    // opener: a hyperlink of the program, or a URL in the text; a link of
    // another scheme is never opened.
    void ctrlClickOpensLinks_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("opened");
        QTest::newRow("hyperlink")
            << QByteArray("\x1b]8;;https://example.org/docs\x1b\\the docs\x1b]8;;\x1b\\ here") << 2
            << QStringList{"https://example.org/docs"};
        QTest::newRow("beside the hyperlink") << QByteArray("\x1b]8;;https://example.org/\x07"
                                                            "ab\x1b]8;;\x07 cd")
                                              << 4 << QStringList{};
        QTest::newRow("URL in the text") << QByteArray("see https://example.org/a. ok") << 10
                                         << QStringList{"https://example.org/a"};
        QTest::newRow("URL in brackets")
            << QByteArray("(https://example.org/b)") << 5 << QStringList{"https://example.org/b"};
        QTest::newRow("a file of this machine")
            << QByteArray("\x1b]8;;file://" + QSysInfo::machineHostName().toUtf8() +
                          "/tmp/x\x1b\\x\x1b]8;;\x1b\\")
            << 0 << QStringList{"file://" + QSysInfo::machineHostName().toLower() + "/tmp/x"};
        QTest::newRow("a file of another host is not opened")
            << QByteArray("\x1b]8;;file://elsewhere.example/tmp/x\x1b\\x\x1b]8;;\x1b\\") << 0
            << QStringList{};
        QTest::newRow("another scheme is not opened")
            << QByteArray("\x1b]8;;x-run:rm%20-rf\x1b\\click\x1b]8;;\x1b\\") << 1 << QStringList{};
    }
    void ctrlClickOpensLinks() {
        QFETCH(QByteArray, text);
        QFETCH(int, column);
        QFETCH(QStringList, opened);
        UrlCatcher catcher;
        for (const char* scheme : {"http", "https", "file", "x-run"})
            QDesktopServices::setUrlHandler(scheme, &catcher, "open");
        ScreenProbe screen(40, 2, settings);
        screen.feed(text + "\x1b[2;1H");
        screen.picture();
        const QPoint at =
            screen.contentsRect().topLeft() + QPoint(column * screen.cellSize().width() + 1, 2);
        QTest::mouseClick(&screen, Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(catcher.opened, QStringList());
        QTest::mouseClick(&screen, Qt::LeftButton, Qt::ControlModifier, at);
        QCOMPARE(catcher.opened, opened);
        for (const char* scheme : {"http", "https", "file", "x-run"})
            QDesktopServices::unsetUrlHandler(scheme);
    }

    // A link under the mouse is underlined; nothing else is.
    void linkUnderlinedOnHover() {
        ScreenProbe screen(40, 2, settings);
        screen.feed(
            "\x1b]8;;https://example.org/\x1b\\    \x1b]8;;\x1b\\    https://x.example/ \x1b[2;1H");
        const QImage before = screen.picture();
        const auto moveTo = [&](int column) {
            const QPointF at =
                screen.contentsRect().topLeft() + QPoint(column * screen.cellSize().width() + 1, 2);
            QMouseEvent move(QEvent::MouseMove, at, screen.mapToGlobal(at), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&screen, &move);
            return screen.picture();
        };
        const QImage onLink = moveTo(1);
        QVERIFY(contains(cells(screen, onLink, 0, 0, 3), foreground));
        QVERIFY(only(cells(screen, onLink, 0, 4, 7), background));
        const QImage onUrl = moveTo(10);
        QVERIFY(only(cells(screen, onUrl, 0, 0, 3), background));
        QCOMPARE(cells(screen, onUrl, 0, 0, 3), cells(screen, before, 0, 0, 3));
        QVERIFY(cells(screen, onUrl, 0, 8, 25) != cells(screen, before, 0, 8, 25));
    }

    // The visual bell inverts the view for a moment.
    void visualBell_data() {
        QTest::addColumn<bool>("on");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    void visualBell() {
        QFETCH(bool, on);
        settings.view.visualBell = on;
        ScreenProbe screen(10, 2, settings);
        screen.feed("\x1b[2;1H");
        screen.picture();
        screen.feed("\x07");
        QImage flash(screen.size(), QImage::Format_RGB32);
        screen.render(&flash);
        QCOMPARE(only(cells(screen, flash, 0, 0, 9), qRgb(255, 255, 255)), on);
        QTest::qWait(300);
        QVERIFY(only(cells(screen, screen.picture(), 0, 0, 9), background));
    }

    // Notifications go out only with the option on, and only while the
    // window is not active.
    void notifications_data() {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QStringList>("asked");
        QTest::newRow("on") << true << QStringList{"|done", "make|built"};
        QTest::newRow("off") << false << QStringList{};
    }
    void notifications() {
        QFETCH(bool, on);
        QFETCH(QStringList, asked);
        settings.view.notifications = on;
        ScreenProbe screen(10, 2, settings);
        QVERIFY(!screen.isActiveWindow());
        QStringList seen;
        connect(&screen, &TextArea::notificationRequested,
                [&](const QString& title, const QString& body) { seen << title + "|" + body; });
        screen.feed("\x1b]9;done\x07\x1b]777;notify;make;built\x1b\\");
        QCOMPARE(seen, asked);
    }

    // The margins beside and below the cells are the background colour.
    // Output that costs much to show is shown in steps from the event loop:
    // the call returns after the first, and the window's own text after it
    // still comes last.
    void costlyOutputIsShownInSteps() {
        ScreenProbe s(20, 4, settings);
        QByteArray flood;
        while (flood.size() < 200 * 1024)
            flood += "a\x1b[65535b\x1b[2J";
        s.printOutput(flood + "\x1b[Hlast");
        QVERIFY(s.terminalSession().hasBacklog());
        s.print(" and the end");
        QVERIFY(!s.row(0).startsWith("last"));
        QSignalSpy shown(&s.terminalSession(), &TerminalSession::outputShown);
        QTRY_VERIFY_WITH_TIMEOUT(!s.terminalSession().hasBacklog(), 20000);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(s.row(0), "last and the end");
    }

    // Scrolls move the pixels already shown and paint only the rows scrolled
    // in: what the window shows after each frame is what painting it all
    // anew shows, whatever was highlighted, scrolled back or outside a region.
    void scrolledPixelsMatchAFullPaint_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArrayList>("frames");
        QTest::addColumn<QString>("then"); // before the frames: "select", "back"
        QByteArray lines;
        for (int i = 0; i < 12; ++i)
            lines += "\x1b[4" + QByteArray::number(i % 8) + "mline " + QByteArray::number(i) +
                     "\x1b[K\x1b[m\r\n";
        const QByteArrayList more = {"a\r\nb", "\r\n\x1b[42mgreen\x1b[m\r\n\r\nc",
                                     "cc\r\n\r\n\r\n\r\n\r\n\r\n\r\nlast"};
        QTest::newRow("lines") << lines << more << QString();
        QTest::newRow("more than a screen in a frame")
            << lines << QByteArrayList{lines + "x", "y\r\n" + lines} << QString();
        QTest::newRow("region under a status line")
            << lines + "\x1b[2;5r\x1b[5;1H"
            << QByteArrayList{"\x1b[1;1Hstatus 1\x1b[5;1H\r\nin\x1b[44m region",
                              "\r\nmore\x1b[m\r\n\x1b[1;1Hstatus 2\x1b[5;3H", "\r\n\r\nend"}
            << QString();
        QTest::newRow("region both ways")
            << lines + "\x1b[2;5r"
            << QByteArrayList{"\x1b[5;1H\r\n\r\n\x1b[2;1H\x1bMtop", "\x1bM\x1bM\x1b[5;1H\r\nx",
                              "\x1b[3;1H\x1b[2L\x1b[M"}
            << QString();
        QTest::newRow("a selection") << lines << more << "select";
        QTest::newRow("a selection above a region")
            << lines + "\x1b[5;6r\x1b[6;1H" << QByteArrayList{"\r\nx", "\r\ny\r\nz"} << "select";
        QTest::newRow("scrolled back") << lines << more << "back";
    }

    void scrolledPixelsMatchAFullPaint() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArrayList, frames);
        QFETCH(QString, then);
        ScreenProbe screen(20, 6);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        screen.feed(before);
        screen.shown();
        if (then == "select") {
            const QSize c = screen.cellSize();
            const QPoint from =
                screen.contentsRect().topLeft() + QPoint(c.width() / 2, c.height() * 3 / 2);
            QTest::mousePress(&screen, Qt::LeftButton, Qt::NoModifier, from);
            QMouseEvent drag(QEvent::MouseMove, from + QPoint(6 * c.width(), 2 * c.height()),
                             screen.mapToGlobal(from + QPoint(6 * c.width(), 2 * c.height())),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&screen, &drag);
            QTest::mouseRelease(&screen, Qt::LeftButton, Qt::NoModifier,
                                from + QPoint(6 * c.width(), 2 * c.height()));
            QVERIFY(!screen.selectedText().isEmpty());
            screen.shown();
        } else if (then == "back") {
            screen.scrollDelta(-3);
            QCOMPARE(screen.scrollBack(), 3);
            screen.shown();
        }
        for (qsizetype i = 0; i < frames.size(); ++i) {
            screen.feed(frames[i]);
            const QImage shown = screen.shown();
            QCOMPARE(shown.size(), screen.size());
            if (shown != screen.picture()) {
                shown.save(QDir::temp().filePath("velmora-scrolled-shown.png"));
                screen.picture().save(QDir::temp().filePath("velmora-scrolled-painted.png"));
                QFAIL(qPrintable(QString("frame %1 differs from a full paint").arg(i)));
            }
        }
    }

    void marginsArePainted() {
        ScreenProbe screen(10, 2, settings);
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
