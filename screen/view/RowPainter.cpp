#include "screen/view/RowPainter.h"

#include "screen/model/Line.h"
#include "screen/model/Palette.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QPainter>

namespace {

QRgb blend(QRgb a, QRgb b) {
    return qRgb((qRed(a) + qRed(b)) / 2, (qGreen(a) + qGreen(b)) / 2, (qBlue(a) + qBlue(b)) / 2);
}

QString toQString(char32_t ch) {
    return QString::fromUcs4(&ch, 1);
}

} // namespace

RowPainter::RowPainter(const QFont& font, QSize cell, int ascent) : cell(cell), ascent(ascent) {
    for (int style = 0; style < styleCount; ++style) {
        Face& face = faces[size_t(style)];
        face.font = font;
        face.font.setBold(style == BoldStyle || style == BoldItalic);
        face.font.setItalic(style == ItalicStyle || style == BoldItalic);
        face.raw = QRawFont::fromFont(face.font);
        face.ascii.fill(0);
        for (char32_t ch = 0x21; ch < 0x7f; ++ch)
            face.ascii[ch] = glyphOf(face, ch);
    }
    const QFontMetrics metrics(font);
    lineWidth = std::max(1, metrics.lineWidth());
    underlineY = std::min(cell.height() - lineWidth, ascent + metrics.underlinePos());
    strikeY = std::max(0, ascent - metrics.strikeOutPos());
}

// 0 when the face has no glyph for the character (and for a space).
quint32 RowPainter::glyphOf(Face& face, char32_t ch) {
    if (ch < 0x80 && face.ascii[ch] != 0)
        return face.ascii[ch];
    if (ch <= 0x20 || !face.raw.isValid())
        return 0;
    const auto known = face.others.find(ch);
    if (known != face.others.end())
        return known->second;
    const QString text = toQString(ch);
    quint32 glyphs[2] = {0, 0};
    int count = 2;
    if (!face.raw.glyphIndexesForChars(text.constData(), int(text.size()), glyphs, &count) ||
        count != 1)
        glyphs[0] = 0;
    // The cache stays small: only characters seen on the screen come here.
    if (face.others.size() < 65536)
        face.others.emplace(ch, glyphs[0]);
    return glyphs[0];
}

void RowPainter::flushGlyphs(QPainter& painter, Face& face, QRgb color) {
    if (indexes.empty())
        return;
    QGlyphRun run;
    run.setRawFont(face.raw);
    run.setRawData(indexes.data(), positions.data(), int(indexes.size()));
    painter.setPen(QColor::fromRgb(color));
    painter.drawGlyphRun(QPointF(0, 0), run);
    indexes.clear();
    positions.clear();
}

void RowPainter::paint(QPainter& painter, const Line& line, int y, const Palette& palette,
                       int selectFrom, int selectTo) {
    const int width = line.width();
    const int w = cell.width();
    const int h = cell.height();
    struct Resolved {
        QRgb fg;
        QRgb bg;
    };
    const auto resolve = [&](int x) {
        const Cell& c = line[x];
        QRgb fg = palette.resolve(c.fg, true);
        QRgb bg = palette.resolve(c.bg, false);
        bool inverse = (c.attrs & Inverse) != 0;
        if (x >= selectFrom && x < selectTo)
            inverse = !inverse;
        if (c.attrs & Faint)
            fg = blend(fg, bg);
        if (inverse)
            std::swap(fg, bg);
        if (c.attrs & Invisible)
            fg = bg;
        return Resolved{fg, bg};
    };

    // Backgrounds, in runs of one colour.
    for (int x = 0; x < width;) {
        const QRgb bg = resolve(x).bg;
        int end = x + 1;
        while (end < width && resolve(end).bg == bg)
            ++end;
        painter.fillRect(x * w, y, (end - x) * w, h, QColor::fromRgb(bg));
        x = end;
    }

    // Characters: one glyph run per colour and face; the rest one by one.
    int runStyle = -1;
    QRgb runColor = 0;
    for (int x = 0; x < width; ++x) {
        const Cell& c = line[x];
        if (c.attrs & WideTail)
            continue;
        const Resolved colors = resolve(x);
        const int cells = (c.attrs & Wide) ? 2 : 1;
        const int style = ((c.attrs & Bold) ? 1 : 0) | ((c.attrs & Italic) ? 2 : 0);
        if (c.attrs & (Underline | DoubleUnderline | Strike)) {
            const QColor color = QColor::fromRgb(colors.fg);
            if (c.attrs & (Underline | DoubleUnderline))
                painter.fillRect(x * w, y + underlineY, cells * w, lineWidth, color);
            if (c.attrs & DoubleUnderline)
                painter.fillRect(x * w, y + std::max(0, underlineY - 2 * lineWidth), cells * w,
                                 lineWidth, color);
            if (c.attrs & Strike)
                painter.fillRect(x * w, y + strikeY, cells * w, lineWidth, color);
        }
        if (c.ch == U' ' && line.marks().empty())
            continue;
        const std::u32string marks = line.marks().empty() ? std::u32string() : line.marksAt(x);
        Face& face = faces[size_t(style)];
        const quint32 glyph = marks.empty() ? glyphOf(face, c.ch) : 0;
        if (glyph != 0) {
            if (style != runStyle || colors.fg != runColor) {
                if (runStyle >= 0)
                    flushGlyphs(painter, faces[size_t(runStyle)], runColor);
                runStyle = style;
                runColor = colors.fg;
            }
            indexes.push_back(glyph);
            positions.emplace_back(x * w, y + ascent);
            continue;
        }
        if (c.ch == U' ' && marks.empty())
            continue;
        const QRect cellRect(x * w, y, cells * w, h);
        painter.save();
        painter.setClipRect(cellRect);
        painter.setFont(face.font);
        painter.setPen(QColor::fromRgb(colors.fg));
        QString text = toQString(c.ch);
        for (const char32_t mark : marks)
            text += toQString(mark);
        painter.drawText(QPointF(x * w, y + ascent), text);
        painter.restore();
    }
    if (runStyle >= 0)
        flushGlyphs(painter, faces[size_t(runStyle)], runColor);
}
