/*
 * Turns a row of cells into painter calls, in layers: backgrounds, line attributes, then
 * characters. paint() first settles both colours of the cells in rowColors, which the later passes
 * read. meet() then fills the faces' glyph caches, glyphOf() reads them, add() sorts the glyphs
 * into batches by font and colour, and drawBatches() sends those out. Glyphs refer to their font
 * by its position in fonts, so that list may grow but must not be reordered while glyphs are
 * cached. Caches, pens and batch buffers outlive the row, so a row of known characters needs no
 * new lookup.
 */
#include "screen/view/RowPainter.h"

#include "screen/model/Line.h"
#include "screen/model/Palette.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>

namespace {

// The average of the two colours, channel by channel and rounded down: 255 over 0 gives 127.
QRgb blend(QRgb a, QRgb b) {
    return qRgb((qRed(a) + qRed(b)) / 2, (qGreen(a) + qGreen(b)) / 2, (qBlue(a) + qBlue(b)) / 2);
}

QString toQString(char32_t ch) {
    return QString::fromUcs4(&ch, 1);
}

// The attributes drawn as filled bars. paint() compares cells under this mask, so a change of bold
// or colour flags alone does not end a run.
constexpr uint16_t lineAttrs = Underline | DoubleUnderline | Strike;

} // namespace

RowPainter::RowPainter(const QFont& font, QSize cell, int ascent) : cell(cell), ascent(ascent) {
    for (int style = 0; style < styleCount; ++style) {
        Face& face = faces[size_t(style)];
        face.font = font;
        face.font.setBold(style == BoldStyle || style == BoldItalic);
        face.font.setItalic(style == ItalicStyle || style == BoldItalic);
        fonts.push_back(QRawFont::fromFont(face.font));
        // The space is left out: paint() skips a blank without marks and draws one with marks as
        // text, so its empty glyph is not missed.
        for (char32_t ch = 0x21; ch < 0x7f; ++ch)
            face.ascii[ch] = lookUp(face, ch, 1);
    }
    // Measured on the plain font for all four styles, so a line running under bold and plain text
    // keeps one height.
    const QFontMetrics metrics(font);
    lineWidth = std::max(1, metrics.lineWidth());
    // Kept inside the cell, because the next row's background would paint over anything below it.
    // With a height of 16, a width of 1, an ascent of 13 and an underline 4 below the baseline, 17
    // becomes 15.
    underlineY = std::min(cell.height() - lineWidth, ascent + metrics.underlinePos());
    strikeY = std::max(0, ascent - metrics.strikeOutPos());
}

// The face's own glyph for the character; none when the face lacks it.
RowPainter::Glyph RowPainter::ownGlyph(int style, char32_t ch) const {
    const QRawFont& raw = fonts[size_t(style)];
    if (ch < 0x20 || !raw.isValid())
        return {};
    const QString text = toQString(ch);
    // Room for two, since a character above 0xffff takes two UTF-16 units. The count goes in as
    // the room there is and comes back as the glyphs found; index 0 is the font's sign for a
    // missing glyph.
    quint32 glyphs[2] = {0, 0};
    int count = 2;
    if (raw.glyphIndexesForChars(text.constData(), int(text.size()), glyphs, &count) &&
        count == 1 && glyphs[0] != 0)
        return Glyph{glyphs[0], quint16(style), false, false, QPointF()};
    return {};
}

// A glyph of the face itself, else of the font Qt falls back to for it.
RowPainter::Glyph RowPainter::lookUp(Face& face, char32_t ch, int cells) {
    // The style is worked out from the face's place in the array, so the face passed in must be an
    // element of faces, not a copy.
    const Glyph own = ownGlyph(int(&face - faces.data()), ch);
    // Control characters stop here with an empty glyph instead of going through a layout.
    if (own.index != 0 || ch < 0x20)
        return own;
    return fallbackGlyph(face, ch, cells);
}

