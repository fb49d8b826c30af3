#pragma once

#include <cstddef>
#include <cstdint>

// Translates arbitrary text with OptionsImpl::translateEscSeqBackslash and
// compares the result with a reference translation written independently: it
// builds the output from left to right instead of replacing in place. The
// first byte chooses the program directory that "${MYPATH}" stands for
// (among them one that holds escapes and "${MYPATH}" itself, which must not
// be translated again). A difference aborts.
class EscapeFuzzer {
public:
    static int run(const uint8_t* data, size_t size);
};
