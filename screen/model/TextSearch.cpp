/*
 * Finds a text on a terminal's rows by joining the rows of a wrapped line into one string of code
 * points and searching that. within() and next() pick the lines with lineStart() and lineEnd(),
 * read() fills a LineText reused from line to line, and matches() turns hits back into rows and
 * columns through placeOf(). The begins and ends lists run parallel to the joined text, so an
 * index into the text is valid in both.
 */
#include "screen/model/TextSearch.h"

#include "screen/model/CharWidth.h"
#include "screen/model/Terminal.h"
#include "screen/parser/Utf8Decoder.h"

#include <utf8proc.h>

#include <algorithm>

namespace {

// Maps one code point to one, so folding never changes the length of a text. ASCII is settled
// without the library call.
char32_t folded(char32_t ch) {
    if (ch < 0x80)
        return ch >= 'A' && ch <= 'Z' ? ch + 32 : ch;
    return char32_t(utf8proc_tolower(utf8proc_int32_t(ch)));
}

int firstRow(const Terminal& terminal) {
    return -terminal.historySize();
}

// History is indexed from its oldest line: with 100 stored lines, row -1 is index 99 and row -100
// is index 0.
bool wrappedAt(const Terminal& terminal, int row) {
    if (row < 0)
        return terminal.storedHistoryLine(terminal.historySize() + row).wrapped();
    return terminal.line(row).wrapped;
}

// The first and the last row of the line that row belongs to.
int lineStart(const Terminal& terminal, int row) {
    // A row's flag says that the next row continues it, so the way up tests the row above, and the
    // way down in lineEnd() tests the row itself.
    while (row > firstRow(terminal) && wrappedAt(terminal, row - 1))
        --row;
    return row;
}

int lineEnd(const Terminal& terminal, int row) {
    while (row < terminal.rows() - 1 && wrappedAt(terminal, row))
        ++row;
    return row;
}

} // namespace

TextSearch::TextSearch(std::string_view text, bool foldCase) : utf8(text), fold(foldCase) {
    Utf8Decoder decoder;
    decoder.decode(text.data(), text.size(),
                   [&](char32_t ch) { needle += foldCase ? folded(ch) : ch; });
    // A text that breaks off inside a character ends in U+FFFD.
    if (const char32_t last = decoder.finish())
        needle += last;
}

void TextSearch::read(const Terminal& terminal, int first, int last, LineText& line) const {
    line.firstRow = first;
    line.text.clear();
    line.begins.clear();
    line.ends.clear();
    line.rowStarts.clear();
    int offset = 0;
    const auto add = [&](char32_t ch, int begin, int end) {
        line.text += fold ? folded(ch) : ch;
        line.begins.push_back(begin);
        line.ends.push_back(end);
    };
    for (int row = first; row <= last; ++row) {
        line.rowStarts.push_back(offset);
        if (row < 0) {
            const StoredLine& stored = terminal.storedHistoryLine(terminal.historySize() + row);
            const std::string& bytes = stored.text();
            if (bytes.size() == size_t(stored.width())) {
                // ASCII: a byte a cell.
                for (size_t i = 0; i < bytes.size(); ++i)
                    add(char32_t(uint8_t(bytes[i])), offset + int(i), offset + int(i) + 1);
            } else {
                int column = 0;
                Utf8Decoder decoder;
                decoder.decode(bytes.data(), bytes.size(), [&](char32_t ch) {
                    const int cells = CharWidth::of(ch);
                    // A combining mark takes the cells of the character before it, so a match
                    // ending on the mark still covers that character. With column at 0 there is no
                    // such character in this row, and the mark is left out rather than tied to the
                    // row above.
                    if (cells == 0 && !line.ends.empty() && column > 0)
                        add(ch, line.begins.back(), line.ends.back());
                    else if (cells > 0)
                        add(ch, offset + column, offset + column + cells);
                    column += cells;
                });
            }
            offset += stored.width();
        } else {
            const Line& cells = terminal.line(row);
            const int width = std::min(cells.textWidth(), cells.width());
            const bool marks = !cells.marks().empty();
            for (int x = 0; x < width; ++x) {
                const Cell& cell = cells[x];
                if (cell.attrs & WideTail)
                    continue;
                // A wide character at column 4 of the first row covers cells 4 to 6, end
                // exclusive; its tail cell was skipped above and adds no text of its own.
                const int end = offset + x + ((cell.attrs & Wide) ? 2 : 1);
                add(cell.ch, offset + x, end);
                if (marks)
                    for (const char32_t mark : cells.marksAt(x))
                        add(mark, offset + x, end);
            }
            offset += cells.textWidth();
        }
    }
}

