#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// UTF-8 to code points, one byte at a time, so a character split between two
// reads of the child's output is decoded whole. Every maximal invalid part of
// a sequence becomes one U+FFFD, as the Unicode standard recommends.
class Utf8Decoder {
public:
    static constexpr char32_t replacement = 0xfffd;

    enum Result {
        NeedMore,   // the byte began or continued a character
        Decoded,    // `out` is a whole character
        Invalid,    // `out` is U+FFFD for what came before; decode the byte again
        InvalidByte // `out` is U+FFFD for this byte itself
    };

    Result push(unsigned char byte, char32_t& out);
    bool pending() const { return needed != 0; }
    // A character left unfinished (at the end of the output) as U+FFFD, or 0.
    char32_t finish();

    // Decodes a whole buffer, the state carried over from earlier calls.
    template <class OnChar> void decode(const char* bytes, size_t size, OnChar&& onChar) {
        for (size_t i = 0; i < size; ++i) {
            char32_t ch = 0;
            switch (push(uint8_t(bytes[i]), ch)) {
            case NeedMore:
                break;
            case Invalid:
                onChar(ch);
                --i;
                break;
            case Decoded:
            case InvalidByte:
                onChar(ch);
                break;
            }
        }
    }

    static void append(std::string& out, char32_t ch);
    // Writes ch at out (room for four bytes) and returns the end.
    static char* encode(char32_t ch, char* out) {
        if (ch < 0x80) {
            *out++ = char(ch);
        } else if (ch < 0x800) {
            *out++ = char(0xc0 | ch >> 6);
            *out++ = char(0x80 | (ch & 0x3f));
        } else if (ch < 0x10000) {
            *out++ = char(0xe0 | ch >> 12);
            *out++ = char(0x80 | (ch >> 6 & 0x3f));
            *out++ = char(0x80 | (ch & 0x3f));
        } else {
            *out++ = char(0xf0 | ch >> 18);
            *out++ = char(0x80 | (ch >> 12 & 0x3f));
            *out++ = char(0x80 | (ch >> 6 & 0x3f));
            *out++ = char(0x80 | (ch & 0x3f));
        }
        return out;
    }

private:
    char32_t partial = 0;
    int needed = 0;
    // The range the next continuation byte must lie in (narrower after some
    // first bytes: no overlong forms, no surrogates, nothing past U+10FFFF).
    unsigned char low = 0x80;
    unsigned char high = 0xbf;
};
