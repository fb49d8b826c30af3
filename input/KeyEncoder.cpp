#include "input/KeyEncoder.h"

#include "platform/KeyCodes.h"

#include <QChar>
#include <QList>

#include <vector>

namespace {

// How a key's sequence is written: CSI 1 ; m X (X alone when nothing is to
// be said), CSI n ; m ~, CSI n ; m u, or not at all.
enum class Form { None, Letter, Tilde, Unicode };

struct Sequence {
    Form form = Form::None;
    int number = 0; // Tilde and Unicode: n
    char final = 0; // Letter: X
};

constexpr Sequence none() {
    return {};
}
constexpr Sequence letter(char final) {
    return {Form::Letter, 1, final};
}
constexpr Sequence tilde(int number) {
    return {Form::Tilde, number, 0};
}
constexpr Sequence unicode(int number) {
    return {Form::Unicode, number, 0};
}

// One row per key that sends no text: its name, its code, whether it is the
// keypad's (the navigation keys there with Num Lock off), xterm's sequence
// (unmodified as SS3 X always for F1 to F4, and for the cursor keys in
// application mode) and the CSI u protocol's sequence.
struct FunctionKey {
    QString name;
    int code;
    bool keypad;
    Sequence legacy;
    bool ss3;
    Sequence enhanced;
};

const std::vector<FunctionKey>& functionKeys() {
    static const std::vector<FunctionKey> table = [] {
        std::vector<FunctionKey> rows = {
            // Escape, Tab, Backspace, Return and Enter have legacy bytes of their own.
            {"Escape", keyEscape, false, none(), false, unicode(27)},
            {"Tab", keyTab, false, none(), false, unicode(9)},
            {"Backtab", keyBacktab, false, none(), false, unicode(9)},
            {"Backspace", keyBackspace, false, none(), false, unicode(127)},
            {"Return", keyReturn, false, none(), false, unicode(13)},
            {"Enter", keyEnter, true, none(), false, unicode(57414)},
            {"Insert", keyInsert, false, tilde(2), false, tilde(2)},
            {"Delete", keyDelete, false, tilde(3), false, tilde(3)},
            {"Pause", keyPause, false, none(), false, unicode(57362)},
            {"Print", keyPrint, false, none(), false, unicode(57361)},
            {"Home", keyHome, false, letter('H'), false, letter('H')},
            {"End", keyEnd, false, letter('F'), false, letter('F')},
            {"Left", keyLeft, false, letter('D'), false, letter('D')},
            {"Up", keyUp, false, letter('A'), false, letter('A')},
            {"Right", keyRight, false, letter('C'), false, letter('C')},
            {"Down", keyDown, false, letter('B'), false, letter('B')},
            {"PageUp", keyPageUp, false, tilde(5), false, tilde(5)},
            {"PageDown", keyPageDown, false, tilde(6), false, tilde(6)},
            {"KP_Insert", keyInsert, true, tilde(2), false, unicode(57425)},
            {"KP_Delete", keyDelete, true, tilde(3), false, unicode(57426)},
            {"KP_Begin", keyClear, true, letter('E'), false, letter('E')},
            {"KP_Home", keyHome, true, letter('H'), false, unicode(57423)},
            {"KP_End", keyEnd, true, letter('F'), false, unicode(57424)},
            {"KP_Left", keyLeft, true, letter('D'), false, unicode(57417)},
            {"KP_Up", keyUp, true, letter('A'), false, unicode(57419)},
            {"KP_Right", keyRight, true, letter('C'), false, unicode(57418)},
            {"KP_Down", keyDown, true, letter('B'), false, unicode(57420)},
            {"KP_PageUp", keyPageUp, true, tilde(5), false, unicode(57421)},
            {"KP_PageDown", keyPageDown, true, tilde(6), false, unicode(57422)},
            {"Shift", keyShift, false, none(), false, unicode(57441)},
            {"Control", keyControl, false, none(), false, unicode(57442)},
            {"Meta", keyMeta, false, none(), false, unicode(57446)},
            {"Alt", keyAlt, false, none(), false, unicode(57443)},
            {"CapsLock", keyCapsLock, false, none(), false, unicode(57358)},
            {"NumLock", keyNumLock, false, none(), false, unicode(57360)},
            {"ScrollLock", keyScrollLock, false, none(), false, unicode(57359)},
            {"Super_L", keySuperLeft, false, none(), false, unicode(57444)},
            {"Super_R", keySuperRight, false, none(), false, unicode(57450)},
            {"Menu", keyMenu, false, none(), false, unicode(57363)},
            {"Hyper_L", keyHyperLeft, false, none(), false, unicode(57445)},
            {"Hyper_R", keyHyperRight, false, none(), false, unicode(57451)},
            {"AltGr", keyAltGr, false, none(), false, unicode(57453)},
            // F3 is CSI 13 ~ in the protocol: CSI R is also a cursor position report.
            {"F1", keyF1, false, letter('P'), true, letter('P')},
            {"F2", keyF(2), false, letter('Q'), true, letter('Q')},
            {"F3", keyF(3), false, letter('R'), true, tilde(13)},
            {"F4", keyF(4), false, letter('S'), true, letter('S')},
        };
        // F5 to F12: the gaps are xterm's, after the VT220.
        const int numbers[] = {15, 17, 18, 19, 20, 21, 23, 24};
        for (int i = 0; i < 8; ++i)
            rows.push_back({"F" + QString::number(5 + i), keyF(5 + i), false, tilde(numbers[i]),
                            false, tilde(numbers[i])});
        for (int n = 13; n <= 35; ++n)
            rows.push_back(
                {"F" + QString::number(n), keyF(n), false, none(), false, unicode(57376 + n - 13)});
        return rows;
    }();
    return table;
}

// The keypad's keys that type text: the digits and the operators, with
// their SS3 letter in application keypad mode (none for the digits) and
// their number in the CSI u protocol.
struct KeypadKey {
    QString name;
    char16_t character;
    char ss3;
    int enhanced;
};

const std::vector<KeypadKey>& keypadKeys() {
    static const std::vector<KeypadKey> table = [] {
        std::vector<KeypadKey> rows = {
            {"KP_Multiply", '*', 'j', 57411},  {"KP_Add", '+', 'k', 57413},
            {"KP_Separator", ',', 'l', 57416}, {"KP_Subtract", '-', 'm', 57412},
            {"KP_Decimal", '.', 'n', 57409},   {"KP_Divide", '/', 'o', 57410},
            {"KP_Equal", '=', 'X', 57415},
        };
        for (int digit = 0; digit <= 9; ++digit)
            rows.push_back(
                {"KP_" + QString::number(digit), char16_t('0' + digit), 0, 57399 + digit});
        return rows;
    }();
    return table;
}

const FunctionKey* functionKey(int code, bool keypad) {
    const FunctionKey* any = nullptr;
    for (const FunctionKey& key : functionKeys()) {
        if (key.code != code)
            continue;
        if (key.keypad == keypad)
            return &key;
        any = &key;
    }
    return any;
}

const KeypadKey* keypadKey(int code) {
    for (const KeypadKey& key : keypadKeys())
        if (key.character == code)
            return &key;
    return nullptr;
}

// The modifier keys, each with the modifier it stands for itself (Shift 1,
// Alt 2, Control 4, Meta 8; the locks, Hyper and AltGr none).
struct ModifierKey {
    int code;
    int bit;
};
constexpr ModifierKey modifierKeys[] = {
    {keyShift, 1},     {keyControl, 4},    {keyMeta, 8},      {keyAlt, 2},
    {keySuperLeft, 8}, {keySuperRight, 8}, {keyHyperLeft, 0}, {keyHyperRight, 0},
    {keyAltGr, 0},     {keyCapsLock, 0},   {keyNumLock, 0},   {keyScrollLock, 0},
};

const ModifierKey* modifierKey(int code) {
    for (const ModifierKey& key : modifierKeys)
        if (key.code == code)
            return &key;
    return nullptr;
}

// Shift 1, Alt 2, Control 4, Meta (the Super key) 8; both xterm's parameter
// and the protocol's are 1 + these.
int modifierBits(Qt::KeyboardModifiers modifiers) {
    int bits = 0;
    if (modifiers & Qt::ShiftModifier)
        bits |= 1;
    if (modifiers & Qt::AltModifier)
        bits |= 2;
    if (modifiers & Qt::ControlModifier)
        bits |= 4;
    if (modifiers & Qt::MetaModifier)
        bits |= 8;
    return bits;
}

const QByteArray csi = "\x1b[";
const QByteArray ss3 = "\x1bO";

// The control character Ctrl makes of a key, as xterm and the VT220 do, or
// -1: Ctrl with a letter, @ [ \ ] ^ _ ? and the digits 2 to 8 of the US row.
struct ControlSign {
    char16_t key;
    char byte;
};
constexpr ControlSign controlSigns[] = {
    {' ', 0x00}, {'@', 0x00}, {'2', 0x00}, {'[', 0x1b}, {'3', 0x1b}, {'\\', 0x1c},
    {'4', 0x1c}, {']', 0x1d}, {'5', 0x1d}, {'^', 0x1e}, {'6', 0x1e}, {'_', 0x1f},
    {'/', 0x1f}, {'7', 0x1f}, {'?', 0x7f}, {'8', 0x7f},
};

int controlCharacter(int code) {
    if (code >= 'A' && code <= 'Z')
        return code - 'A' + 1;
    if (code >= 'a' && code <= 'z')
        return code - 'a' + 1;
    for (const ControlSign& sign : controlSigns)
        if (sign.key == code)
            return sign.byte;
    return -1;
}

// The key without Shift: letters in lower case, and with Shift held the US
// layout's symbols as their digits and signs (the platform names a shifted
// key by what it types, not by where it is).
int unshiftedKey(int code, bool shift) {
    static const char shifted[] = "~!@#$%^&*()_+{}|:\"<>?";
    static const char plain[] = "`1234567890-=[]\\;',./";
    for (int i = 0; shift && shifted[i]; ++i)
        if (code == shifted[i])
            return plain[i];
    return QChar(char16_t(code)).toLower().unicode();
}

bool printable(const QString& text) {
    return !text.isEmpty() && text[0].unicode() >= 0x20 && text[0].unicode() != 0x7f &&
           !(text[0].unicode() >= 0x80 && text[0].unicode() < 0xa0);
}

QByteArray withAlt(bool alt, const QByteArray& bytes) {
    return alt && !bytes.isEmpty() ? "\x1b" + bytes : bytes;
}

// xterm's way -----------------------------------------------------------

QByteArray legacySequence(const FunctionKey& key, int bits, const ProgramKeyModes& modes) {
    const QByteArray parameter = QByteArray::number(bits + 1);
    switch (key.legacy.form) {
    case Form::Letter:
        if (bits != 0)
            return csi + "1;" + parameter + key.legacy.final;
        return (key.ss3 || modes.cursorKeysApplication ? ss3 : csi) + key.legacy.final;
    case Form::Tilde:
        return csi + QByteArray::number(key.legacy.number) + (bits ? ";" + parameter : "") + "~";
    default:
        return {};
    }
}

// ESC [ 27 ; m ; code ~, xterm's modifyOtherKeys form.
QByteArray otherKey(int bits, int code) {
    return csi + "27;" + QByteArray::number(bits + 1) + ";" + QByteArray::number(code) + "~";
}

// The keys that send bytes of their own in xterm's way, one row each: the
// bytes, those with Ctrl and those in keypad application mode where they
// differ, whether Alt sends ESC first, the code modifyOtherKeys reports the
// key by (none: 0) from which level on, the modifiers that alone leave the
// key as it is, and those the key stands for itself.
struct ControlKey {
    int code;
    QByteArray bytes;
    QByteArray withControl;
    QByteArray application;
    bool altPrefix;
    int otherCode;
    int otherLevel;
    int keptBits;
    int ownBits;
};

const std::vector<ControlKey>& controlKeys() {
    static const std::vector<ControlKey> table = {
        {keyEscape, "\x1b", {}, {}, true, 27, 1, 0, 0},
        {keyTab, "\t", {}, {}, true, 9, 1, 0, 0},
        // kcbt; Shift is what makes it Backtab
        {keyBacktab, "\x1b[Z", {}, {}, false, 9, 1, 1, 1},
        // kbs is DEL; Ctrl makes it BS, as in xterm
        {keyBackspace, "\x7f", "\x08", {}, true, 127, 2, 1, 0},
        {keyReturn, "\r", {}, {}, true, 13, 1, 0, 0},
        // kent in keypad application mode
        {keyEnter, "\r", {}, "\x1bOM", true, 0, 0, 0, 0},
    };
    return table;
}

QByteArray legacyControlKey(int code, int bits, const ProgramKeyModes& modes) {
    for (const ControlKey& key : controlKeys()) {
        if (key.code != code)
            continue;
        if (modes.keypadApplication && !key.application.isEmpty())
            return key.application;
        if (key.otherCode != 0 && modes.modifyOtherKeys >= key.otherLevel && (bits & ~key.keptBits))
            return otherKey(bits | key.ownBits, key.otherCode);
        const QByteArray& bytes =
            (bits & 4) && !key.withControl.isEmpty() ? key.withControl : key.bytes;
        return key.altPrefix ? withAlt(bits & 2, bytes) : bytes;
    }
    return {};
}

// A key that types text: modifyOtherKeys, or the text with Ctrl and Alt.
QByteArray legacyTextKey(const KeyEvent& event, int bits, const ProgramKeyModes& modes) {
    const int code = event.code;
    const bool shift = bits & 1, alt = bits & 2, control = bits & 4;
    if ((event.modifiers & Qt::KeypadModifier) && modes.keypadApplication) {
        const KeypadKey* key = keypadKey(code);
        if (key && key->ss3)
            return withAlt(alt, ss3 + key->ss3);
    }
    const int controlByte = control ? controlCharacter(code) : -1;
    const int level = modes.modifyOtherKeys;
    if (level > 0 && bits != 0 && (code < firstSpecialKey || printable(event.text))) {
        // Level 1 keeps the keys whose meaning is well known: Ctrl alone with
        // a control character, Shift alone with the character it types.
        // Level 2 keeps only Shift with a character (not with Space).
        const bool keep =
            bits == 1 ? (level == 1 || code != ' ') : level == 1 && bits == 4 && controlByte >= 0;
        if (!keep) {
            const QChar key{char16_t(code)};
            return otherKey(bits, (shift ? key.toUpper() : key.toLower()).unicode());
        }
    }
    QByteArray bytes;
    if (controlByte >= 0)
        bytes = QByteArray(1, char(controlByte));
    else if (!event.text.isEmpty())
        bytes = event.text.toUtf8();
    return withAlt(alt, bytes);
}

QByteArray legacy(const KeyEvent& event, const ProgramKeyModes& modes) {
    const int bits = modifierBits(event.modifiers);
    if (isSpecialKey(event.code)) {
        const QByteArray control = legacyControlKey(event.code, bits, modes);
        if (!control.isEmpty())
            return control;
        const FunctionKey* key = functionKey(event.code, event.modifiers & Qt::KeypadModifier);
        return key ? legacySequence(*key, bits, modes) : QByteArray();
    }
    if (modifierKey(event.code))
        return {};
    return legacyTextKey(event, bits, modes);
}

// The CSI u protocol -----------------------------------------------------

// CSI number[:alternates] ; modifiers[:event] [; text] final, with what
// need not be said left out.
QByteArray enhancedSequence(const Sequence& sequence, int bits, KeyEventType type, bool events,
                            const QByteArray& alternates = {}, const QByteArray& text = {}) {
    QByteArray modifiers;
    if (bits != 0 || (events && type != KeyEventType::Press))
        modifiers = QByteArray::number(bits + 1);
    if (events && type != KeyEventType::Press)
        modifiers += ":" + QByteArray::number(int(type));
    switch (sequence.form) {
    case Form::Letter:
        return csi + (modifiers.isEmpty() ? "" : "1;" + modifiers) + sequence.final;
    case Form::Tilde:
        return csi + QByteArray::number(sequence.number) +
               (modifiers.isEmpty() ? "" : ";" + modifiers) + "~";
    case Form::Unicode: {
        QByteArray bytes = csi + QByteArray::number(sequence.number) + alternates;
        if (!text.isEmpty())
            bytes += ";" + modifiers + ";" + text;
        else if (!modifiers.isEmpty())
            bytes += ";" + modifiers;
        return bytes + "u";
    }
    default:
        return {};
    }
}

// The text as the protocol reports it: code points joined by colons.
QByteArray codePoints(const QString& text) {
    QByteArray points;
    for (const char32_t point : text.toUcs4()) {
        if (!points.isEmpty())
            points += ':';
        points += QByteArray::number(uint(point));
    }
    return points;
}

QByteArray enhanced(const KeyEvent& event, const ProgramKeyModes& modes) {
    const int flags = modes.keyboardFlags;
    const bool all = flags & KeyEncoder::ReportAllKeys;
    const bool disambiguate = all || (flags & KeyEncoder::Disambiguate);
    const bool events = flags & KeyEncoder::ReportEventTypes;
    const KeyEventType type =
        events || event.type != KeyEventType::Repeat ? event.type : KeyEventType::Press;
    if (type == KeyEventType::Release && !events)
        return {};
    const bool keypad = event.modifiers & Qt::KeypadModifier;
    int bits = modifierBits(event.modifiers);
    const int code = event.code;

    if (const ModifierKey* modifier = modifierKey(code)) {
        if (!all)
            return {};
        // A modifier key reports the state it leaves: its own bit on at the
        // press, off at the release.
        const int own = modifier->bit;
        bits = type == KeyEventType::Release ? bits & ~own : bits | own;
        const FunctionKey* key = functionKey(code, false);
        return key ? enhancedSequence(key->enhanced, bits, type, events) : QByteArray();
    }

    const FunctionKey* function = isSpecialKey(code) ? functionKey(code, keypad) : nullptr;
    const KeypadKey* keypadText = keypad && !function ? keypadKey(code) : nullptr;
    if (isSpecialKey(code) && !function)
        return {};

    if (function) {
        if (code == keyBacktab)
            bits |= 1; // Tab with Shift
        // Return, Tab and Backspace report no release, and without modifiers
        // they stay what they were: a shell stays usable after a program
        // that turned the protocol on ended without turning it off.
        const bool c0Key =
            code == keyReturn || code == keyTab || code == keyBacktab || code == keyBackspace;
        if (c0Key && !all && (type == KeyEventType::Release || bits == 0))
            return type == KeyEventType::Release ? QByteArray() : legacy(event, modes);
        if (!disambiguate) {
            // Only event types asked for: presses as ever, and repeats of the
            // keys that send sequences say they are repeats.
            if (type == KeyEventType::Press ||
                (type == KeyEventType::Repeat && (c0Key || code == keyEscape)))
                return legacy(event, modes);
        }
        return enhancedSequence(function->enhanced, bits, type, events);
    }

    // A key that types text (or would, without Ctrl).
    const int base = unshiftedKey(code, bits & 1);
    const bool typesText = printable(event.text);
    // Beyond the characters only what types text is a character's key (not a dead key).
    if (code >= firstSpecialKey && !typesText && !keypadText)
        return {};
    const bool plain = (bits & ~1) == 0;
    if (!all && !keypadText && plain) {
        if (type == KeyEventType::Release)
            return enhancedSequence(unicode(base), bits, type, events);
        return typesText ? event.text.toUtf8() : QByteArray();
    }
    if (!disambiguate && type != KeyEventType::Release)
        return legacy(event, modes);
    QByteArray alternates;
    if ((flags & KeyEncoder::ReportAlternateKeys) && (bits & 1) && !keypadText) {
        const int shifted = typesText ? int(event.text.toUcs4().value(0))
                                      : QChar(char16_t(base)).toUpper().unicode();
        if (shifted != base)
            alternates = ":" + QByteArray::number(shifted);
    }
    const QByteArray text =
        all && (flags & KeyEncoder::ReportText) && typesText && type != KeyEventType::Release
            ? codePoints(event.text)
            : QByteArray();
    const int number = keypadText ? keypadText->enhanced : base;
    return enhancedSequence(unicode(number), bits, type, events, alternates, text);
}

} // namespace

QByteArray KeyEncoder::encode(const KeyEvent& event, const ProgramKeyModes& modes) {
    if (event.code <= 0)
        return {};
    if (modes.keyboardFlags != 0)
        return enhanced(event, modes);
    if (event.type == KeyEventType::Release)
        return {};
    return legacy(event, modes);
}

QByteArray KeyEncoder::encode(int code, Qt::KeyboardModifiers modifiers, const QString& text,
                              const ProgramKeyModes& modes) {
    return encode(KeyEvent{code, modifiers, text, KeyEventType::Press}, modes);
}

KeyEncoder::NamedKey KeyEncoder::keyNamed(const QString& name) {
    for (const FunctionKey& key : functionKeys())
        if (key.name == name)
            return {key.code, key.keypad};
    for (const KeypadKey& key : keypadKeys())
        if (key.name == name)
            return {key.character, true};
    return {};
}
