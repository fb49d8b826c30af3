/*
 * Live lines fill count slots from head round the ring, and dropping lines only moves head and
 * count, leaving the slots to be reset by later appends.
 */
#include "screen/LineStore.h"

#include <algorithm>

void LineStore::append(QSize size, const QColor& fill) {
    if (count < ring.size()) {
        ring[slot(count)].reset(size, fill);
    } else {
        // Full: the ring grows, with the oldest line first again.
        std::rotate(ring.begin(), ring.begin() + qsizetype(head), ring.end());
        head = 0;
        ring.emplace_back(size, fill);
    }
    ++count;
}

void LineStore::dropOldest(size_t n) {
    // With 4 slots and head 3, dropping 2 puts head at 5 - 4 = 1.
    n = std::min(n, count);
    head = slot(n);
    count -= n;
}

void LineStore::clear() {
    ring.clear();
    head = 0;
    count = 0;
}

qsizetype LineStore::memoryUsed() const {
    qsizetype bytes = qsizetype(ring.size() * sizeof(LineImage));
    for (const LineImage& line : ring)
        bytes += line.memoryUsed();
    return bytes;
}
