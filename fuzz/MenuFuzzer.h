#pragma once

#include <cstddef>
#include <cstdint>

// Adds menu entries to a fresh window (FuzzWindow) for arbitrary paths, one a
// line (Latin-1, cut at a NUL as script strings are), and compares the soft
// keys' menu trees, the entries' ids and bindings, and every failure message
// with a model of the path syntax: dots separate menus, a dot after a
// backslash belongs to the name, "ViewConfFiles_" stands for the
// view-conf-menu option, submenus are found by their dotted path. A
// difference aborts.
class MenuFuzzer {
public:
    static int run(const uint8_t* data, size_t size);
};
