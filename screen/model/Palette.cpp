#include "screen/model/Palette.h"

#include <cstddef>

Palette::Palette(uint32_t foreground, uint32_t background)
    : defaultFg(foreground), defaultBg(background) {
    // The eight colours at full strength, as the screen always drew them, and
    // bright forms that differ where full strength leaves room (grey, blue).
    static constexpr uint32_t sixteen[16] = {
        0x000000, 0xff0000, 0x00ff00, 0xffff00, 0x0000ff, 0xff00ff, 0x00ffff, 0xffffff,
        0x7f7f7f, 0xff0000, 0x00ff00, 0xffff00, 0x5c5cff, 0xff00ff, 0x00ffff, 0xffffff};
    for (int i = 0; i < 16; ++i)
        table[std::size_t(i)] = sixteen[i];
    static constexpr uint32_t steps[6] = {0x00, 0x5f, 0x87, 0xaf, 0xd7, 0xff};
    for (int i = 0; i < 216; ++i)
        table[std::size_t(16 + i)] = steps[i / 36] << 16 | steps[i / 6 % 6] << 8 | steps[i % 6];
    for (int i = 0; i < 24; ++i) {
        const uint32_t grey = uint32_t(8 + 10 * i);
        table[std::size_t(232 + i)] = grey << 16 | grey << 8 | grey;
    }
}
