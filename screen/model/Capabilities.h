#pragma once

#include <span>
#include <string_view>

// What XTGETTCAP answers: capabilities of the terminal's own terminfo entry
// (etc/terminfo/velmora.ti), by their terminfo names and, for the keys, the
// two-letter names of termcap. A test holds every value against the
// compiled entry.
struct Capability {
    std::string_view name;
    // The value as the terminal sends or takes it; empty for a flag.
    std::string_view value;
};

// The capability of that name; null when there is none. "TN" (the
// terminal's name) is not in the table: it is the TERM given to the child.
const Capability* findCapability(std::string_view name);
// Every capability of the table, for the test.
std::span<const Capability> allCapabilities();
