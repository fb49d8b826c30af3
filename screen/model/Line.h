#pragma once

#include "screen/model/Cell.h"

#include <algorithm>
#include <string>
#include <vector>

// One row of the live screen: as many cells as the screen has columns, the
// combining marks joined to some of them, and whether the text went on into
// the next row by an automatic wrap.
class Line {
public:
    struct Mark {
        int column;
        char32_t ch;
    };

    Line() = default;
    explicit Line(int width) : cells(size_t(width)) {}

    int width() const { return int(cells.size()); }
    // Writing a cell through here counts it as used, and as not plain.
    Cell& operator[](int column) {
        touch(column + 1);
        plainText = false;
        return cells[size_t(column)];
    }
    const Cell& operator[](int column) const { return cells[size_t(column)]; }
    const std::vector<Mark>& marks() const { return joined; }
    // Cells from here to the end are default blanks: what a line of short
    // text costs to store or compare does not depend on the screen's width.
    int extent() const { return used; }
    // All its cells are ASCII in the default pen, one cell each, with no
    // marks: it can be stored as its bytes.
    bool plain() const { return plainText; }

    // Blanks columns [from, to) with what erasing leaves; the halves of a wide
    // character cut by either edge are blanked too.
    void erase(int from, int to, const Pen& pen);
    void fill(const Cell& cell);
    // Writes a character one or two cells wide; halves of wide characters it
    // overwrites are blanked.
    void put(int column, char32_t ch, const Pen& pen, int cellsWide);
    // Writes n characters one cell wide each, all with one pen.
    void putRun(int column, const char32_t* text, int n, const Pen& pen);
    void putRun(int column, const char* text, int n, const Pen& pen);
    // Makes the line blank again, as erasing with that pen leaves it.
    void clear(const Pen& pen);
    // Inserts n erased cells at column, the cells pushed past the end are lost.
    void insertCells(int column, int n, const Pen& pen);
    // Deletes n cells at column; erased cells come in at the end.
    void deleteCells(int column, int n, const Pen& pen);
    void resize(int width);
    void addMark(int column, char32_t ch);
    // The marks of one column, in the order they came.
    std::u32string marksAt(int column) const;
    // Copies cells [from, to) of source, with their marks, onto the blank
    // cells of this line from column at.
    void copyCells(int at, const Line& source, int from, int to);
    // How many cells its text takes: all of them when it wrapped (but the
    // blank a wide character left behind), else up to its last cell that is
    // not a default blank.
    int textWidth() const;

    bool wrapped = false;
    // It wrapped before a wide character that did not fit: its last cell is
    // the blank left behind, not text.
    bool padded = false;

private:
    void dropMarks(int from, int to);
    void shiftMarks(int from, int by);
    // A wide character whose other half lies outside [from, to) loses it.
    void splitWideAt(int column, const Pen& pen);
    void prepareWrite(int column, int end, const Pen& pen);

    void touch(int end) { used = std::max(used, std::min(end, width())); }
    template <class Char> void putChars(int column, const Char* text, int n, const Pen& pen);

    std::vector<Cell> cells;
    std::vector<Mark> joined;
    int used = 0;
    bool plainText = true;
};
