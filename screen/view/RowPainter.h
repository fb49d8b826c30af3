#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRawFont>
#include <QSize>

#include <array>
#include <unordered_map>
#include <vector>

class Line;
class Palette;
class QPainter;

// Paints one row of cells: backgrounds, then every character on its own cell
// (glyphs of the fixed-pitch face placed at cell boundaries, so text written
// in pieces lines up), then underlines and strike-outs. A character the face
// lacks is drawn with Qt's font fallback, clipped to its cells, so a glyph of
// another font never paints over its neighbours.
class RowPainter {
public:
    RowPainter(const QFont& font, QSize cell, int ascent);

    // Columns [selectFrom, selectTo) are drawn as selected (reversed).
    void paint(QPainter& painter, const Line& line, int y, const Palette& palette,
               int selectFrom = 0, int selectTo = 0);

private:
    enum Style { Regular, BoldStyle, ItalicStyle, BoldItalic, styleCount };

    struct Face {
        QFont font;
        QRawFont raw;
        std::array<quint32, 128> ascii{};
        std::unordered_map<char32_t, quint32> others;
    };

    quint32 glyphOf(Face& face, char32_t ch);
    void flushGlyphs(QPainter& painter, Face& face, QRgb color);

    QSize cell;
    int ascent = 0;
    int underlineY = 0;
    int strikeY = 0;
    int lineWidth = 1;
    std::array<Face, styleCount> faces;
    std::vector<quint32> indexes;
    std::vector<QPointF> positions;
};
