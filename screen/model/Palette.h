#pragma once

#include "screen/model/Cell.h"

#include <array>
#include <cstdint>

// The colours a Color stands for, as 0xRRGGBB: the default text and
// background colours, the eight colours of the attribute sequence, their
// bright forms, the 6x6x6 cube and the grey ramp of the 256-colour set.
class Palette {
public:
    Palette(uint32_t foreground, uint32_t background);

    uint32_t foreground() const { return defaultFg; }
    uint32_t background() const { return defaultBg; }
    uint32_t entry(unsigned index) const { return table[index & 0xff]; }
    uint32_t resolve(Color color, bool isForeground) const {
        switch (color.kind()) {
        case Color::Indexed:
            return table[color.index()];
        case Color::Rgb:
            return color.rgbValue();
        default:
            return isForeground ? defaultFg : defaultBg;
        }
    }

private:
    uint32_t defaultFg;
    uint32_t defaultBg;
    std::array<uint32_t, 256> table{};
};
