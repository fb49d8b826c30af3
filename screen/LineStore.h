#pragma once

#include "screen/LineImage.h"

#include <deque>

// The lines of the screen log, oldest first, in a ring. Dropping the oldest
// lines frees their slots, and new lines reuse them with their buffers, so
// once the log has filled up, adding and dropping lines allocates and moves
// nothing.
class LineStore {
public:
    size_t size() const { return count; }

    // Line i, counted from the oldest.
    LineImage& operator[](size_t i) { return ring[slot(i)]; }
    const LineImage& operator[](size_t i) const { return ring[slot(i)]; }

    // A new newest line of that size and colour.
    void append(QSize size, const QColor& fill);
    void dropOldest(size_t n);
    void clear();

    // Bytes held by every slot, those of dropped lines included.
    qsizetype memoryUsed() const;

private:
    size_t slot(size_t i) const {
        const size_t at = head + i;
        return at < ring.size() ? at : at - ring.size();
    }

    // A deque grows in blocks: no doubling of capacity, no move of every line.
    std::deque<LineImage> ring;
    size_t head = 0;
    size_t count = 0;
};
