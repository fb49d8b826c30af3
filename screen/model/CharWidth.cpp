#include "screen/model/CharWidth.h"

#include <utf8proc.h>

namespace CharWidth {

int of(char32_t ch) {
    if (ch < 0x300)
        return ch >= 0x20 && ch != 0x7f && (ch < 0x80 || ch >= 0xa0) ? 1 : 0;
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

} // namespace CharWidth
