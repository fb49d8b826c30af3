#pragma once

#include "screen/model/Line.h"

#include <vector>

// The rows of one screen, as a ring: scrolling the whole screen by a line
// moves where the ring starts instead of moving every row.
class ScreenRows {
public:
    int size() const { return int(rows.size()); }
    Line& operator[](int row) { return rows[index(row)]; }
    const Line& operator[](int row) const { return rows[index(row)]; }
    Line& back() { return (*this)[size() - 1]; }

    // Rows [first, last] move up by n; the n rows that leave the top come in
    // at the bottom (their content is the caller's to clear).
    void rotateUp(int first, int last, int n);
    void rotateDown(int first, int last, int n);

    // Plain vector operations, with the ring first unrolled.
    std::vector<Line>& unrolled();

private:
    size_t index(int row) const {
        const size_t i = start + size_t(row);
        return i >= rows.size() ? i - rows.size() : i;
    }

    std::vector<Line> rows;
    size_t start = 0;
};
