/*
 * Turns mouse points into a range of cells and reads the text in it. start() widens the first
 * point to a character boundary, word or line and keeps that unit as the anchor; extend() then
 * stretches the range from the anchor to the unit under the pointer. Places are boundaries between
 * cells, so a range of equal ends is empty. columns() and text() don't check whether the screen
 * has scrolled since, so callers ask isCurrent() first.
 */
#include "screen/view/Selection.h"

#include "screen/model/Terminal.h"
#include "screen/parser/Utf8Decoder.h"

#include <QChar>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

// With 100 lines of history and 24 rows, lines run from -100 to 23.
int clampLine(const Terminal& terminal, int line) {
    return std::clamp(line, -terminal.historySize(), terminal.rows() - 1);
}

} // namespace

Line Selection::lineAt(const Terminal& terminal, int line) {
    if (line >= 0 && line < terminal.rows())
        return terminal.line(line);
    // With 100 lines of history, line -1 is index 99, the newest, and -100 is index 0.
    const int index = terminal.historySize() + line;
    if (line < 0 && index >= 0)
        return terminal.historyLine(index);
    return Line(terminal.columns());
}

// Words as a shell sees names of files and addresses: letters, digits and
// the punctuation that paths and URLs are made of.
bool Selection::isWordChar(char32_t c) {
    // Staying below 128 keeps the argument in the range isalnum() accepts.
    if (c < 128)
        return std::isalnum(int(c)) || std::char_traits<char>::find("_-./~:@%+#?&=", 13, char(c));
    // QChar holds 16 bits, so characters beyond it are not classified and all count as parts of
    // words.
    return c <= 0xffff ? QChar(char16_t(c)).isLetterOrNumber() || QChar(char16_t(c)).isMark()
                       : true;
}

std::pair<Selection::Place, Selection::Place> Selection::unitAround(const Terminal& terminal,
                                                                    Point at) const {
    const int width = terminal.columns();
    const int line = clampLine(terminal, at.line);
    if (unit == Unit::Character) {
        // The nearest boundary: 2.4 gives 2 and 2.5 gives 3. Both ends are the same, so a click
        // without a drag selects nothing.
        const Place boundary{line, std::clamp(int(std::lround(at.column)), 0, width)};
        return {boundary, boundary};
    }
    if (unit == Unit::Line) {
        // A line that wrapped goes on in the next row: the whole of it.
        int top = line;
        while (top > -terminal.historySize() && lineAt(terminal, top - 1).wrapped)
            --top;
        int bottom = line;
        while (bottom < terminal.rows() - 1 && lineAt(terminal, bottom).wrapped)
            ++bottom;
        return {{top, 0}, {bottom, width}};
    }
    const Line row = lineAt(terminal, line);
    // The cell under the pointer, not the nearest boundary: 2.9 is still cell 2. A point past the
    // right edge counts as the last cell.
    int column = std::clamp(int(std::floor(at.column)), 0, width - 1);
    // Steps from the second half of a wide character to the first, which holds the character to
    // test.
    if (column > 0 && (row[column].attrs & WideTail))
        --column;
    if (!isWordChar(row[column].ch)) // a blank or a sign: that one cell
        return {{line, column}, {line, column + ((row[column].attrs & Wide) ? 2 : 1)}};
    const auto inWord = [](const ::Cell& c) { return (c.attrs & WideTail) || isWordChar(c.ch); };
    // A word goes on across the end of a row where the text wrapped.
    Place begin{line, column};
    Line beginRow = row;
    for (;;) {
        if (begin.column > 0 && inWord(beginRow[begin.column - 1])) {
            --begin.column;
            continue;
        }
        if (begin.column > 0 || begin.line <= -terminal.historySize())
            break;
        Line above = lineAt(terminal, begin.line - 1);
        // The flag sits on the row that is continued, so going up it is the row above that must
        // have it.
        if (!above.wrapped || !inWord(above[width - 1]))
            break;
        beginRow = std::move(above);
        begin = {begin.line - 1, width - 1};
    }
    // The end is the boundary after the cell, hence one more than the column.
    Place end{line, column + 1};
    Line endRow = row;
    for (;;) {
        if (end.column < width && inWord(endRow[end.column])) {
            ++end.column;
            continue;
        }
        if (end.column < width || !endRow.wrapped || end.line >= terminal.rows() - 1)
            break;
        Line below = lineAt(terminal, end.line + 1);
        if (!inWord(below[0]))
            break;
        endRow = std::move(below);
        // Cell 0 has just been tested, so the end is already behind it.
        end = {end.line + 1, 1};
    }
    return {begin, end};
}

void Selection::start(const Terminal& terminal, Point at, Unit how) {
    unit = how;
    active = true;
    // Noted for isCurrent(), which compares both with the terminal's later state.
    scrolledAt = terminal.scrolled();
    alternateAt = terminal.modes().alternateScreen;
    std::tie(anchorFirst, anchorLast) = unitAround(terminal, at);
    first = anchorFirst;
    last = anchorLast;
}

void Selection::extend(const Terminal& terminal, Point to) {
    if (!active)
        return;
    const auto [begin, end] = unitAround(terminal, to);
    // The anchor stays selected whichever way the drag goes. With a word at 5 to 9 as anchor,
    // dragging to a word at 1 to 4 selects 1 to 9, and dragging to one ending at 12 selects 5 to
    // 12.
    if (begin < anchorFirst) {
        first = begin;
        last = anchorLast;
    } else {
        first = anchorFirst;
        last = std::max(end, anchorLast);
    }
}

bool Selection::isEmpty() const {
    return !active || !(first < last);
}

bool Selection::isCurrent(const Terminal& terminal) const {
    return active && terminal.scrolled() == scrolledAt &&
           terminal.modes().alternateScreen == alternateAt;
}

std::pair<int, int> Selection::columns(int line, int width) const {
    if (isEmpty() || line < first.line || line > last.line)
        return {0, 0};
    const int from = line == first.line ? first.column : 0;
    const int to = line == last.line ? last.column : width;
    return {std::min(from, width), std::min(to, width)};
}

std::string Selection::text(const Terminal& terminal) const {
    std::string out;
    if (isEmpty())
        return out;
    const int width = terminal.columns();
    for (int line = first.line; line <= last.line; ++line) {
        const Line row = lineAt(terminal, line);
        const auto [from, to] = columns(line, width);
        std::string piece;
        // The length of the piece up to its last character that is no blank.
        size_t keep = 0;
        for (int x = from; x < to && x < row.width(); ++x) {
            const Cell& c = row[x];
            if (c.attrs & WideTail)
                continue;
            Utf8Decoder::append(piece, c.ch);
            for (const char32_t mark : row.marksAt(x))
                Utf8Decoder::append(piece, mark);
            if (c.ch != U' ')
                keep = piece.size();
        }
        // Blanks before a wrap are part of the running text and stay; elsewhere they are cut off
        // and a line end follows, except after the last line.
        const bool goesOn = row.wrapped && to == width && line < last.line;
        if (!goesOn)
            piece.resize(keep);
        out += piece;
        if (line < last.line && !goesOn)
            out += '\n';
    }
    return out;
}
