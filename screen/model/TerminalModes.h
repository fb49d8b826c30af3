#pragma once

// The modes a program sets, read by the keyboard, the mouse, paste and the view.
struct TerminalModes {
    enum class Mouse { Off, Clicks, Drags, Motion }; // 1000, 1002, 1003

    bool cursorKeysApplication = false; // DECCKM
    bool keypadApplication = false;     // DECKPAM / DECKPNM
    bool origin = false;                // DECOM
    bool autoWrap = true;               // DECAWM
    bool cursorVisible = true;          // DECTCEM
    bool insert = false;                // IRM
    bool newLine = false;               // LNM: a line feed also returns the carriage
    bool bracketedPaste = false;        // 2004
    bool synchronizedOutput = false;    // 2026
    bool alternateScreen = false;       // 47, 1047, 1049
    bool focusEvents = false;           // 1004
    bool mouseSgr = false;              // 1006
    int modifyOtherKeys = 0;            // XTMODKEYS 4: 0, 1 or 2
    int keyboardFlags = 0;              // CSI = u / > u / < u: the screen shown's enhancement flags
    Mouse mouse = Mouse::Off;
};
