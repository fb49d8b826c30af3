/*
 * Scrolls by turning the ring when the whole screen moves, and by moving the lines one step at a
 * time, n times over, when only a region does.
 */
#include "screen/model/ScreenRows.h"

#include <algorithm>
#include <utility>

void ScreenRows::rotateUp(int first, int last, int n) {
    if (first == 0 && last == size() - 1) {
        start = index(n % size());
        return;
    }
    for (int k = 0; k < n; ++k) {
        Line leaving = std::move((*this)[first]);
        for (int row = first; row < last; ++row)
            (*this)[row] = std::move((*this)[row + 1]);
        (*this)[last] = std::move(leaving);
    }
}

void ScreenRows::rotateDown(int first, int last, int n) {
    if (first == 0 && last == size() - 1) {
        // The outer remainder turns a full size back to 0, as index() wraps only once.
        start = index((size() - n % size()) % size());
        return;
    }
    for (int k = 0; k < n; ++k) {
        Line leaving = std::move((*this)[last]);
        for (int row = last; row > first; --row)
            (*this)[row] = std::move((*this)[row - 1]);
        (*this)[first] = std::move(leaving);
    }
}

// Row 0 goes to the vector's front, so callers may then change its length.
std::vector<Line>& ScreenRows::unrolled() {
    std::rotate(rows.begin(), rows.begin() + std::ptrdiff_t(start), rows.end());
    start = 0;
    return rows;
}
