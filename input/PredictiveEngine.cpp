/*
 * Proposes words for a row of ambiguous key presses, each kept as a group of lower-case letters.
 * The words of the sources and the learned ones are merged into one map, which candidates()
 * filters by the presses and sorts anew at every call. The chosen index points into that sorted
 * list, so a change to the presses sets it back to 0.
 */
#include "input/PredictiveEngine.h"

#include <algorithm>
#include <cctype>
#include <tuple>

namespace {

char lower(char c) {
    // std::tolower is undefined for negative values other than EOF, which a plain char can hold,
    // hence the cast.
    return char(std::tolower(static_cast<unsigned char>(c)));
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

void PredictiveEngine::setWords(Source source, const std::vector<std::string>& words) {
    sources[source] = words;
    rebuild();
}

void PredictiveEngine::learn(const std::string& word) {
    if (word.empty())
        return;
    // Counted in both maps: learned survives the next rebuild(), known makes the word a candidate
    // at once.
    ++learned[word];
    ++known[word].uses;
}

// Starts from nothing, so words a source no longer has disappear. Learned counts belong to no
// source and are added back last.
void PredictiveEngine::rebuild() {
    known.clear();
    for (const auto& [source, words] : sources)
        for (const std::string& word : words) {
            Entry& entry = known[word];
            switch (source) {
            case Source::History:
                ++entry.uses;
                break;
            case Source::Directory:
                entry.directory = true;
                break;
            case Source::Command:
                entry.command = true;
                break;
            case Source::ShellWord:
                entry.shellWord = true;
                break;
            }
        }
    for (const auto& [word, uses] : learned)
        known[word].uses += uses;
}

// A word used before counts most; a name in the directory is what one
// types next to a command; the shell's own words are few and common.
int PredictiveEngine::score(const Entry& entry) const {
    // Uses stop counting at 50, which caps their share at 200. A command used twice scores 8 + 1 =
    // 9, an unused directory name 3.
    return 4 * std::min(entry.uses, 50) + 3 * entry.directory + 2 * entry.shellWord + entry.command;
}

bool PredictiveEngine::matches(const std::string& word) const {
    if (word.size() < presses.size())
        return false;
    // Only the pressed positions are compared, so "git" already fits the two presses "ghi", "ghi"
    // as a completion.
    for (size_t i = 0; i < presses.size(); ++i)
        if (presses[i].find(lower(word[i])) == std::string::npos)
            return false;
    return true;
}

void PredictiveEngine::press(const std::string& letters) {
    std::string group;
    for (char c : letters)
        if (isLetter(c))
            group += lower(c);
    // A key without letters still adds an empty group, which no word matches until it is erased.
    presses.push_back(group);
    chosen = 0;
}

bool PredictiveEngine::erase() {
    if (presses.empty())
        return false;
    presses.pop_back();
    chosen = 0;
    return true;
}

void PredictiveEngine::next() {
    const size_t count = candidates().size();
    chosen = count == 0 ? 0 : (chosen + 1) % count;
}

void PredictiveEngine::clear() {
    presses.clear();
    chosen = 0;
}

std::vector<std::string> PredictiveEngine::candidates() const {
    if (presses.empty())
        return {};
    std::vector<std::pair<const std::string*, const Entry*>> found;
    for (const auto& [word, entry] : known)
        if (matches(word))
            found.emplace_back(&word, &entry);
    const size_t length = presses.size();
    // The smallest tuple comes first: false sorts before true, so words of the exact length lead,
    // and the negated score puts the highest first.
    const auto rank = [&](const auto& item) {
        const std::string& word = *item.first;
        return std::tuple<bool, int, size_t, const std::string&>(
            word.size() != length, -score(*item.second), word.size(), word);
    };
    std::sort(found.begin(), found.end(),
              [&](const auto& a, const auto& b) { return rank(a) < rank(b); });
    std::vector<std::string> words;
    words.reserve(found.size());
    for (const auto& item : found)
        words.push_back(*item.first);
    return words;
}

std::string PredictiveEngine::candidate() const {
    if (presses.empty())
        return {};
    const std::vector<std::string> all = candidates();
    // setWords() can shorten the list after next() moved the index, so it is held to the last
    // candidate.
    if (!all.empty())
        return all[std::min(chosen, all.size() - 1)];
    std::string firsts;
    for (const std::string& group : presses)
        if (!group.empty())
            firsts += group[0];
    return firsts;
}

std::vector<std::string> PredictiveEngine::words(const std::string& text) {
    std::vector<std::string> found;
    std::string word;
    for (char c : text) {
        if (isLetter(c)) {
            word += c;
        } else if (!word.empty()) {
            found.push_back(word);
            word.clear();
        }
    }
    // A word at the very end has no separator after it to close it.
    if (!word.empty())
        found.push_back(word);
    return found;
}
