#pragma once

#include <cstddef>
#include <cstdint>

// Encodes key events of arbitrary keys, modifiers, event types and program
// modes (cursor and keypad application modes, modifyOtherKeys, the CSI u
// protocol's flags), eight bytes an event, and checks what comes out: one
// well-formed sequence (CSI parameters final, SS3 letter) or text that is
// valid UTF-8, each at most after one ESC for Alt; nothing at a release
// unless the program asked for event types, and then a release's sequence
// says it is one; a repeat as a press unless event types were asked for;
// the layout's text itself for a plain key in xterm's way. A broken rule
// aborts.
class KeyFuzzer {
public:
    static int run(const uint8_t* data, size_t size);
};
