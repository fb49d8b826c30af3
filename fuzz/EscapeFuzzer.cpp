/*
 * Checks the program's escape translation against a second one built here from left to right. The
 * input's first byte picks a program directory and the rest is the text to translate. Both
 * translations get the same pair, and a mismatch prints the text and both results before aborting.
 */
#include "fuzz/EscapeFuzzer.h"

#include "options/Options.h"
#include "options/OptionsImpl.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

const std::string programDirs[] = {"", "/pd/bin/..", "a\\n${MYPATH}\\x41$", "\\"};
const std::string myPath = "${MYPATH}";

// "\x" takes the next two characters (fewer at the end), read as a signed
// hexadecimal number by a stream; "_" when nothing can be read.
char hexValue(const std::string& two) {
    // Signs and short reads count: "-1" gives 0xff, "4g" gives 4, "zz" gives "_".
    std::istringstream reader(two);
    int value = 0;
    if (!(reader >> std::noskipws >> std::hex >> value))
        return '_';
    return char(value & 0xff);
}

std::string reference(const std::string& text, const std::string& programDir) {
    if (text.size() < 2)
        return text;
    std::string out;
    std::size_t p = 0;
    while (p < text.size()) {
        const bool more = p + 1 < text.size();
        if (more && text[p] == '\\') {
            const char c = text[p + 1];
            // The two strings pair up by index. An escaped dollar is consumed here, so
            // "\${MYPATH}" comes out as the plain text "${MYPATH}".
            const std::string simple = "nbt$\"'\\";
            const std::string meaning = "\n\b\t$\"'\\";
            if (c == 'x') {
                out += hexValue(text.substr(p + 2, 2));
                // May pass the end after a cut-off "\x4"; the loop condition then stops.
                p += 4;
                continue;
            }
            if (const std::size_t which = simple.find(c); which != std::string::npos) {
                out += meaning[which];
                p += 2;
                continue;
            }
        } else if (more && text.compare(p, myPath.size(), myPath) == 0) {
            out += programDir;
            p += myPath.size();
            continue;
        }
        // An unknown escape such as "\q" keeps its backslash, and the q follows in the next round.
        out += text[p];
        ++p;
    }
    return out;
}

std::string printable(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        char hex[8];
        std::snprintf(hex, sizeof hex, c >= 32 && c < 127 && c != '\\' ? "%c" : "\\x%02x", c);
        out += hex;
    }
    return out;
}

} // namespace

int EscapeFuzzer::run(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const std::string& programDir = programDirs[data[0] % std::size(programDirs)];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    // Must be set before the translation, to the same string the reference gets.
    optionsImpl.programDir = programDir;
    const std::string translated = opts::translateEscSeqBackslash(text);
    const std::string expected = reference(text, programDir);
    if (translated != expected) {
        std::fprintf(stderr, "escapes: \"%s\" gave \"%s\", expected \"%s\"\n",
                     printable(text).c_str(), printable(translated).c_str(),
                     printable(expected).c_str());
        std::abort();
    }
    return 0;
}
