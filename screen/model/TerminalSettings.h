#pragma once

#include "screen/model/Palette.h"

#include <cstdint>
#include <string>

// What the terminal model takes from the options. The program sets every
// field from them; these defaults are a terminal's own (tab stops every 8
// columns), for the model used alone.
struct TerminalSettings {
    int tabSize = 8;
    bool crCrClearsLine = false;
    // Lines of the scrollback and the live screen together.
    unsigned long maxLogLines = 666;
    // Whether the INFO lines for every carriage return and every unsupported
    // control are written.
    bool trace = true;
    bool allowClipboardWrite = false;
    uint32_t foreground = 0x808080;
    uint32_t background = 0x000000;
    Palette::Sixteen colors = Palette::standard;
    uint32_t cursorColor = Palette::noCursorColor;
    // The terminfo name reported for XTGETTCAP's TN.
    std::string termName = "velmora";
    // What the version query is answered with: the terminal's name and version.
    std::string version = "velmora";
};
