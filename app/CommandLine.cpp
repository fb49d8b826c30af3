/*
 * Splits argv in one pass into two null-terminated pointer lists that share the argument strings.
 * Up to the end of the options, each word goes to one list or the other; the rest goes to the
 * program's list unexamined.
 */
#include "app/CommandLine.h"

#include "options/Options.h"
#include "platform/QtArguments.h"

#include <string>

namespace {

// Where the options end: the child's command, the shell name or the
// parser's own end-of-options mark.
bool endsOptions(const std::string& word) {
    return word == "-e" || word == "--e" || word == "--" || word.size() < 2 || word[0] != '-';
}

} // namespace

CommandLine::CommandLine(int argc, char** argv) {
    if (argc > 0) {
        qtWords.push_back(argv[0]);
        programWords.push_back(argv[0]);
    }
    int i = 1;
    while (i < argc && !endsOptions(argv[i])) {
        if (const int length = QtArguments::optionLength(argc, argv, i)) {
            qtWords.insert(qtWords.end(), argv + i, argv + i + length);
            i += length;
            continue;
        }
        // The following word is copied untested, so a value such as "-e" does not end the loop.
        const int length = opts::takesNextWord(argv[i]) && i + 1 < argc ? 2 : 1;
        programWords.insert(programWords.end(), argv + i, argv + i + length);
        i += length;
    }
    for (; i < argc; ++i)
        programWords.push_back(argv[i]);
    qtCount = int(qtWords.size());
    programCount = int(programWords.size());
    qtWords.push_back(nullptr);
    programWords.push_back(nullptr);
}
