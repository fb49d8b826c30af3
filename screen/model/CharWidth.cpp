#include "screen/model/CharWidth.h"

#include <utf8proc.h>

#include <array>
#include <cstdint>

namespace {

int fromTable(char32_t ch) {
    const utf8proc_property_t* property = utf8proc_get_property(utf8proc_int32_t(ch));
    switch (property->category) {
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_ME:
    case UTF8PROC_CATEGORY_CF:
        return 0;
    default:
        break;
    }
    // Hangul medial vowels and final consonants join the syllable before them.
    if (ch >= 0x1160 && ch <= 0x11ff)
        return 0;
    return property->charwidth >= 2 ? 2 : 1;
}

// The Basic Multilingual Plane, looked up once when its first character
// comes: the widths of text in most scripts without a call per character.
const std::array<int8_t, 0x10000>& basicPlane() {
    static const std::array<int8_t, 0x10000> widths = [] {
        std::array<int8_t, 0x10000> table{};
        for (char32_t ch = 0; ch < 0x10000; ++ch)
            table[ch] = int8_t(ch < 0x300 ? 1 : fromTable(ch));
        return table;
    }();
    return widths;
}

} // namespace

namespace CharWidth {

int beyondLatin(char32_t ch) {
    if (ch < 0x10000)
        return basicPlane()[ch];
    return fromTable(ch);
}

} // namespace CharWidth
