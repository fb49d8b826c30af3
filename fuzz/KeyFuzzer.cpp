/*
 * Turns the input into key events with program modes, encodes them and checks the bytes that come
 * out. Each group of eight bytes is decoded on its own, so no state passes from one event to the
 * next. The check first tests the shape of the bytes, then the rules for releases, repeats and
 * plain keys. The first broken rule prints the event, the modes and the bytes in hex, then aborts.
 */
#include "fuzz/KeyFuzzer.h"

#include "input/KeyEncoder.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void broken(const char* what, const KeyEvent& event, const ProgramKeyModes& modes,
                         const QByteArray& bytes) {
    std::fprintf(stderr,
                 "keys: %s: code 0x%x modifiers 0x%x type %d text %s flags %d other keys %d "
                 "application %d/%d -> %s\n",
                 what, event.code, unsigned(event.modifiers.toInt()), int(event.type),
                 event.text.toUtf8().toHex().constData(), modes.keyboardFlags,
                 modes.modifyOtherKeys, modes.cursorKeysApplication, modes.keypadApplication,
                 bytes.toHex().constData());
    std::abort();
}

// Decodes by hand and refuses stray continuation bytes, cut-off characters, overlong forms,
// surrogates and points above 0x10ffff. Empty input is valid.
bool validUtf8(const QByteArray& bytes) {
    for (qsizetype i = 0; i < bytes.size();) {
        const auto lead = uint8_t(bytes[i]);
        const int length = lead < 0x80         ? 1
                           : (lead >> 5) == 6  ? 2
                           : (lead >> 4) == 14 ? 3
                           : (lead >> 3) == 30 ? 4
                                               : 0;
        if (length == 0 || i + length > bytes.size())
            return false;
        // The mask keeps the lead byte's payload: 0x1f for two bytes, 0x0f for three, 0x07 for
        // four. For C3 A9 this gives 3, and the loop makes it (3 << 6) | 0x29 = 0xe9.
        char32_t point = length == 1 ? lead : lead & (0x7f >> length);
        for (int k = 1; k < length; ++k) {
            const auto next = uint8_t(bytes[i + k]);
            if ((next >> 6) != 2)
                return false;
            point = (point << 6) | (next & 0x3f);
        }
        // Indexed by length: the smallest point that needs that many bytes. C0 80 decodes to 0,
        // below 0x80, and is refused as overlong.
        const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < least[length] || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff))
            return false;
        i += length;
    }
    return true;
}

