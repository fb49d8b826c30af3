#pragma once

#include "screen/model/Palette.h"

#include <cstdint>
#include <string>

// What the terminal model takes from the options. It has no values of its
// own: the program makes it from its settings, whose defaults are the option
// table's, and whoever else makes a model gives every field.
struct TerminalSettings {
    int tabSize;
    bool crCrClearsLine;
    // Lines of the scrollback and the live screen together.
    unsigned long maxLogLines;
    // Whether the INFO lines for every carriage return and every unsupported
    // control are written.
    bool trace;
    bool allowClipboardWrite;
    uint32_t foreground;
    uint32_t background;
    Palette::Sixteen colors;
    // The terminfo name reported for XTGETTCAP's TN.
    std::string termName;
    // What the version query is answered with: the terminal's name and version.
    std::string version;
};
