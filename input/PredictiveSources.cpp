/*
 * Gathers words for the predictive engine from the executables on a search path, the names in a
 * directory, a shell history file and a fixed list. Names and history lines are cut into their
 * runs of letters, so "foo-bar2" gives "foo" and "bar". Limits on entries and bytes bound the
 * reading, and a directory or file that cannot be opened adds no words.
 */
#include "input/PredictiveSources.h"

#include "input/PredictiveEngine.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

void addWordsOf(const std::string& text, std::vector<std::string>& words) {
    for (std::string& word : PredictiveEngine::words(text))
        words.push_back(std::move(word));
}

} // namespace

std::vector<std::string> PredictiveSources::commandsOnPath(const std::string& path) {
    std::vector<std::string> words;
    std::stringstream dirs(path);
    std::string dir;
    // Counts entries across all directories together, executable or not; past the limit, the words
    // found so far are returned.
    size_t names = 0;
    while (std::getline(dirs, dir, ':')) {
        // An empty or relative entry names the working directory: not a place
        // for commands one means to type.
        if (dir.empty() || dir[0] != '/')
            continue;
        std::error_code error;
        // With an error code given, opening a missing or unreadable directory does not throw: the
        // iterator equals the end and the loop is skipped.
        for (const fs::directory_entry& entry : fs::directory_iterator(dir, error)) {
            if (++names > 4 * maxNames)
                return words;
            const std::string name = entry.path().filename().string();
            if (access(entry.path().c_str(), X_OK) == 0)
                addWordsOf(name, words);
        }
    }
    return words;
}

std::vector<std::string> PredictiveSources::namesIn(const std::string& directory) {
    std::vector<std::string> words;
    std::error_code error;
    size_t names = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory, error)) {
        // The limit is on entries, not words: one name can give several words or none.
        if (++names > maxNames)
            break;
        addWordsOf(entry.path().filename().string(), words);
    }
    return words;
}

std::vector<std::string> PredictiveSources::historyWords(const std::string& file) {
    std::vector<std::string> words;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return words;
    // The newest lines are at the end: read the last part only.
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // With a limit of 100 bytes, a file of 250 would be read from offset 150, a shorter one from
    // 0.
    const std::streamoff start =
        size > std::streamoff(maxHistoryBytes) ? size - maxHistoryBytes : 0;
    in.seekg(start);
    std::string line;
    if (start > 0)
        std::getline(in, line); // a cut line
    // Repeated words are kept on purpose: given to the engine as history, each occurrence counts
    // as one use.
    while (std::getline(in, line))
        if (!line.starts_with('#')) // bash's time stamps
            addWordsOf(line, words);
    return words;
}

// All of these consist of letters only, since a press can match nothing else.
std::vector<std::string> PredictiveSources::shellWords() {
    return {
        "if",      "then",     "else",     "elif",    "fi",      "case",     "esac",     "for",
        "select",  "while",    "until",    "do",      "done",    "in",       "function", "time",
        "alias",   "bg",       "bind",     "break",   "builtin", "caller",   "cd",       "command",
        "compgen", "complete", "continue", "declare", "dirs",    "disown",   "echo",     "enable",
        "eval",    "exec",     "exit",     "export",  "false",   "fc",       "fg",       "getopts",
        "hash",    "help",     "history",  "jobs",    "kill",    "let",      "local",    "logout",
        "popd",    "printf",   "pushd",    "pwd",     "read",    "readonly", "return",   "set",
        "shift",   "shopt",    "source",   "suspend", "test",    "times",    "trap",     "true",
        "type",    "typeset",  "ulimit",   "umask",   "unalias", "unset",    "wait"};
}

// A variable set to nothing is treated like an unset one, so an empty HISTFILE falls through to
// HOME. With neither, the result is empty, and historyWords() returns no words for it.
std::string PredictiveSources::historyFile() {
    if (const char* file = std::getenv("HISTFILE"); file && *file)
        return file;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.bash_history";
    return {};
}
