#pragma once

#include <cstddef>
#include <cstdint>

// Plays arbitrary bytes against the terminal model, without any widget. The
// first byte chooses the settings (tab size, the CR-CR rule, tracing,
// clipboard writes, a small log bound); the other bytes are the child's
// output, fed in pieces, except that 0xff starts a command: resize (1 to 300
// columns, 1 to 100 rows), a hostile string carrying a marker, a read-out of
// the screen and the scrollback, or a frame (the damage taken). After every
// step the model's invariants are checked, and every answer, title and
// diagnostic line as it comes; a broken rule aborts.
class ScreenFuzzer {
public:
    static int run(const uint8_t* data, size_t size);
};
