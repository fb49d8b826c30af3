#pragma once

// How many cells a character takes: 2 for East Asian wide characters, 0 for
// combining marks and other zero-width characters (they join the cell before
// them), 1 for the rest. The table is utf8proc's.
namespace CharWidth {
int beyondLatin(char32_t ch);

inline int of(char32_t ch) {
    if (ch < 0x300)
        return ch >= 0x20 && ch != 0x7f && (ch < 0x80 || ch >= 0xa0) ? 1 : 0;
    return beyondLatin(ch);
}
} // namespace CharWidth