// A cell offset along the joined rows as a row and column; an end that falls
// on a row boundary stays at the end of the row before.
TextSearch::Place TextSearch::placeOf(const LineText& line, int cell, bool end) const {
    // With rows starting at cells 0 and 80, cell 80 as a start gives the second row, column 0; as
    // an end it gives the first row, column 80. The search skips the first entry, so k is never
    // negative.
    const auto after =
        end ? std::lower_bound(line.rowStarts.begin() + 1, line.rowStarts.end(), cell)
            : std::upper_bound(line.rowStarts.begin() + 1, line.rowStarts.end(), cell);
    const int k = int(after - line.rowStarts.begin()) - 1;
    return {line.firstRow + k, cell - line.rowStarts[size_t(k)]};
}

template <class Found> void TextSearch::matches(const LineText& line, Found found) const {
    // An empty needle would be found everywhere and move the search on by nothing, so the loop
    // below would not end.
    if (needle.empty())
        return;
    // Going on after the whole hit keeps matches from overlapping: "aa" in "aaaa" is found at 0
    // and 2.
    for (size_t at = line.text.find(needle); at != std::u32string::npos;
         at = line.text.find(needle, at + needle.size())) {
        const Match match{placeOf(line, line.begins[at], false),
                          placeOf(line, line.ends[at + needle.size() - 1], true)};
        if (!found(match))
            return;
    }
}

std::vector<TextSearch::Match> TextSearch::within(const Terminal& terminal, int first,
                                                  int last) const {
    std::vector<Match> out;
    first = std::max(first, firstRow(terminal));
    last = std::min(last, terminal.rows() - 1);
    LineText line;
    // Starts at the head of the line that first lies in, so a match that begins above the range is
    // still found. An empty range skips the loop.
    for (int row = first <= last ? lineStart(terminal, first) : last + 1; row <= last;) {
        const int end = lineEnd(terminal, row);
        read(terminal, row, end, line);
        matches(line, [&](const Match& m) {
            out.push_back(m);
            return true;
        });
        row = end + 1;
    }
    return out;
}

std::optional<TextSearch::Match> TextSearch::next(const Terminal& terminal, Place from,
                                                  bool forward) const {
    if (needle.empty())
        return std::nullopt;
    const int top = firstRow(terminal);
    const int bottom = terminal.rows() - 1;
    from.row = std::clamp(from.row, top, bottom);
    const int startLine = lineStart(terminal, from.row);
    LineText line;
    int row = startLine;
    // The line of `from` is looked at twice: first for matches beyond it,
    // last (after going round) for the rest.
    for (bool round = false;;) {
        const int end = lineEnd(terminal, row);
        read(terminal, row, end, line);
        std::optional<Match> found;
        matches(line, [&](const Match& m) {
            const bool beyond = forward ? m.start > from : m.start < from;
            // On the first visit to the starting line, matches at or before `from` (at or after it
            // when going backward) are passed over and kept for the second visit.
            if (!round && row == startLine && !beyond)
                return true;
            found = m;
            return !forward; // forward: the first; backward: the last
        });
        if (found)
            return found;
        if (round)
            return std::nullopt;
        // Forward goes from the last line to the top row; backward goes from the first line to the
        // head of the bottom one, so row is a line's first row each time.
        if (forward)
            row = end + 1 > bottom ? top : end + 1;
        else
            row = row - 1 < top ? lineStart(terminal, bottom) : lineStart(terminal, row - 1);
        // Being back at the starting line makes the next pass the final one. With a single line
        // this happens at once.
        round = row == startLine;
    }
}
