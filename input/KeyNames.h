#pragma once

#include <QString>

// The names scripts give the keys a keyboard has beyond its characters
// ("Up", "F5", "PageDown"), with their 16-bit key codes, so that a binding
// can send a key exactly as a keyboard's own key would be sent.
class KeyNames {
public:
    // The key's code, or -1 for a name that is none of them.
    static int code(const QString& name);
    // A short label for a keypad-sized cell ("PgUp", "Esc"); the name itself
    // when it has no shorter one.
    static QString label(const QString& name);
};
