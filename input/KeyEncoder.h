#pragma once

#include <QByteArray>
#include <QString>
#include <Qt>

// The modes a program sets that change what keys send.
struct ProgramKeyModes {
    bool cursorKeysApplication = false; // DECCKM: the arrows, Home and End as ESC O x
    bool keypadApplication = false;     // DECKPAM: the keypad's Enter as ESC O M
};

// What a desktop keyboard's key sends when nothing is bound to it: the text
// the keyboard layout made of it, Alt as an ESC before it, Ctrl as the
// control character, and for the special keys the sequences of the terminfo
// entry velmora, modifiers encoded as xterm does (ESC [ 1 ; 5 A).
class KeyEncoder {
public:
    // code: the 16-bit key code (special keys from 0x1000 on); text: the
    // event's text. Empty when the key sends nothing (a modifier alone, say).
    static QByteArray encode(int code, Qt::KeyboardModifiers modifiers, const QString& text,
                             ProgramKeyModes modes);

private:
    static QByteArray special(int code, Qt::KeyboardModifiers modifiers, ProgramKeyModes modes);
    static int controlCharacter(int code);
};
