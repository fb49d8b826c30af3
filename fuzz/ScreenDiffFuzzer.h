#pragma once

#include <cstddef>
#include <cstdint>

// Feeds the same output to the terminal model and to libvterm, a reference
// terminal, at the same size, and compares them after every chunk: each
// cell's characters, width, colours (default, palette index or RGB) and the
// renditions both keep (bold, underline, italic, reverse, strike), the
// cursor, its visibility and which screen is shown. The input is not fed
// raw: its bytes are read as tokens of a grammar of what both claim to
// support (text, UTF-8 with wide characters and combining marks, BS HT LF
// CR, a few ESC and CSI functions, SGR, four private modes), so that a
// difference is a difference of meaning. The first two bytes choose the size.
class ScreenDiffFuzzer {
public:
    static int run(const uint8_t* data, size_t size);
};
