#pragma once

#include <QColor>
#include <QFont>
#include <QPen>
#include <QPointF>
#include <QRawFont>
#include <QSize>

#include <array>
#include <unordered_map>
#include <vector>

class Line;
class Palette;
class QPainter;
class QTextLine;

// Paints one row of cells: backgrounds, then every character on its own cell
// (glyphs placed at cell boundaries, so text written in pieces lines up),
// then underlines and strike-outs. A character the face lacks is drawn from
// the font Qt falls back to, clipped to its cells, so a glyph of another font
// never paints over its neighbours.
//
// Glyphs go out in one run per font and colour for the whole row: drawing
// costs about the same for one glyph as for eighty, and each change of pen
// costs as much again.
class RowPainter {
public:
    RowPainter(const QFont& font, QSize cell, int ascent);

    // Columns [from, to) drawn in colours of their own: a search's matches.
    struct Marked {
        int from;
        int to;
        QRgb fg;
        QRgb bg;
    };

    // Columns [selectFrom, selectTo) are drawn as selected (reversed).
    void paint(QPainter& painter, const Line& line, int y, const Palette& palette,
               int selectFrom = 0, int selectTo = 0, const std::vector<Marked>& marked = {});

private:
    enum Style { Regular, BoldStyle, ItalicStyle, BoldItalic, styleCount };

    // Where a character's glyph comes from: one of the raw fonts (a face's
    // own or a fallback), its index there and its offset from the cell's
    // baseline origin. Characters Qt would shape into more than one glyph
    // have none and are drawn as text.
    struct Glyph {
        quint32 index = 0;
        quint16 font = 0;
        bool fallback = false;
        // Reaches out of its cells sideways: clipped on its own.
        bool wider = false;
        QPointF offset;
    };
    struct Face {
        QFont font;
        std::array<Glyph, 128> ascii{};
        std::unordered_map<char32_t, Glyph> others;
    };
    // The glyphs of one font and one colour on the row being painted.
    struct Batch {
        quint16 font = 0;
        QRgb color = 0;
        bool fallback = false;
        std::vector<quint32> indexes;
        std::vector<QPointF> positions;
    };
    struct Colors {
        QRgb fg;
        QRgb bg;
    };
    // A character of the row met for the first time, to look up.
    struct Unmet {
        char32_t ch;
        int cells;
    };

    static char32_t cacheKey(char32_t ch, int cells) { return cells == 2 ? ch | 0x80000000u : ch; }
    Glyph ownGlyph(int style, char32_t ch) const;
    Glyph lookUp(Face& face, char32_t ch, int cells);
    Glyph fallbackGlyph(const Face& face, char32_t ch, int cells);
    Glyph glyphOfLine(const QTextLine& line, int cells);
    void meet(const Line& line);
    void lookUpAll(Face& face, const std::vector<Unmet>& chars);
    quint16 fontNumber(const QRawFont& raw);
    const Glyph& glyphOf(Face& face, char32_t ch, int cells);
    void add(const Glyph& glyph, QRgb color, QPointF origin);
    void drawBatches(QPainter& painter, bool fallback);
    void setPen(QPainter& painter, QRgb color);
    void drawText(QPainter& painter, const Face& face, const QString& text, QRect cells,
                  QRgb color);

    QSize cell;
    int ascent = 0;
    int underlineY = 0;
    int strikeY = 0;
    int lineWidth = 1;
    std::array<Face, styleCount> faces;
    // The faces' own raw fonts first, then the fallbacks met so far.
    std::vector<QRawFont> fonts;
    std::vector<Batch> batches;
    size_t batchesUsed = 0;
    std::vector<Colors> rowColors;
    std::array<std::vector<Unmet>, styleCount> unmet;
    // Pens by colour, so a change of colour costs no allocation.
    std::unordered_map<QRgb, QPen> pens;
    Glyph none;
};
