/*
 * Edits one row while keeping its cells, the marks listed apart from them by column, and the
 * summaries used and plainText in step. Edits at a column blank the wide characters their edges
 * would cut, and drop or shift marks to match the cells. used may be too high but must not be too
 * low, since cells beyond it are taken for default blanks. plainText may be false for a plain row;
 * only fill and clear bring it back to true.
 */
#include "screen/model/Line.h"

#include <algorithm>

void Line::splitWideAt(int column, const Pen& pen) {
    if (column <= 0 || column >= width())
        return;
    Cell& cell = cells[size_t(column)];
    if (cell.attrs & WideTail) {
        cells[size_t(column - 1)] = Cell::erased(pen);
        cell = Cell::erased(pen);
    }
}

void Line::erase(int from, int to, const Pen& pen) {
    from = std::clamp(from, 0, width());
    to = std::clamp(to, from, width());
    if (from == to)
        return;
    splitWideAt(from, pen);
    splitWideAt(to, pen);
    if (pen.bg != Color()) {
        // One past to, because splitWideAt(to) may have left a coloured blank in that column:
        // erase(2, 5) can change column 5, so used must reach 6.
        touch(to + 1);
        plainText = false;
    } else if (from >= used)
        return;
    std::fill(cells.begin() + from, cells.begin() + to, Cell::erased(pen));
    dropMarks(from, to);
}

void Line::fill(const Cell& cell) {
    std::fill(cells.begin(), cells.end(), cell);
    used = cell.isDefaultBlank() ? 0 : width();
    plainText = cell.ch < 0x80 && cell.pen() == Pen() && !(cell.attrs & (Wide | WideTail));
    joined.clear();
}

// Cells [column, end) are about to be written: the halves of wide
// characters cut by either edge are blanked, marks there dropped.
void Line::prepareWrite(int column, int end, const Pen& pen) {
    touch(end + 1);
    if (cells[size_t(column)].attrs & WideTail)
        splitWideAt(column, pen);
    // The last cell overwritten held a first half, so its tail just past the run would be left
    // without one.
    if (cells[size_t(end - 1)].attrs & Wide && end < width())
        cells[size_t(end)] = Cell::erased(pen);
    if (!joined.empty())
        dropMarks(column, end);
}

void Line::put(int column, char32_t ch, const Pen& pen, int cellsWide) {
    plainText = plainText && ch < 0x80 && cellsWide == 1 && pen == Pen();
    prepareWrite(column, std::min(column + cellsWide, width()), pen);
    // Field by field, as in putChars.
    Cell& cell = cells[size_t(column)];
    cell.ch = ch;
    cell.fg = pen.fg;
    cell.bg = pen.bg;
    cell.attrs = uint16_t(pen.attrs | (cellsWide == 2 ? Wide : 0));
    if (cellsWide == 2 && column + 1 < width()) {
        Cell& tail = cells[size_t(column + 1)];
        tail.ch = U' ';
        tail.fg = pen.fg;
        tail.bg = pen.bg;
        tail.attrs = uint16_t(pen.attrs | WideTail);
    }
}

template <class Char> void Line::putChars(int column, const Char* text, int n, const Pen& pen) {
    plainText = plainText && pen == Pen();
    prepareWrite(column, column + n, pen);
    // Field by field: a whole Cell built and copied costs a store-forwarding
    // stall per character.
    Cell* cell = cells.data() + column;
    for (int i = 0; i < n; ++i) {
        cell[i].ch = char32_t(text[i]);
        cell[i].fg = pen.fg;
        cell[i].bg = pen.bg;
        cell[i].attrs = pen.attrs;
    }
}

void Line::putRun(int column, const char32_t* text, int n, const Pen& pen) {
    // putChars checks only the pen, so the characters are checked here, and only while the answer
    // can still matter.
    if (plainText)
        plainText = std::all_of(text, text + n, [](char32_t ch) { return ch < 0x80; });
    putChars(column, text, n, pen);
}

// The caller passes ASCII only: the bytes are not checked before plainText is kept.
void Line::putRun(int column, const char* text, int n, const Pen& pen) {
    putChars(column, reinterpret_cast<const unsigned char*>(text), n, pen);
}

