#pragma once

#include "screen/model/Cell.h"

#include <array>
#include <cstdint>

// The colours a Color stands for, as 0xRRGGBB: the default text and
// background colours, the cursor's, the sixteen colours of the attribute
// sequences (configurable), the 6x6x6 cube and the grey ramp of the
// 256-colour set. Programs may change any of them (OSC 4, 10, 11, 12); the
// configured values stay to go back to.
class Palette {
public:
    // A cursor colour of noCursorColor: the cursor takes the colours of the
    // cell under it.
    static constexpr uint32_t noCursorColor = 0xffffffffu;
    using Sixteen = std::array<uint32_t, 16>;

    Palette(uint32_t foreground, uint32_t background, const Sixteen& sixteen,
            uint32_t cursor = noCursorColor);

    uint32_t foreground() const { return defaultFg; }
    uint32_t background() const { return defaultBg; }
    uint32_t cursor() const { return cursorColor; }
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

    void setEntry(unsigned index, uint32_t rgb) { table[index & 0xff] = rgb; }
    void resetEntry(unsigned index) { table[index & 0xff] = configured[index & 0xff]; }
    void resetEntries() { table = configured; }
    // 10 the text, 11 the background, 12 the cursor.
    void setDynamic(int which, uint32_t rgb);
    void resetDynamic(int which);

private:
    uint32_t defaultFg;
    uint32_t defaultBg;
    uint32_t cursorColor;
    uint32_t configuredFg;
    uint32_t configuredBg;
    uint32_t configuredCursor;
    std::array<uint32_t, 256> table{};
    std::array<uint32_t, 256> configured{};
};
