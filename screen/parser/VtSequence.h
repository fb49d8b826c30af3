#pragma once

#include <cstdint>
#include <string_view>

// An escape or control sequence as the parser recognised it: its private
// marker ("?", ">", "=", "<" before the parameters), intermediates, parameters
// with their colon-separated sub-parameters, and the final byte. Nothing here
// says what it means.
struct VtSequence {
    static constexpr int maxParams = 32;
    static constexpr int maxIntermediates = 2;
    // A parameter's value is clamped here: larger values mean the same to every
    // control function, and the arithmetic on them stays small.
    static constexpr int maxValue = 65535;

    char marker = 0;
    char intermediates[maxIntermediates + 1] = {};
    int intermediateCount = 0;
    char final = 0;
    int count = 0;                 // parameters given (an empty one counts)
    int values[maxParams] = {};    // -1: the parameter was left empty
    bool subParam[maxParams] = {}; // joined to the one before it by a colon

    // Parameter i, or fallback when it is missing or empty.
    int param(int i, int fallback = 0) const {
        return i < count && values[i] >= 0 ? values[i] : fallback;
    }
    // As param(), with 0 also read as the fallback (counts and positions).
    int count1(int i) const {
        const int v = param(i, 1);
        return v == 0 ? 1 : v;
    }
    std::string_view intermediate() const { return {intermediates, size_t(intermediateCount)}; }
};
