/*
 * Decodes UTF-8 as a small state machine: push() gathers bits in partial, counts the bytes still
 * due in needed and checks each against low and high, while finish() closes a character that was
 * cut off.
 */
#include "screen/parser/Utf8Decoder.h"

Utf8Decoder::Result Utf8Decoder::push(unsigned char byte, char32_t& out) {
    if (needed != 0) {
        // The state is cleared but the byte is not used up: the caller pushes it again, as
        // decode() does.
        if (byte < low || byte > high) {
            needed = 0;
            low = 0x80;
            high = 0xbf;
            out = replacement;
            return Invalid;
        }
        low = 0x80;
        high = 0xbf;
        // For E2 82 AC, partial goes from 0x2 to 0x82 to 0x20AC.
        partial = partial << 6 | (byte & 0x3f);
        if (--needed != 0)
            return NeedMore;
        out = partial;
        return Decoded;
    }
    if (byte < 0x80) {
        out = byte;
        return Decoded;
    }
    if (byte >= 0xc2 && byte <= 0xdf) {
        partial = byte & 0x1f;
        needed = 1;
    } else if (byte >= 0xe0 && byte <= 0xef) {
        partial = byte & 0x0f;
        needed = 2;
        if (byte == 0xe0)
            low = 0xa0;
        else if (byte == 0xed)
            high = 0x9f;
    } else if (byte >= 0xf0 && byte <= 0xf4) {
        partial = byte & 0x07;
        needed = 3;
        if (byte == 0xf0)
            low = 0x90;
        else if (byte == 0xf4)
            high = 0x8f;
    } else {
        out = replacement;
        return InvalidByte;
    }
    return NeedMore;
}

char32_t Utf8Decoder::finish() {
    if (needed == 0)
        return 0;
    needed = 0;
    low = 0x80;
    high = 0xbf;
    return replacement;
}

void Utf8Decoder::append(std::string& out, char32_t ch) {
    char bytes[4];
    out.append(bytes, size_t(encode(ch, bytes) - bytes));
}
