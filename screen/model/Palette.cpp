/*
 * Builds the 256-colour table once and keeps a second copy of each colour, which the reset methods
 * restore after changes.
 */
#include "screen/model/Palette.h"

#include <cstddef>

Palette::Palette(uint32_t foreground, uint32_t background, const Sixteen& sixteen, uint32_t cursor)
    : defaultFg(foreground), defaultBg(background), cursorColor(cursor), configuredFg(foreground),
      configuredBg(background), configuredCursor(cursor) {
    for (int i = 0; i < 16; ++i)
        table[std::size_t(i)] = sixteen[std::size_t(i)] & 0xffffff;
    static constexpr uint32_t steps[6] = {0x00, 0x5f, 0x87, 0xaf, 0xd7, 0xff};
    // Red varies slowest: i = 123 gives steps 3, 2, 3, so entry 139 is 0xaf87af.
    for (int i = 0; i < 216; ++i)
        table[std::size_t(16 + i)] = steps[i / 36] << 16 | steps[i / 6 % 6] << 8 | steps[i % 6];
    for (int i = 0; i < 24; ++i) {
        const uint32_t grey = uint32_t(8 + 10 * i);
        table[std::size_t(232 + i)] = grey << 16 | grey << 8 | grey;
    }
    // Must follow the three loops, since resets copy from here.
    configured = table;
}

// The mask turns noCursorColor into plain white; only resetDynamic can bring that value back.
void Palette::setDynamic(int which, uint32_t rgb) {
    (which == 10 ? defaultFg : which == 11 ? defaultBg : cursorColor) = rgb & 0xffffff;
}

void Palette::resetDynamic(int which) {
    if (which == 10)
        defaultFg = configuredFg;
    else if (which == 11)
        defaultBg = configuredBg;
    else
        cursorColor = configuredCursor;
}
