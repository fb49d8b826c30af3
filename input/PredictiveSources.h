#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Where the predictive words come from, read from the system: every word
// (run of letters) of the names of the commands on a PATH, of the names in
// a directory, of the last lines of a shell's history file, and the shell's
// own keywords and builtins. Files are only read; what cannot be read gives
// no words. Bounded, so a huge directory or history costs little.
class PredictiveSources {
public:
    static std::vector<std::string> commandsOnPath(const std::string& path);
    static std::vector<std::string> namesIn(const std::string& directory);
    static std::vector<std::string> historyWords(const std::string& file);
    static std::vector<std::string> shellWords();
    // $HISTFILE, else ~/.bash_history.
    static std::string historyFile();

    static constexpr size_t maxNames = 4096;
    static constexpr size_t maxHistoryBytes = 256 * 1024;
};
