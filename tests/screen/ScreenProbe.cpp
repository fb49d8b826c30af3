#include "ScreenProbe.h"

#include "app/utils.h"

#include <QCoreApplication>
#include <QHash>

#include <vector>

const QColor ScreenProbe::eraseColor(0x40, 0x00, 0x00);
const QColor ScreenProbe::markerBackground(0x20, 0x40, 0x60);

void useDefaultOptions() {
    static QByteArray program = QCoreApplication::applicationFilePath().toLocal8Bit();
    static char* argv[] = {program.data(), nullptr};
    static bool parsed = false;
    if (!parsed)
        optionsImpl.parse(1, argv, "/nonexistent.conf");
    parsed = true;
    setOption("log", false);
}

LogCapture::LogCapture() : saved(std::clog.rdbuf(log.rdbuf())) {}

LogCapture::~LogCapture() {
    std::clog.rdbuf(saved);
    std::clog << std::dec;
}

QStringList LogCapture::take() {
    QStringList messages;
    const QString text = QString::fromLatin1(log.str().c_str());
    log.str("");
    for (const QString& line : text.split('\n', Qt::SkipEmptyParts))
        messages << (line.startsWith("[INFO]") ? line.mid(10) : line);
    return messages;
}

QRgb storedColor(const QColor& color) {
    QImage pixel(1, 1, LineImage::format);
    pixel.fill(color);
    return pixel.pixel(0, 0);
}

namespace {

struct Symbol {
    QRgb color;
    QChar symbol;
};

const std::vector<Symbol>& symbols() {
    static const std::vector<Symbol> table = [] {
        std::vector<Symbol> s;
        const char* names = "krgybmcw";
        const int rgb[8][3] = {{0, 0, 0},   {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                               {0, 0, 255}, {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
        for (int i = 0; i < 8; ++i)
            s.push_back({storedColor(QColor(rgb[i][0], rgb[i][1], rgb[i][2])), QChar(names[i])});
        s.push_back({storedColor(QColor("#808080")), QChar('f')});
        s.push_back({storedColor(ScreenProbe::markerBackground), QChar('#')});
        return s;
    }();
    return table;
}

} // namespace

ScreenProbe::ScreenProbe(int columns, int rows) : TextArea(nullptr) {
    defaultAttrs.eraseColor = eraseColor;
    defaultAttrs.textBackground = markerBackground;
    attrs = defaultAttrs;
    resizeTo(pixelSizeFor(columns, rows));
}

QSize ScreenProbe::pixelSizeFor(int columns, int rows) const {
    return QSize(columns * cellSize.width(), rows * cellSize.height());
}

void ScreenProbe::resizeTo(QSize pixels) {
    resize(pixels);
    doResize();
}

void ScreenProbe::feed(const QByteArray& bytes) {
    print(QString::fromUtf8(bytes));
}

QChar ScreenProbe::cellSymbol(const QImage& image, int column) const {
    const QRgb erase = storedColor(eraseColor);
    QHash<QRgb, int> counts;
    bool touched = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = column * cellSize.width(); x < (column + 1) * cellSize.width(); ++x) {
            const QRgb pixel = x < image.width() ? image.pixel(x, y) : erase;
            touched = touched || pixel != erase;
            ++counts[pixel];
        }
    if (!touched)
        return '.';
    QChar best = '#';
    int bestCount = 0;
    for (const Symbol& s : symbols())
        if (counts.value(s.color) > bestCount) {
            best = s.symbol;
            bestCount = counts.value(s.color);
        }
    return best;
}

QString ScreenProbe::row(int line) {
    const QImage& image = lineImage(line);
    QString cells;
    for (int column = 0; column < screenSize.width; ++column)
        cells += cellSymbol(image, column);
    return cells;
}

QString ScreenProbe::screenMap() {
    QStringList rows;
    for (int line = screenOrigin.y; line < screenOrigin.y + screenSize.height; ++line)
        rows << row(line);
    return rows.join('/');
}

QString ScreenProbe::viewMap() {
    QStringList rows;
    for (int line = viewOrigin.y; line < viewOrigin.y + screenSize.height; ++line)
        rows << row(line);
    return rows.join('/');
}

int ScreenProbe::drawnLines() const {
    int drawn = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        drawn += lines[i].wasDrawn() ? 1 : 0;
    return drawn;
}
