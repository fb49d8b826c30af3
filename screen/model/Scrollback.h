#pragma once

#include "screen/model/StoredLine.h"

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
    void clear() { lines.clear(); }
    int size() const { return int(lines.size()); }
    const StoredLine& at(int index) const { return lines[size_t(index)]; }

private:
    std::deque<StoredLine> lines;
};
