/*
 * Translates backslash escapes and "${MYPATH}" in option values. The registry keeps strings as
 * they were written; translation happens when getVarAs reads one, or when a caller passes text in
 * directly. It is a single pass from left to right.
 */
#include "options/OptionsImpl.h"

#include <sstream>

namespace {

// "\x" followed by at most two characters read as a signed hexadecimal
// number; "_" when no number can be read.
char hexEscapeValue(const std::string& digits) {
    std::istringstream reader(digits);
    int value = 0;
    // Without skipping spaces, " 4" fails and gives "_", while "41" gives "A".
    reader >> std::noskipws >> std::hex >> value;
    if (reader.fail())
        value = 0x5F;
    return static_cast<char>(value & 0xFF);
}

} // namespace

std::string OptionsImpl::translateEscSeqBackslash(std::string text) const {
    // A character's position here is its index in the replacement table; x, at 0, is computed
    // instead.
    static const std::string backslashEscSeq = "xnbt$\"'\\";
    static const std::string backslashEscSeqReplacement[] = {"",  "\n", "\b", "\t",
                                                             "$", "\"", "'",  "\\"};
    static const std::string dollarEscSeq = "${MYPATH}";

    if (text.size() < 2)
        return text;
    std::string::size_type p = 0;
    while (p + 1 < text.size()) {
        if (text[p] == '\\') {
            const std::string::size_type which = backslashEscSeq.find(text[p + 1]);
            if (which == 0) {
                text.replace(p, 4, 1, hexEscapeValue(text.substr(p + 2, 2)));
                p += 1;
                continue;
            }
            if (which != std::string::npos) {
                const std::string& replacement = backslashEscSeqReplacement[which];
                // Moving past the replacement keeps it from being translated again: "\${MYPATH}"
                // ends as a literal "${MYPATH}".
                text.replace(p, 2, replacement);
                p += replacement.size();
                continue;
            }
        } else if (text.compare(p, dollarEscSeq.size(), dollarEscSeq) == 0) {
            text.replace(p, dollarEscSeq.size(), programDir);
            p += programDir.size();
            continue;
        }
        // An unknown escape such as "\." keeps its backslash, which menu paths rely on.
        ++p;
    }
    return text;
}

template <> std::string OptionsImpl::getVarAs<std::string>(const std::string& name) const {
    return translateEscSeqBackslash(boost::any_cast<const std::string&>(vars[name].value()));
}
