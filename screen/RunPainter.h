#pragma once

#include <QFont>
#include <QPointF>
#include <QRawFont>
#include <QStringView>

#include <array>
#include <memory>
#include <vector>

class QColor;
class QPainter;
class QRect;
class QThread;

// Draws a run of text the way a background fill and one QPainter::drawText
// call would, pixel for pixel, but for the characters that need no shaping it
// skips the text layout and draws precomputed glyphs at the font's advances.
// Runs with any other character (marks, right-to-left scripts, characters the
// font lacks) go through drawText.
class RunPainter {
public:
    RunPainter(const QFont& font, int ascent);

    // Fills cells with background, then draws text with its baseline at
    // (cells.left(), ascent) in the pen colour.
    void drawRun(QPainter& painter, const QRect& cells, QStringView text, const QColor& pen,
                 const QColor& background);

    // Whether the glyph path is in use: it is switched off when, for this font
    // and platform, it does not give the pixels of drawText.
    bool usesGlyphRuns() const { return glyphRuns; }

    // The reference form: fill and drawText, as used for runs the glyph path skips.
    void drawRunAsText(QPainter& painter, const QRect& cells, QStringView text, const QColor& pen,
                       const QColor& background) const;

private:
    struct Glyph {
        quint32 index = 0;
        qreal advance = 0;
        bool simple = false;
    };
    using GlyphPage = std::array<Glyph, 256>;

    const Glyph& glyphOf(char16_t c);
    void fillPage(GlyphPage& page, char16_t first);
    const QRawFont& rawFont();
    bool glyphRunsMatchText();

    QFont font;
    int ascent = 0;
    bool glyphRuns = false;
    // The font's engine belongs to the thread that made it; each drawing
    // thread uses a raw font of its own.
    struct ThreadFont {
        QThread* thread = nullptr;
        QRawFont raw;
    };
    std::array<ThreadFont, 2> threadFonts;
    unsigned nextThreadFont = 0;
    std::array<std::unique_ptr<GlyphPage>, 256> pages;
    std::vector<quint32> indexes;
    std::vector<QPointF> positions;
};