// Lays the character out as drawing it as text would, and keeps the one
// glyph that gives.
RowPainter::Glyph RowPainter::fallbackGlyph(const Face& face, char32_t ch, int cells) {
    QTextLayout layout(toQString(ch), face.font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    return line.isValid() ? glyphOfLine(line, cells) : Glyph{};
}

// The one glyph a laid-out line holds, with where it sits relative to the
// baseline origin.
RowPainter::Glyph RowPainter::glyphOfLine(const QTextLine& line, int cells) {
    const QList<QGlyphRun> runs = line.glyphRuns();
    // Several runs or glyphs cannot be kept as one index. The empty glyph returned makes paint()
    // draw the character as text.
    if (runs.size() != 1 || runs.front().glyphIndexes().size() != 1)
        return {};
    const QGlyphRun& run = runs.front();
    Glyph glyph;
    glyph.index = run.glyphIndexes().front();
    if (glyph.index == 0)
        return {};
    // This may append to fonts, so no reference into that list may be held across the call.
    glyph.font = fontNumber(run.rawFont());
    glyph.fallback = true;
    // Positions count from the layout's origin; taking away the line's baseline leaves the shift
    // from the cell's own. A glyph at height 12 on a line at 0 with an ascent of 12 gets a shift
    // of 0.
    glyph.offset = run.positions().front() - QPointF(line.x(), line.y() + line.ascent());
    // Rows clip fallback glyphs to their height; one that also reaches into
    // a neighbouring cell is clipped to its own cells on its own.
    const QRectF box = run.rawFont().boundingRect(glyph.index).translated(glyph.offset);
    // With cells 8 pixels wide, a box ending at 9 is too wide for one cell but fits a character of
    // two.
    glyph.wider = box.left() < 0 || box.right() > cells * cell.width();
    return glyph;
}

// Looks up the characters of the row that were not met before. Those the
// faces lack are laid out together, one line each (a line separator after
// every one): each is shaped on its own, as when drawn alone, but one layout
// costs far less than one per character.
void RowPainter::meet(const Line& line) {
    bool any = false;
    for (int x = 0; x < line.width(); ++x) {
        const Cell& c = line[x];
        // The second half of a wide character has nothing to draw, and ASCII is served by the
        // table the constructor filled or, failing that, by glyphOf().
        if ((c.attrs & WideTail) || c.ch < 0x80)
            continue;
        const int cells = (c.attrs & Wide) ? 2 : 1;
        // Bold adds 1 and italic 2, which gives the order of Style: both together are 3,
        // BoldItalic.
        const int style = ((c.attrs & Bold) ? 1 : 0) | ((c.attrs & Italic) ? 2 : 0);
        Face& face = faces[size_t(style)];
        if (face.others.size() >= 65536 || fonts.size() >= 0xffff)
            continue;
        // The empty entry goes in at once, so a character that occurs twice in the row is queued
        // once. It stays empty until lookUpAll() fills it in below.
        const auto [slot, added] = face.others.try_emplace(cacheKey(c.ch, cells));
        if (!added)
            continue;
        slot->second = ownGlyph(style, c.ch);
        if (slot->second.index == 0) {
            unmet[size_t(style)].push_back({c.ch, cells});
            any = true;
        }
    }
    if (!any)
        return;
    // One layout has one font, so the queues are kept and laid out by face.
    for (size_t style = 0; style < faces.size(); ++style) {
        if (!unmet[style].empty())
            lookUpAll(faces[style], unmet[style]);
        // Emptied for the next row, which would otherwise look the same characters up again.
        unmet[style].clear();
    }
}

// Fills the entries meet() left empty. Line i of the layout should hold character i; where it does
// not, that character is laid out alone.
void RowPainter::lookUpAll(Face& face, const std::vector<Unmet>& chars) {
    QString text;
    std::vector<int> starts;
    for (const Unmet& u : chars) {
        // Counted in UTF-16 units: U+4E00 and U+1F600 start at 0 and 2, and a third character
        // would start at 5, after the pair and its separator.
        starts.push_back(int(text.size()));
        text += toQString(u.ch);
        text += QChar(QChar::LineSeparator);
    }
    QTextLayout layout(text, face.font);
    layout.beginLayout();
    // A width no text reaches, so that lines end at the separators and not by wrapping.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
        line.setLineWidth(1e6);
    layout.endLayout();
    for (size_t i = 0; i < chars.size(); ++i) {
        const QTextLine line = int(i) < layout.lineCount() ? layout.lineAt(int(i)) : QTextLine();
        Glyph& glyph = face.others[cacheKey(chars[i].ch, chars[i].cells)];
        // A character that itself breaks a line, such as U+2028, shifts the lines after it.
        // Comparing the start catches that, so no character gets its neighbour's glyph.
        glyph = line.isValid() && line.textStart() == starts[i]
                    ? glyphOfLine(line, chars[i].cells)
                    : fallbackGlyph(face, chars[i].ch, chars[i].cells);
    }
}

// Finds the font among those known or appends it. Fallback fonts are shared by many characters,
// and one number for them all lets their glyphs share a batch.
quint16 RowPainter::fontNumber(const QRawFont& raw) {
    for (size_t i = 0; i < fonts.size(); ++i)
        if (fonts[i] == raw)
            return quint16(i);
    fonts.push_back(raw);
    return quint16(fonts.size() - 1);
}

// The reference points into the ASCII table, the map or none. Later insertions into the map leave
// its elements in place, so it stays good while the row is drawn.
const RowPainter::Glyph& RowPainter::glyphOf(Face& face, char32_t ch, int cells) {
    if (ch < 0x80 && cells == 1 && face.ascii[ch].index != 0)
        return face.ascii[ch];
    // Keyed by width too: a fallback glyph's clipping depends on its cells.
    const char32_t key = cacheKey(ch, cells);
    const auto known = face.others.find(key);
    if (known != face.others.end())
        return known->second;
    // The cache stays small: only characters seen on the screen come here.
    if (face.others.size() >= 65536 || fonts.size() >= 0xffff) {
        // With the cache full the character gets the empty glyph and is drawn as text: slower, but
        // still shown.
        none = {};
        return none;
    }
    return face.others.emplace(key, lookUp(face, ch, cells)).first->second;
}

// Searches from the newest batch back, as neighbouring characters often share font and colour.
void RowPainter::add(const Glyph& glyph, QRgb color, QPointF origin) {
    Batch* batch = nullptr;
    for (size_t i = batchesUsed; i-- > 0;)
        if (batches[i].font == glyph.font && batches[i].color == color) {
            batch = &batches[i];
            break;
        }
    if (!batch) {
        // Batches of earlier rows are taken over with their buffers; a new one is made when this
        // row needs more than any before it.
        if (batchesUsed == batches.size())
            batches.emplace_back();
        batch = &batches[batchesUsed++];
        batch->font = glyph.font;
        batch->color = color;
        batch->fallback = glyph.fallback;
        batch->indexes.clear();
        batch->positions.clear();
    }
    batch->indexes.push_back(glyph.index);
    // Positions are final here, which is why drawBatches() draws its runs at (0, 0).
    batch->positions.push_back(origin + glyph.offset);
}

void RowPainter::setPen(QPainter& painter, QRgb color) {
    auto pen = pens.find(color);
    if (pen == pens.end()) {
        // Bounds the map when programs show very many colours; the pens still needed are made
        // again on demand.
        if (pens.size() >= 4096)
            pens.clear();
        pen = pens.emplace(color, QPen(QColor::fromRgb(color))).first;
    }
    painter.setPen(pen->second);
}

void RowPainter::drawBatches(QPainter& painter, bool fallback) {
    QGlyphRun run;
    for (size_t i = 0; i < batchesUsed; ++i) {
        const Batch& batch = batches[i];
        if (batch.fallback != fallback)
            continue;
        run.setRawFont(fonts[batch.font]);
        // The run points at the batch's arrays without copying them, so they must not change
        // before drawGlyphRun() returns.
        run.setRawData(batch.indexes.data(), batch.positions.data(), int(batch.indexes.size()));
        setPen(painter, batch.color);
        painter.drawGlyphRun(QPointF(0, 0), run);
    }
}

void RowPainter::drawText(QPainter& painter, const Face& face, const QString& text, QRect cells,
                          QRgb color) {
    painter.save();
    // Intersecting keeps the clip the caller set, so nothing is painted outside the region being
    // updated.
    painter.setClipRect(cells, Qt::IntersectClip);
    painter.setFont(face.font);
    setPen(painter, color);
    painter.drawText(QPointF(cells.left(), cells.top() + ascent), text);
    painter.restore();
}

void RowPainter::paint(QPainter& painter, const Line& line, int y, const Palette& palette,
                       int selectFrom, int selectTo, const std::vector<Marked>& marked) {
    const int width = line.width();
    const int w = cell.width();
    const int h = cell.height();

    rowColors.resize(size_t(width));
    for (int x = 0; x < width; ++x) {
        const Cell& c = line[x];
        QRgb fg = palette.resolve(c.fg, true);
        QRgb bg = palette.resolve(c.bg, false);
        bool inverse = (c.attrs & Inverse) != 0;
        // The loop goes on after a hit, so the last range covering a column wins. A match drops
        // the cell's own reversal, while a selection over it still swaps the match's colours.
        for (const Marked& m : marked)
            if (x >= m.from && x < m.to) {
                fg = m.fg;
                bg = m.bg;
                inverse = false;
            }
        if (x >= selectFrom && x < selectTo)
            inverse = !inverse;
        // Dimmed before the swap, so it is the text colour that fades, even where it ends up as
        // the background: white on black, reversed, is black on grey 127.
        if (c.attrs & Faint)
            fg = blend(fg, bg);
        if (inverse)
            std::swap(fg, bg);
        // Last of the steps, so that the text takes on the background as it will be shown.
        if (c.attrs & Invisible)
            fg = bg;
        rowColors[size_t(x)] = {fg, bg};
    }

    // Backgrounds, in runs of one colour.
    for (int x = 0; x < width;) {
        const QRgb bg = rowColors[size_t(x)].bg;
        int end = x + 1;
        while (end < width && rowColors[size_t(end)].bg == bg)
            ++end;
        // Columns 3 to 6 with cells 8 wide make one rectangle of 32 pixels from 24, with no seams
        // between cells.
        painter.fillRect(x * w, y, (end - x) * w, h, QColor::fromRgb(bg));
        x = end;
    }

    // Underlines and strike-outs, in runs of one colour and kind.
    for (int x = 0; x < width;) {
        const uint16_t kind = line[x].attrs & lineAttrs;
        const QRgb fg = rowColors[size_t(x)].fg;
        int end = x + 1;
        while (end < width && (line[end].attrs & lineAttrs) == kind &&
               rowColors[size_t(end)].fg == fg)
            ++end;
        if (kind != 0) {
            const QColor color = QColor::fromRgb(fg);
            const int left = x * w;
            const int span = (end - x) * w;
            if (kind & (Underline | DoubleUnderline))
                painter.fillRect(left, y + underlineY, span, lineWidth, color);
            // The second line lies above the first with a gap of one line's width: at 13 and 15
            // when underlineY is 15 and the width 1. In a very low cell it stops at the top.
            if (kind & DoubleUnderline)
                painter.fillRect(left, y + std::max(0, underlineY - 2 * lineWidth), span, lineWidth,
                                 color);
            if (kind & Strike)
                painter.fillRect(left, y + strikeY, span, lineWidth, color);
        }
        x = end;
    }

    // Characters: glyphs gathered by font and colour; characters with marks
    // and those without a single glyph are drawn as text, clipped.
    meet(line);
    // Resets the count but keeps the buffers; it has to come before the first add() of the row.
    batchesUsed = 0;
    const bool hasMarks = !line.marks().empty();
    for (int x = 0; x < width; ++x) {
        const Cell& c = line[x];
        if (c.attrs & WideTail)
            continue;
        if (c.ch == U' ' && !hasMarks)
            continue;
        // Marks are fetched when the row has some, which spares plain rows a lookup per cell.
        const std::u32string marks = hasMarks ? line.marksAt(x) : std::u32string();
        if (c.ch == U' ' && marks.empty())
            continue;
        const int cells = (c.attrs & Wide) ? 2 : 1;
        const int style = ((c.attrs & Bold) ? 1 : 0) | ((c.attrs & Italic) ? 2 : 0);
        Face& face = faces[size_t(style)];
        const QRgb fg = rowColors[size_t(x)].fg;
        const QRect cellRect(x * w, y, cells * w, h);
        // A character with marks takes the empty glyph on purpose: drawn as text, it is shaped
        // together with its marks.
        const Glyph& glyph = marks.empty() ? glyphOf(face, c.ch, cells) : none;
        if (glyph.index != 0 && !glyph.wider) {
            add(glyph, fg, QPointF(x * w, y + ascent));
            continue;
        }
        // Drawn at once under a clip of its own, since a batch has one clip for the whole row.
        if (glyph.index != 0) {
            painter.save();
            painter.setClipRect(cellRect, Qt::IntersectClip);
            QGlyphRun run;
            const QPointF at = QPointF(x * w, y + ascent) + glyph.offset;
            run.setRawFont(fonts[glyph.font]);
            // The run refers to the glyph and to the local position, both of which outlive the
            // draw call.
            run.setRawData(&glyph.index, &at, 1);
            setPen(painter, fg);
            painter.drawGlyphRun(QPointF(0, 0), run);
            painter.restore();
            continue;
        }
        QString text = toQString(c.ch);
        for (const char32_t mark : marks)
            text += toQString(mark);
        drawText(painter, face, text, cellRect, fg);
    }
    // The faces' own glyphs go out without a further clip; the clip for fallback glyphs is set up
    // just when the row has some.
    drawBatches(painter, false);
    const bool anyFallback = std::any_of(batches.begin(), batches.begin() + long(batchesUsed),
                                         [](const Batch& batch) { return batch.fallback; });
    if (anyFallback) {
        painter.save();
        // Cuts tall fallback glyphs at the row's edges, as the rows above and below may not be
        // repainted with this one.
        painter.setClipRect(QRect(0, y, width * w, h), Qt::IntersectClip);
        drawBatches(painter, true);
        painter.restore();
    }
}
