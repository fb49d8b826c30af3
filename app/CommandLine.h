#pragma once

#include <vector>

// The command line split between Qt and the program. Qt reads only its own
// options, and only those before "-e" ("--e") and before the shell name that
// may follow the options; the words from there on are the program's, byte
// for byte, as are the program's own options.
class CommandLine {
public:
    CommandLine(int argc, char** argv);
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    // The program's name and Qt's words, for QApplication, which keeps the
    // reference and takes its options out.
    int& qtArgc() { return qtCount; }
    char** qtArgv() { return qtWords.data(); }

    // The program's name and every other word, in their order.
    int programArgc() const { return programCount; }
    char** programArgv() { return programWords.data(); }

private:
    std::vector<char*> qtWords;
    std::vector<char*> programWords;
    int qtCount = 0;
    int programCount = 0;
};
