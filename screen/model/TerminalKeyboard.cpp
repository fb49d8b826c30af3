// What programs ask of the keyboard: xterm's key modifier options and the
// progressive enhancement flags of the CSI u keyboard protocol.
#include "screen/model/Terminal.h"

#include <string>

namespace {

// XTMODKEYS resources and the values this terminal has for them: the
// modifiers of the cursor and function keys always go into their sequences.
constexpr int modifyKeyboard = 0, modifyCursorKeys = 1, modifyFunctionKeys = 2, modifyOtherKeys = 4;

} // namespace

// Handles the sequence when it is one of these; false for any other.
bool Terminal::keyboardProtocol(const VtSequence& s) {
    if (s.intermediateCount != 0)
        return false;
    if (s.marker == '>' && s.final == 'm') { // XTMODKEYS — set key modifier options
        const int resource = s.param(0, -1);
        // Only modifyOtherKeys can change; no resource given resets them all.
        if (resource == -1 || resource == modifyOtherKeys) {
            const int value = s.count > 1 ? s.param(1, 0) : 0;
            if (value >= 0 && value <= 2)
                mode.modifyOtherKeys = value;
        }
        return true;
    }
    if (s.marker == '>' && s.final == 'n') { // XTMODKEYS — disable key modifier options
        if (s.param(0, -1) == modifyOtherKeys)
            mode.modifyOtherKeys = 0;
        return true;
    }
    if (s.marker == '?' && s.final == 'm') { // XTQMODKEYS — query key modifier options
        const int resource = s.param(0, -1);
        int value = -1;
        switch (resource) {
        case modifyKeyboard:
            value = 0;
            break;
        case modifyCursorKeys:
        case modifyFunctionKeys:
            value = 2;
            break;
        case modifyOtherKeys:
            value = mode.modifyOtherKeys;
            break;
        default:
            break;
        }
        if (value >= 0)
            reply("\x1b[>" + std::to_string(resource) + ";" + std::to_string(value) + "m");
        return true;
    }
    if (s.final != 'u' ||
        (s.marker != '=' && s.marker != '>' && s.marker != '<' && s.marker != '?'))
        return false;
    KeyboardFlagStack& keys = keyboardStack();
    switch (s.marker) {
    case '=': // set the keyboard enhancement flags
        keys.set(s.param(0), s.param(1, 1));
        break;
    case '>': // push them
        keys.push(s.param(0));
        break;
    case '<': // pop them
        keys.pop(s.param(0, 1));
        break;
    default: // '?': query them
        reply("\x1b[?" + std::to_string(keys.flags()) + "u");
        break;
    }
    mode.keyboardFlags = keys.flags();
    return true;
}
