#pragma once

#include "screen/parser/VtSequence.h"

#include <cstdint>
#include <string_view>

// What the parser hands on. The parser decides structure only; the receiver
// decides meaning.
class VtSink {
public:
    virtual ~VtSink() = default;
    // Printable characters, decoded, in order.
    virtual void print(const char32_t* text, int length) = 0;
    // A run of printable ASCII (0x20-0x7e), straight from the input: the bulk
    // of most output, so it is handed on without a copy.
    virtual void printAscii(const char* text, int length) {
        char32_t wide[256];
        while (length > 0) {
            const int n = length < 256 ? length : 256;
            for (int i = 0; i < n; ++i)
                wide[i] = char32_t(uint8_t(text[i]));
            print(wide, n);
            text += n;
            length -= n;
        }
    }
    // A C0 control (0x00-0x1f) outside strings.
    virtual void execute(char32_t control) = 0;
    virtual void escape(const VtSequence& sequence) = 0;
    virtual void csi(const VtSequence& sequence) = 0;
    // An OSC string up to BEL or ST; `cut` when it was longer than the bound
    // and only its beginning is given. `bel` tells which ended it, so an
    // answer can end the same way.
    virtual void osc(std::string_view text, bool cut, bool bel) = 0;
    // A DCS string with its introducing sequence (marker, intermediates,
    // parameters, final byte); never given when it was longer than the bound.
    virtual void dcs(const VtSequence& sequence, std::string_view data) = 0;
};
