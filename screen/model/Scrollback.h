#pragma once

#include "screen/model/StoredLine.h"

#include <cstdint>
#include <deque>

// The lines that scrolled off the top of the screen, oldest first. When the
// log (these and the screen's rows) reaches its limit it drops, in one step,
// the oldest lines until it holds just under half of the limit: old lines go
// in batches, not one per new line.
class Scrollback {
public:
    void push(const Line& line, int screenRows, unsigned long limit);
    // The newest line, taken back onto a screen that grew.
    StoredLine takeNewest();
    // All the lines, oldest first, to be wrapped again at another width.
    std::deque<StoredLine> takeAll() { return std::move(lines); }
    // The lines wrapped again: those beyond the limit go, oldest first, but
    // no more than that (a narrower screen makes more rows of the same text).
    void assign(std::deque<StoredLine> rewrapped, int screenRows, unsigned long limit);
    void clear() {
        dropped += lines.size();
        lines.clear();
    }
    int size() const { return int(lines.size()); }
    const StoredLine& at(int index) const { return lines[size_t(index)]; }
    // How many lines have left it since it was made: line i now is line
    // dropped() + i of all that ever came in.
    uint64_t droppedCount() const { return dropped; }

private:
    std::deque<StoredLine> lines;
    uint64_t dropped = 0;
};
