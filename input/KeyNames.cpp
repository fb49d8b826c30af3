/*
 * Maps a key's name to its 16-bit code and to a short label through one constant table that both
 * lookups share. Names must match exactly, case included. The two treat an unknown name
 * differently: the code becomes -1, while the label falls back to the name itself.
 */
#include "input/KeyNames.h"

#include "platform/KeyCodes.h"

#include <QMap>

namespace {

struct Named {
    int code;
    // Latin-1 text, because label() converts it with fromLatin1.
    const char* label;
};

// Handed out by reference: the iterator from constFind may only be compared with cend() of the
// same map.
const QMap<QString, Named>& table() {
    static const QMap<QString, Named> keys{
        {"Escape", {keyEscape, "Esc"}},
        {"Tab", {keyTab, "Tab"}},
        {"Backtab", {keyBacktab, "S-Tab"}},
        {"Backspace", {keyBackspace, "BkSp"}},
        {"Return", {keyReturn, "Return"}},
        {"Enter", {keyEnter, "Enter"}},
        {"Insert", {keyInsert, "Ins"}},
        {"Delete", {keyDelete, "Del"}},
        {"Home", {keyHome, "Home"}},
        {"End", {keyEnd, "End"}},
        {"Left", {keyLeft, "Left"}},
        {"Up", {keyUp, "Up"}},
        {"Right", {keyRight, "Right"}},
        {"Down", {keyDown, "Down"}},
        {"PageUp", {keyPageUp, "PgUp"}},
        {"PageDown", {keyPageDown, "PgDn"}},
        {"F1", {keyF(1), "F1"}},
        {"F2", {keyF(2), "F2"}},
        {"F3", {keyF(3), "F3"}},
        {"F4", {keyF(4), "F4"}},
        {"F5", {keyF(5), "F5"}},
        {"F6", {keyF(6), "F6"}},
        {"F7", {keyF(7), "F7"}},
        {"F8", {keyF(8), "F8"}},
        {"F9", {keyF(9), "F9"}},
        {"F10", {keyF(10), "F10"}},
        {"F11", {keyF(11), "F11"}},
        {"F12", {keyF(12), "F12"}},
    };
    return keys;
}

} // namespace

int KeyNames::code(const QString& name) {
    const auto found = table().constFind(name);
    return found == table().cend() ? -1 : found->code;
}

QString KeyNames::label(const QString& name) {
    const auto found = table().constFind(name);
    return found == table().cend() ? name : QString::fromLatin1(found->label);
}