void Line::clear(const Pen& pen) {
    const bool blank = pen.bg == Color();
    // Cells from used on are default blanks already, so a default background needs only the part
    // before it.
    std::fill(cells.begin(), blank ? cells.begin() + used : cells.end(), Cell::erased(pen));
    used = blank ? 0 : width();
    plainText = blank;
    joined.clear();
    wrapped = false;
    padded = false;
}

void Line::insertCells(int column, int n, const Pen& pen) {
    if (column < 0 || column >= width() || n <= 0)
        return;
    n = std::min(n, width() - column);
    touch(width());
    plainText = plainText && pen.bg == Color();
    splitWideAt(column, pen);
    // Marks on the cells about to fall off go before the shift, which would carry them past the
    // end: at width 10, inserting 3 at column 2 drops those on 7 to 9 and moves the rest from 2 on
    // by 3.
    dropMarks(width() - n, width());
    std::move_backward(cells.begin() + column, cells.end() - n, cells.end());
    std::fill(cells.begin() + column, cells.begin() + column + n, Cell::erased(pen));
    shiftMarks(column, n);
    // A wide character pushed half off the end loses its first half too.
    if (cells.back().attrs & Wide)
        cells.back() = Cell::erased(pen);
}

void Line::deleteCells(int column, int n, const Pen& pen) {
    if (column < 0 || column >= width() || n <= 0)
        return;
    n = std::min(n, width() - column);
    touch(width());
    plainText = plainText && pen.bg == Color();
    splitWideAt(column, pen);
    splitWideAt(column + n, pen);
    dropMarks(column, column + n);
    // At width 10, deleting 3 at column 2 brings columns 5 to 9 to 2 to 6 and blanks 7 to 9. The
    // marks of the deleted cells are gone by now, so the shifted ones do not mix with them.
    std::move(cells.begin() + column + n, cells.end(), cells.begin() + column);
    std::fill(cells.end() - n, cells.end(), Cell::erased(pen));
    shiftMarks(column + n, -n);
}

void Line::resize(int width) {
    used = std::min(used, width);
    if (width < this->width()) {
        dropMarks(width, this->width());
        cells.resize(size_t(width));
        if (width > 0 && (cells.back().attrs & Wide))
            cells.back() = Cell::erased(Pen());
        used = std::min(used, width);
    } else {
        cells.resize(size_t(width));
    }
}

void Line::addMark(int column, char32_t ch) {
    // A mark may sit on a blank cell past used, which has to count from now on or the mark would
    // be lost when the line is stored.
    touch(column + 1);
    plainText = false;
    // A cell keeps a handful of marks; more are dropped rather than grow without end.
    constexpr int maxMarksPerCell = 8;
    if (std::count_if(joined.begin(), joined.end(),
                      [&](const Mark& m) { return m.column == column; }) < maxMarksPerCell)
        joined.push_back({column, ch});
}

std::u32string Line::marksAt(int column) const {
    std::u32string out;
    for (const Mark& m : joined)
        if (m.column == column)
            out += m.ch;
    return out;
}

void Line::copyCells(int at, const Line& source, int from, int to) {
    std::copy(source.cells.begin() + from, source.cells.begin() + to, cells.begin() + at);
    // Only copied cells below source.used can be other than blank: with from 3, to 10 and
    // source.used 5, two cells count.
    touch(at + std::max(0, std::min(to, source.used) - from));
    plainText = plainText && source.plainText;
    for (const Mark& m : source.joined)
        if (m.column >= from && m.column < to)
            joined.push_back({m.column - from + at, m.ch});
}

int Line::textWidth() const {
    // used is only an upper bound, so trailing blanks are walked back over; a blank carrying a
    // mark stops the walk.
    int end = used;
    if (wrapped)
        end = width() - (padded ? 1 : 0);
    else
        while (end > 0 && cells[size_t(end - 1)].isDefaultBlank() &&
               (joined.empty() || marksAt(end - 1).empty()))
            --end;
    return end;
}

void Line::dropMarks(int from, int to) {
    if (joined.empty())
        return;
    std::erase_if(joined, [&](const Mark& m) { return m.column >= from && m.column < to; });
}

void Line::shiftMarks(int from, int by) {
    for (Mark& m : joined)
        if (m.column >= from)
            m.column += by;
}
