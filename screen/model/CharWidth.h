#pragma once

// How many cells a character takes: 2 for East Asian wide characters, 0 for
// combining marks and other zero-width characters (they join the cell before
// them), 1 for the rest. The table is utf8proc's.
namespace CharWidth {
int of(char32_t ch);
}
