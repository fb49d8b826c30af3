/*
 * Keeps the stored lines within a limit shared with the screen's rows, and counts those it drops
 * so that a line's overall number can still be worked out.
 */
#include "screen/model/Scrollback.h"

#include <algorithm>
#include <cstddef>

namespace {

// The limit counts the screen's rows too, and never leaves less than the
// screen needs: trimming keeps just under half of it.
unsigned long effectiveLimit(unsigned long limit, int screenRows) {
    return std::max(limit, 2 * static_cast<unsigned long>(screenRows) + 4);
}

} // namespace

void Scrollback::push(const Line& line, int screenRows, unsigned long limit) {
    limit = effectiveLimit(limit, screenRows);
    const auto total = [&] { return lines.size() + size_t(screenRows); };
    if (total() + 1 >= limit) {
        size_t count = 0;
        // With 24 rows and a limit of 1000, the 976th line makes this drop 501, leaving 475 with
        // the new one: 499 in all.
        while (count < lines.size() && total() - count + 1 >= limit / 2)
            ++count;
        lines.erase(lines.begin(), lines.begin() + std::ptrdiff_t(count));
        dropped += count;
    }
    lines.emplace_back(line);
}

StoredLine Scrollback::takeNewest() {
    StoredLine newest = std::move(lines.back());
    lines.pop_back();
    return newest;
}

void Scrollback::assign(std::deque<StoredLine> rewrapped, int screenRows, unsigned long limit) {
    lines = std::move(rewrapped);
    // The most that push lets stand, 975 for 24 rows and a limit of 1000; when that many stay, the
    // next push trims a batch.
    const size_t keep = effectiveLimit(limit, screenRows) - size_t(screenRows) - 1;
    if (lines.size() > keep) {
        dropped += lines.size() - keep;
        lines.erase(lines.begin(), lines.begin() + std::ptrdiff_t(lines.size() - keep));
    }
}
