#pragma once

#include "options/Settings.h"
#include "screen/model/TerminalSettings.h"

// The terminal model's settings made from the program's: the colours named
// by the options as the model's RGB values, and the name and version the
// terminal answers with. A palette entry that is no colour is reported to
// the diagnostic log.
TerminalSettings modelSettings(const Settings::Terminal& terminal, const Settings::View& view);
