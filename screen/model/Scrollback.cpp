#include "screen/model/Scrollback.h"

#include <algorithm>
#include <cstddef>

void Scrollback::push(const Line& line, int screenRows, unsigned long limit) {
    // The limit counts the screen's rows too, and never leaves less than the
    // screen needs: trimming keeps just under half of it.
    limit = std::max(limit, 2 * static_cast<unsigned long>(screenRows) + 4);
    const auto total = [&] { return lines.size() + size_t(screenRows); };
    if (total() + 1 >= limit) {
        size_t dropped = 0;
        while (dropped < lines.size() && total() - dropped + 1 >= limit / 2)
            ++dropped;
        lines.erase(lines.begin(), lines.begin() + std::ptrdiff_t(dropped));
    }
    lines.emplace_back(line);
}

StoredLine Scrollback::takeNewest() {
    StoredLine newest = std::move(lines.back());
    lines.pop_back();
    return newest;
}
