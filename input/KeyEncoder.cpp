#include "input/KeyEncoder.h"

namespace {

// xterm's modifier parameter: 1 + Shift 1 + Alt 2 + Control 4 + Meta 8; 1 means none.
int modifierParameter(Qt::KeyboardModifiers modifiers) {
    int parameter = 1;
    if (modifiers & Qt::ShiftModifier)
        parameter += 1;
    if (modifiers & Qt::AltModifier)
        parameter += 2;
    if (modifiers & Qt::ControlModifier)
        parameter += 4;
    if (modifiers & Qt::MetaModifier)
        parameter += 8;
    return parameter;
}

// Keys sending CSI 1 ; m X when modified, else CSI X or, in application
// mode, SS3 X (arrows, Home, End; F1 to F4 are always SS3 unmodified).
QByteArray letterKey(char final, int parameter, bool application) {
    if (parameter > 1)
        return "\x1b[1;" + QByteArray::number(parameter) + final;
    return QByteArray(application ? "\x1bO" : "\x1b[") + final;
}

// Keys sending CSI n ~ or, modified, CSI n ; m ~.
QByteArray tildeKey(int number, int parameter) {
    QByteArray sequence = "\x1b[" + QByteArray::number(number);
    if (parameter > 1)
        sequence += ';' + QByteArray::number(parameter);
    return sequence + '~';
}

constexpr int keyEscape = 0x1000, keyTab = 0x1001, keyBacktab = 0x1002, keyBackspace = 0x1003,
              keyReturn = 0x1004, keyEnter = 0x1005, keyInsert = 0x1006, keyDelete = 0x1007,
              keyHome = 0x1010, keyEnd = 0x1011, keyLeft = 0x1012, keyUp = 0x1013,
              keyRight = 0x1014, keyDown = 0x1015, keyPageUp = 0x1016, keyPageDown = 0x1017,
              keyF1 = 0x1030, keyF12 = 0x103b;

} // namespace

QByteArray KeyEncoder::encode(int code, Qt::KeyboardModifiers modifiers, const QString& text,
                              ProgramKeyModes modes) {
    if (code >= 0x1000 && code < 0x2000)
        return special(code, modifiers, modes);
    QByteArray bytes;
    if (modifiers & Qt::ControlModifier) {
        const int control = controlCharacter(code);
        if (control >= 0)
            bytes = QByteArray(1, char(control));
    }
    if (bytes.isEmpty() && !text.isEmpty())
        bytes = text.toUtf8();
    if (!bytes.isEmpty() && (modifiers & Qt::AltModifier))
        bytes.prepend('\x1b');
    return bytes;
}

QByteArray KeyEncoder::special(int code, Qt::KeyboardModifiers modifiers, ProgramKeyModes modes) {
    const int parameter = modifierParameter(modifiers);
    const bool alt = modifiers & Qt::AltModifier;
    const QByteArray escape = alt ? "\x1b" : "";
    const bool application = modes.cursorKeysApplication;
    switch (code) {
    case keyEscape:
        return escape + "\x1b";
    case keyTab:
        return escape + "\t";
    case keyBacktab: // kcbt
        return "\x1b[Z";
    case keyBackspace: // kbs is DEL; Ctrl makes it BS, as in xterm
        return escape + ((modifiers & Qt::ControlModifier) ? "\x08" : "\x7f");
    case keyReturn:
        return escape + "\r";
    case keyEnter: // kent in keypad application mode
        return modes.keypadApplication ? "\x1bOM" : escape + "\r";
    case keyInsert:
        return tildeKey(2, parameter);
    case keyDelete:
        return tildeKey(3, parameter);
    case keyPageUp:
        return tildeKey(5, parameter);
    case keyPageDown:
        return tildeKey(6, parameter);
    case keyHome:
        return letterKey('H', parameter, application);
    case keyEnd:
        return letterKey('F', parameter, application);
    case keyUp:
        return letterKey('A', parameter, application);
    case keyDown:
        return letterKey('B', parameter, application);
    case keyRight:
        return letterKey('C', parameter, application);
    case keyLeft:
        return letterKey('D', parameter, application);
    default:
        break;
    }
    if (code >= keyF1 && code <= keyF1 + 3)
        return letterKey(char('P' + (code - keyF1)), parameter, true);
    if (code > keyF1 + 3 && code <= keyF12) {
        // F5 to F12: 15 17 18 19 20 21 23 24 (the gaps are xterm's, after the VT220)
        static const int numbers[] = {15, 17, 18, 19, 20, 21, 23, 24};
        return tildeKey(numbers[code - keyF1 - 4], parameter);
    }
    return {};
}

// The control character Ctrl makes of a key, as xterm and the VT220 do, or
// -1: Ctrl with a letter, @ [ \ ] ^ _ ? and the digits 2 to 8 of the US row.
int KeyEncoder::controlCharacter(int code) {
    if (code >= 'A' && code <= 'Z')
        return code - 'A' + 1;
    if (code >= 'a' && code <= 'z')
        return code - 'a' + 1;
    switch (code) {
    case ' ':
    case '@':
    case '2':
        return 0x00;
    case '[':
    case '3':
        return 0x1b;
    case '\\':
    case '4':
        return 0x1c;
    case ']':
    case '5':
        return 0x1d;
    case '^':
    case '6':
        return 0x1e;
    case '_':
    case '/':
    case '7':
        return 0x1f;
    case '?':
    case '8':
        return 0x7f;
    default:
        return -1;
    }
}
