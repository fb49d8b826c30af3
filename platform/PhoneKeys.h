#pragma once

#include <QKeyEvent>

#include <memory>

// The phone's view of keys: 16-bit key codes, in which the special keys
// start at 0x1000 in the order of Qt's 0x01000000 block (and Qt's phone keys
// beyond it, Select, Call, Hangup, Camera, from 0x1100 on), and a held key that
// repeats as presses only (X11 reports each repeat as a release and a press).
class PhoneKeys {
public:
    // The 16-bit code for a Qt key code, or -1 when the key has none.
    static int phoneKeyCode(int qtKey);

    // The event the phone would deliver for a Qt key event: the same event
    // with the 16-bit code, or null when the phone delivers nothing (an
    // auto-repeat release, or a key without a 16-bit code).
    static std::unique_ptr<QKeyEvent> phoneEvent(const QKeyEvent& event);

private:
    static constexpr int codeOf(int qtKey);

    static constexpr int qtSpecialBase = 0x01000000;
    static constexpr int phoneSpecialBase = 0x1000;
    static constexpr int largestCode = 0xffff;
};
