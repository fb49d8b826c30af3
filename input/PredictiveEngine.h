#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

// Predictive typing for a shell: one press per letter. Each key press
// stands for its group of letters ("abc" for 2); the candidates are the
// known words whose first letters fall into the pressed groups, one after
// the other. Words come from sources (commands, names in the working
// directory, the shell's history, the shell's own words); each source
// replaces its own words when read again.
//
// Ranking: words exactly as long as the presses come first, then longer
// ones (completions); within each, the more a word is used the earlier
// (every line of history counts, accepted words too), then the shorter,
// then by character order. No Qt in here: the window feeds it and shows
// what it proposes.
class PredictiveEngine {
public:
    enum class Source { History, Directory, Command, ShellWord };

    // Replaces the words of a source; a word named several times counts
    // that many times.
    void setWords(Source source, const std::vector<std::string>& words);
    // A word the user took counts once more, as history.
    void learn(const std::string& word);

    // One press of a key with these letters (case does not matter).
    void press(const std::string& letters);
    // Takes the last press back; false when there was none.
    bool erase();
    // Steps to the next candidate, after the last back to the first.
    void next();
    void clear();

    bool composing() const { return !presses.empty(); }
    // The word proposed now. With no known word, the first letter of every
    // key pressed, so something is always shown; empty when not composing.
    std::string candidate() const;
    // Every candidate for the presses so far, in order.
    std::vector<std::string> candidates() const;
    int pressCount() const { return int(presses.size()); }

    // The runs of letters in text: the words a line of history holds.
    static std::vector<std::string> words(const std::string& text);

private:
    struct Entry {
        int uses = 0;
        bool directory = false;
        bool command = false;
        bool shellWord = false;
    };
    int score(const Entry& entry) const;
    bool matches(const std::string& word) const;
    void rebuild();

    std::map<Source, std::vector<std::string>> sources;
    std::map<std::string, int> learned;
    std::map<std::string, Entry> known;
    std::vector<std::string> presses;
    size_t chosen = 0;
};
