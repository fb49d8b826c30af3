#include "input/KeyNames.h"

#include <QMap>

namespace {

struct Named {
    int code;
    const char* label;
};

const QMap<QString, Named>& table() {
    static const QMap<QString, Named> keys{
        {"Escape", {0x1000, "Esc"}},    {"Tab", {0x1001, "Tab"}},
        {"Backtab", {0x1002, "S-Tab"}}, {"Backspace", {0x1003, "BkSp"}},
        {"Return", {0x1004, "Return"}}, {"Enter", {0x1005, "Enter"}},
        {"Insert", {0x1006, "Ins"}},    {"Delete", {0x1007, "Del"}},
        {"Home", {0x1010, "Home"}},     {"End", {0x1011, "End"}},
        {"Left", {0x1012, "Left"}},     {"Up", {0x1013, "Up"}},
        {"Right", {0x1014, "Right"}},   {"Down", {0x1015, "Down"}},
        {"PageUp", {0x1016, "PgUp"}},   {"PageDown", {0x1017, "PgDn"}},
        {"F1", {0x1030, "F1"}},         {"F2", {0x1031, "F2"}},
        {"F3", {0x1032, "F3"}},         {"F4", {0x1033, "F4"}},
        {"F5", {0x1034, "F5"}},         {"F6", {0x1035, "F6"}},
        {"F7", {0x1036, "F7"}},         {"F8", {0x1037, "F8"}},
        {"F9", {0x1038, "F9"}},         {"F10", {0x1039, "F10"}},
        {"F11", {0x103a, "F11"}},       {"F12", {0x103b, "F12"}},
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
