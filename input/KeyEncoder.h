#pragma once

#include <QByteArray>
#include <QString>
#include <Qt>

// The modes a program sets that change what keys send.
struct ProgramKeyModes {
    bool cursorKeysApplication = false; // DECCKM: the arrows, Home and End as ESC O x
    bool keypadApplication = false;     // DECKPAM: the keypad's Enter and operators as ESC O x
    int modifyOtherKeys = 0;            // xterm's modifyOtherKeys level: 0, 1 or 2
    int keyboardFlags = 0;              // the CSI u keyboard protocol's enhancement flags
};

enum class KeyEventType { Press = 1, Repeat = 2, Release = 3 };

// One key event as the key reader saw it.
struct KeyEvent {
    int code = 0; // the 16-bit key code (special keys from 0x1000 on)
    // Qt::KeypadModifier marks the keys of the numeric keypad.
    Qt::KeyboardModifiers modifiers;
    QString text; // what the keyboard layout made of the key
    KeyEventType type = KeyEventType::Press;
};

// What a desktop keyboard's key sends when nothing is bound to it. By
// default (xterm's way): the text the keyboard layout made of it, Alt as an
// ESC before it, Ctrl as the control character, and for the special keys
// the sequences of the terminfo entry, modifiers as a parameter
// (ESC [ 1 ; 5 A). A program can ask for more: xterm's modifyOtherKeys
// (modified keys as ESC [ 27 ; m ; code ~), and the CSI u keyboard
// protocol's enhancements (ESC [ code ; m u, event types with releases,
// alternate keys, every key as a sequence, the text with it).
class KeyEncoder {
public:
    // The CSI u protocol's enhancement flags.
    enum Flag : int {
        Disambiguate = 1,
        ReportEventTypes = 2,
        ReportAlternateKeys = 4,
        ReportAllKeys = 8,
        ReportText = 16,
    };

    // Empty when the key sends nothing (a modifier alone, a release the
    // program did not ask for).
    static QByteArray encode(const KeyEvent& event, const ProgramKeyModes& modes);
    // A press.
    static QByteArray encode(int code, Qt::KeyboardModifiers modifiers, const QString& text,
                             const ProgramKeyModes& modes);

    // A key by name, as the README's key table writes it ("Up", "F5",
    // "Return", "KP_Add"); code 0 when no key has that name.
    struct NamedKey {
        int code = 0;
        bool keypad = false;
    };
    static NamedKey keyNamed(const QString& name);
};