bool csiSequence(const QByteArray& bytes) {
    if (bytes.size() < 3 || !bytes.startsWith("\x1b["))
        return false;
    // Stops before the last byte, which is judged separately as the final character.
    for (qsizetype i = 2; i + 1 < bytes.size(); ++i)
        if (!((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';' || bytes[i] == ':'))
            return false;
    const char final = bytes.back();
    return (final >= 'A' && final <= 'Z') || final == 'u' || final == '~';
}

bool ss3Sequence(const QByteArray& bytes) {
    return bytes.size() == 3 && bytes.startsWith("\x1bO") &&
           ((bytes[2] >= 'A' && bytes[2] <= 'Z') || (bytes[2] >= 'a' && bytes[2] <= 'z'));
}

// One sequence or one piece of text, at most after one ESC (Alt; Alt+[
// makes ESC [ in xterm's way as in xterm).
bool wellFormed(QByteArray bytes) {
    // Alt before a sequence doubles the ESC, so ESC ESC [ A is judged as ESC [ A.
    if (bytes.size() > 1 && bytes[0] == '\x1b' && bytes[1] == '\x1b')
        bytes.remove(0, 1);
    if (csiSequence(bytes) || ss3Sequence(bytes))
        return true;
    if (bytes.startsWith('\x1b'))
        bytes.remove(0, 1);
    return !bytes.contains('\x1b') && validUtf8(bytes);
}

// The release's or repeat's event type in a sequence's modifiers field.
bool saysType(const QByteArray& bytes, KeyEventType type) {
    return bytes.contains(":" + QByteArray::number(int(type)));
}

void check(const KeyEvent& event, const ProgramKeyModes& modes) {
    const QByteArray bytes = KeyEncoder::encode(event, modes);
    // Code 0 is a key the platform could not name.
    if (event.code == 0) {
        if (!bytes.isEmpty())
            broken("a key without a code sent bytes", event, modes, bytes);
        return;
    }
    // Sending nothing is allowed here for any event; only bytes that exist must have a valid
    // shape.
    if (!bytes.isEmpty() && !wellFormed(bytes))
        broken("malformed", event, modes, bytes);
    const bool events = modes.keyboardFlags & KeyEncoder::ReportEventTypes;
    if (event.type == KeyEventType::Release && !bytes.isEmpty()) {
        if (!events)
            broken("a release sent bytes", event, modes, bytes);
        if (!saysType(bytes, KeyEventType::Release))
            broken("a release that does not say so", event, modes, bytes);
    }
    // Without event types a program can't tell a repeat from a press, so the same event encoded as
    // a press must give identical bytes.
    if (event.type == KeyEventType::Repeat && !events) {
        KeyEvent press = event;
        press.type = KeyEventType::Press;
        if (KeyEncoder::encode(press, modes) != bytes)
            broken("a repeat differs from its press", event, modes, bytes);
    }
    // Shift is left out because the event's text already reflects it. The rule below covers one
    // printable UTF-16 unit; half of a surrogate pair has no UTF-8 form to compare with.
    const Qt::KeyboardModifiers held = event.modifiers & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (modes.keyboardFlags == 0 && modes.modifyOtherKeys == 0 &&
        event.type != KeyEventType::Release && held == Qt::NoModifier &&
        !(event.modifiers & Qt::KeypadModifier) && event.code < 0x1000 && event.text.size() == 1 &&
        event.text[0].unicode() >= 0x20 && event.text[0].unicode() != 0x7f &&
        !event.text[0].isSurrogate() && bytes != event.text.toUtf8())
        broken("a plain key did not type its text", event, modes, bytes);
}

} // namespace

// An event: two bytes of key (the high bit of the first: a special key,
// 0x1000 + the second byte; else a code of 15 bits), modifiers (Shift,
// Control, Alt, Meta, keypad), the event type, the protocol's flags, the
// modifyOtherKeys level and the application modes, two bytes of text (none
// when zero).
int KeyFuzzer::run(const uint8_t* data, size_t size) {
    // A tail shorter than eight bytes is ignored.
    for (size_t at = 0; at + 8 <= size; at += 8) {
        const uint8_t* e = data + at;
        KeyEvent event;
        // Bytes 80 05 give the special key 0x1005 and 00 41 give 0x41. A 15-bit code can reach the
        // special range too: 10 05 is also 0x1005.
        event.code = (e[0] & 0x80) ? 0x1000 + e[1] : ((e[0] & 0x7f) << 8) | e[1];
        const Qt::KeyboardModifier bits[] = {Qt::ShiftModifier, Qt::ControlModifier,
                                             Qt::AltModifier, Qt::MetaModifier, Qt::KeypadModifier};
        for (int b = 0; b < 5; ++b)
            if (e[2] & (1 << b))
                event.modifiers |= bits[b];
        event.type = KeyEventType(1 + e[3] % 3);
        ProgramKeyModes modes;
        modes.keyboardFlags = e[4] & 0x1f;
        // One byte sets both the level and the application modes: 0x31 is 49, so level 1 with both
        // modes on.
        modes.modifyOtherKeys = e[5] % 3;
        modes.cursorKeysApplication = e[5] & 0x10;
        modes.keypadApplication = e[5] & 0x20;
        const char16_t text = char16_t((e[6] << 8) | e[7]);
        if (text != 0)
            event.text = QString(QChar(text));
        check(event, modes);
    }
    return 0;
}
