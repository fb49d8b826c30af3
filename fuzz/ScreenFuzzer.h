#pragma once

#include <cstddef>
#include <cstdint>

// Plays arbitrary bytes against a small screen: the first byte chooses
// tab-size and cr-cr-clears-line, most other bytes are output, run
// through the UTF-8 decoder into print(), and some of them are commands that
// resize the widget, scroll, page, go home, suggest a character or paint a
// frame. After each step the screen's invariants are checked; a broken one
// aborts. QApplication and the options must exist.
class ScreenFuzzer {
public:
    static void run(const uint8_t* data, size_t size);
};
