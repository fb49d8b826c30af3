#pragma once

// The phone's 16-bit codes of the keys the program names. Printable keys
// have their character's code (letters that of their capital); Qt's special
// keys from 0x01000000 on are 0x1000 + their place in that block (PhoneKeys
// makes them, and checks these against Qt's at build time).
// Characters lie below the special keys; Qt's 0x01000000 block (Escape,
// the arrows, F1, the modifiers) fills 0x1000 to 0x1fff.
constexpr int firstSpecialKey = 0x1000;
constexpr bool isSpecialKey(int code) {
    return code >= firstSpecialKey && code < 0x2000;
}

constexpr int keyEscape = 0x1000;
constexpr int keyTab = 0x1001;
constexpr int keyBacktab = 0x1002;
constexpr int keyBackspace = 0x1003;
constexpr int keyReturn = 0x1004;
constexpr int keyEnter = 0x1005; // the keypad's
constexpr int keyInsert = 0x1006;
constexpr int keyDelete = 0x1007;
constexpr int keyPause = 0x1008;
constexpr int keyPrint = 0x1009;
constexpr int keyClear = 0x100b; // the keypad's 5 with Num Lock off
constexpr int keyHome = 0x1010;
constexpr int keyEnd = 0x1011;
constexpr int keyLeft = 0x1012;
constexpr int keyUp = 0x1013;
constexpr int keyRight = 0x1014;
constexpr int keyDown = 0x1015;
constexpr int keyPageUp = 0x1016;
constexpr int keyPageDown = 0x1017;
constexpr int keyShift = 0x1020;
constexpr int keyControl = 0x1021;
constexpr int keyMeta = 0x1022;
constexpr int keyAlt = 0x1023;
constexpr int keyCapsLock = 0x1024;
constexpr int keyNumLock = 0x1025;
constexpr int keyScrollLock = 0x1026;
constexpr int keyF1 = 0x1030; // F2 to F35 follow it
constexpr int keySuperLeft = 0x1053;
constexpr int keySuperRight = 0x1054;
constexpr int keyMenu = 0x1055;
constexpr int keyHyperLeft = 0x1056;
constexpr int keyHyperRight = 0x1057;
constexpr int keyAltGr = 0x2103;

// F1 to F35.
constexpr int keyF(int n) {
    return keyF1 + n - 1;
}
