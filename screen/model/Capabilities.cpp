/*
 * Answers capability queries from one constant table compiled into the program. A lookup hands out
 * a pointer into that table and the listing a span over it, so neither allocates and both results
 * stay valid for the whole run. Values that take parameters are kept in terminfo's % notation,
 * unexpanded.
 */
#include "screen/model/Capabilities.h"

namespace {

// Each key stands here twice, by terminfo and by termcap name, so a changed value must be changed
// in both: kf5 and k5 both hold ESC [15~.
constexpr Capability table[] = {
    {"Co", "256"},
    {"colors", "256"},
    {"RGB", "8/8/8"},
    {"Tc", ""},
    {"AX", ""},
    {"XT", ""},
    // Rendition.
    {"bold", "\x1b[1m"},
    {"dim", "\x1b[2m"},
    {"sitm", "\x1b[3m"},
    {"ritm", "\x1b[23m"},
    {"smul", "\x1b[4m"},
    {"rmul", "\x1b[24m"},
    {"blink", "\x1b[5m"},
    {"rev", "\x1b[7m"},
    {"smxx", "\x1b[9m"},
    {"rmxx", "\x1b[29m"},
    {"Smulx", "\x1b[4:%p1%dm"},
    {"Setulc", "\x1b[58:2::%p1%{65536}%/%d:%p1%{256}%/%{255}%&%d:%p1%{255}%&%dm"},
    {"Smol", "\x1b[53m"},
    {"Rmol", "\x1b[55m"},
    {"setrgbf", "\x1b[38;2;%p1%d;%p2%d;%p3%dm"},
    {"setrgbb", "\x1b[48;2;%p1%d;%p2%d;%p3%dm"},
    // The cursor's shape and colour, the clipboard.
    {"Ss", "\x1b[%p1%d q"},
    {"Se", "\x1b[0 q"},
    {"Cs", "\x1b]12;%p1%s\x07"},
    {"Cr", "\x1b]112\x07"},
    {"Ms", "\x1b]52;%p1%s;%p2%s\x07"},
    // Keys, by terminfo and termcap names.
    {"kbs", "\x7f"},
    {"kb", "\x7f"},
    {"kcuu1", "\x1bOA"},
    {"ku", "\x1bOA"},
    {"kcud1", "\x1bOB"},
    {"kd", "\x1bOB"},
    {"kcuf1", "\x1bOC"},
    {"kr", "\x1bOC"},
    {"kcub1", "\x1bOD"},
    {"kl", "\x1bOD"},
    {"khome", "\x1bOH"},
    {"kh", "\x1bOH"},
    {"kend", "\x1bOF"},
    {"@7", "\x1bOF"},
    {"kich1", "\x1b[2~"},
    {"kI", "\x1b[2~"},
    {"kdch1", "\x1b[3~"},
    {"kD", "\x1b[3~"},
    {"kpp", "\x1b[5~"},
    {"kP", "\x1b[5~"},
    {"knp", "\x1b[6~"},
    {"kN", "\x1b[6~"},
    {"kf1", "\x1bOP"},
    {"k1", "\x1bOP"},
    {"kf2", "\x1bOQ"},
    {"k2", "\x1bOQ"},
    {"kf3", "\x1bOR"},
    {"k3", "\x1bOR"},
    {"kf4", "\x1bOS"},
    {"k4", "\x1bOS"},
    {"kf5", "\x1b[15~"},
    {"k5", "\x1b[15~"},
    {"kf6", "\x1b[17~"},
    {"k6", "\x1b[17~"},
    {"kf7", "\x1b[18~"},
    {"k7", "\x1b[18~"},
    {"kf8", "\x1b[19~"},
    {"k8", "\x1b[19~"},
    {"kf9", "\x1b[20~"},
    {"k9", "\x1b[20~"},
    {"kf10", "\x1b[21~"},
    {"k;", "\x1b[21~"},
    {"kf11", "\x1b[23~"},
    {"F1", "\x1b[23~"},
    {"kf12", "\x1b[24~"},
    {"F2", "\x1b[24~"},
};

} // namespace

const Capability* findCapability(std::string_view name) {
    // Names are compared exactly, case included: "kd" is the down arrow, "kD" the delete key.
    for (const Capability& capability : table)
        if (capability.name == name)
            return &capability;
    // Null alone means unknown; a flag such as "Tc" is found with an empty value.
    return nullptr;
}

std::span<const Capability> allCapabilities() {
    return table;
}
