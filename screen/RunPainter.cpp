/*
 * Draws a run by looking each character up in glyph pages filled on demand, summing the advances
 * into positions and painting the glyphs in one call. A single character not marked simple sends
 * the whole run to fillRect and drawText instead. The constructor settles once whether the glyph
 * path may be used, by drawing a sample both ways and comparing the pixels. Pages, scratch arrays
 * and raw fonts are kept between calls without a lock, so callers must keep calls from
 * overlapping.
 */
#include "screen/RunPainter.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QThread>

namespace {

// Characters that drawText lays out one glyph after the other at the font's
// advance: no shaping, no reordering, no line or object handling.
bool isSimple(QChar c) {
    if (c.isSurrogate() || c.unicode() == 0xfffc)
        return false;
    // Common also covers control codes: a tab passes here and is turned away by its category
    // below.
    switch (c.script()) {
    case QChar::Script_Common:
    case QChar::Script_Latin:
    case QChar::Script_Greek:
    case QChar::Script_Cyrillic:
        break;
    default:
        return false;
    }
    switch (c.category()) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
        return false;
    default:
        break;
    }
    // Right-to-left characters are left out because drawText may reorder them, while drawRun
    // places glyphs strictly left to right.
    switch (c.direction()) {
    case QChar::DirL:
    case QChar::DirEN:
    case QChar::DirES:
    case QChar::DirET:
    case QChar::DirCS:
    case QChar::DirWS:
    case QChar::DirON:
        return true;
    default:
        return false;
    }
}

} // namespace

RunPainter::RunPainter(const QFont& font, int ascent) : font(font), ascent(ascent) {
    glyphRuns = glyphRunsMatchText();
}

void RunPainter::drawRunAsText(QPainter& painter, const QRect& cells, QStringView text,
                               const QColor& pen, const QColor& background) const {
    painter.fillRect(cells, QBrush(background));
    painter.setFont(font);
    painter.setPen(pen);
    painter.drawText(QPoint(cells.left(), ascent), text.toString());
}

void RunPainter::drawRun(QPainter& painter, const QRect& cells, QStringView text, const QColor& pen,
                         const QColor& background) {
    if (!glyphRuns) {
        drawRunAsText(painter, cells, text, pen, background);
        return;
    }
    indexes.resize(size_t(text.size()));
    positions.resize(size_t(text.size()));
    // With advances of 8, the first three glyphs land at x 0, 8 and 16.
    qreal x = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const Glyph& glyph = glyphOf(text[i].unicode());
        // Nothing has been painted yet, so the fallback can fill the background and draw the whole
        // run itself.
        if (!glyph.simple) {
            drawRunAsText(painter, cells, text, pen, background);
            return;
        }
        indexes[size_t(i)] = glyph.index;
        positions[size_t(i)] = QPointF(x, 0);
        x += glyph.advance;
    }
    painter.fillRect(cells, QBrush(background));
    if (text.isEmpty())
        return;
    painter.setPen(pen);
    QGlyphRun run;
    run.setRawFont(rawFont());
    // setRawData keeps pointers, not copies, so both arrays must stay unchanged until drawGlyphRun
    // returns.
    run.setRawData(indexes.data(), positions.data(), int(text.size()));
    painter.drawGlyphRun(QPointF(cells.left(), ascent), run);
}

const RunPainter::Glyph& RunPainter::glyphOf(char16_t c) {
    // The high byte picks the page and the low byte the entry: U+0416 is entry 0x16 of page 4.
    std::unique_ptr<GlyphPage>& page = pages[c >> 8];
    if (!page) {
        page = std::make_unique<GlyphPage>();
        fillPage(*page, char16_t(c & 0xff00));
    }
    return (*page)[c & 0xff];
}

void RunPainter::fillPage(GlyphPage& page, char16_t first) {
    std::array<QChar, 256> chars;
    for (int i = 0; i < 256; ++i)
        chars[size_t(i)] = QChar(char16_t(first + i));
    std::array<quint32, 256> found{};
    int count = 256;
    const QRawFont& raw = rawFont();
    if (!raw.glyphIndexesForChars(chars.data(), 256, found.data(), &count) || count != 256)
        return; // the page stays all "not simple": drawText handles it
    std::array<QPointF, 256> advances;
    raw.advancesForGlyphIndexes(found.data(), advances.data(), 256);
    // Index 0 is the font's missing glyph; such characters stay with drawText, which can take them
    // from another font.
    for (size_t i = 0; i < 256; ++i)
        page[i] = {found[i], advances[i].x(), found[i] != 0 && isSimple(chars[i])};
}

const QRawFont& RunPainter::rawFont() {
    QThread* const current = QThread::currentThread();
    for (ThreadFont& entry : threadFonts)
        if (entry.thread == current)
            return entry.raw;
    // The two entries are replaced in turn, so a third thread takes over the first one, and a
    // reference returned for it earlier then sees the new font.
    ThreadFont& entry = threadFonts[nextThreadFont];
    nextThreadFont = (nextThreadFont + 1) % threadFonts.size();
    entry.thread = current;
    entry.raw = QRawFont::fromFont(font);
    return entry.raw;
}

// The glyph path is taken only where it draws what drawText draws; a sample of
// the characters it would handle is drawn both ways once.
bool RunPainter::glyphRunsMatchText() {
    if (!rawFont().isValid())
        return false;
    QString sample;
    for (char16_t c = 0x20; c < 0x7f; ++c)
        if (!glyphOf(c).simple)
            return false; // a font without plain ASCII glyphs is left to drawText
    for (char16_t c = 0x20; c < 0x7f; ++c)
        sample += QChar(c);
    for (char16_t c : {0x00a0, 0x00a9, 0x00c4, 0x00e9, 0x00ff, 0x0101, 0x0401, 0x0416, 0x0436,
                       0x03a9, 0x03b1, 0x2500, 0x2588})
        if (glyphOf(c).simple)
            sample += QChar(c);
    const QFontMetrics metrics(font);
    // Wide enough for the widest glyph plus one pixel per character: with maxWidth 9, the 95 ASCII
    // characters alone get 950 pixels.
    const QSize size(int(sample.size()) * (metrics.maxWidth() + 1), metrics.height());
    QImage viaText(size, QImage::Format_RGB16);
    QImage viaGlyphs(size, QImage::Format_RGB16);
    viaText.fill(Qt::black);
    viaGlyphs.fill(Qt::black);
    const QRect cells(QPoint(0, 0), size);
    const QColor pen(200, 180, 160);
    const QColor background(0, 0, 96);
    {
        QPainter painter(&viaText);
        drawRunAsText(painter, cells, sample, pen, background);
    }
    // drawRun must take the glyph path here: with the flag still false it would use drawText as
    // well, and the comparison would prove nothing. The constructor then overwrites the flag with
    // the result.
    glyphRuns = true;
    {
        QPainter painter(&viaGlyphs);
        drawRun(painter, cells, sample, pen, background);
    }
    return viaText == viaGlyphs;
}
