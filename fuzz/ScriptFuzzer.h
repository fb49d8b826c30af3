#pragma once

#include <cstddef>
#include <cstdint>

// Runs arbitrary text as a key binding in a fresh window (FuzzWindow), the
// way a key press runs it, then chooses every menu entry the text added, once.
// A failure of an outside resource (a bad menu path) is what a binding may
// end with; a violated internal condition (std::logic_error) or any other
// exception aborts. Afterwards the menus hold entries 1001, 1002, ... once
// each, every one bound, and nothing beyond them. Returns -1 for an input
// that is skipped (see FuzzEnvironment).
class ScriptFuzzer {
public:
    static int run(const uint8_t* data, size_t size);
};
