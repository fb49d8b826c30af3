/*
 * Passes the program's questions about options on to the one global registry, optionsImpl. parse
 * has to run first: it fills the registry and then takes the snapshot that settings returns, while
 * the other functions read the registry itself at each call.
 */
#include "options/Options.h"

#include "options/OptionsImpl.h"

#include <iostream>

namespace opts {

namespace {
Settings parsedSettings{};
} // namespace

void parse(int argc, char** argv, const std::string& confFile) {
    optionsImpl.parse(argc, argv, confFile);
    // Taken after parsing has succeeded; when parse throws, the former snapshot stays.
    parsedSettings = optionsImpl.settings();
}

template <class T> T getVarAs(const std::string& name) {
    return optionsImpl.getVarAs<T>(name);
}
// The template's body is visible in this source file alone, so a further option type needs its own
// line here or callers will not link.
template bool getVarAs<bool>(const std::string&);
template int getVarAs<int>(const std::string&);
template unsigned long getVarAs<unsigned long>(const std::string&);
template std::string getVarAs<std::string>(const std::string&);

const Settings& settings() {
    return parsedSettings;
}

Scripts scripts() {
    return optionsImpl.scripts();
}

void help() {
    std::cout << optionsImpl.documentedOptions << std::endl;
}

bool isVarSpecified(const std::string& name) {
    // Defaults are stored as values too, so an option with a default counts as specified;
    // isVarDefault tells the two apart.
    return optionsImpl.vars.count(name) > 0;
}

bool isVarDefault(const std::string& name) {
    const auto found = optionsImpl.vars.find(name);
    return found != optionsImpl.vars.end() && found->second.defaulted();
}

bool takesNextWord(const std::string& word) {
    if (word.size() < 3 || word.compare(0, 2, "--") != 0 || word.find('=') != std::string::npos)
        return false;
    try {
        // Guessed like the parser does: "--font-f" is "--font-file-name".
        const auto* description = optionsImpl.parsedOptions.find_nothrow(word.substr(2), true);
        // Options without a value, such as "help", need no token. "--eval" and "--conf-file" are
        // not in parsedOptions, so they give false.
        return description && description->semantic()->min_tokens() > 0;
    } catch (const boost::program_options::error&) {
        return false; // an ambiguous abbreviation: the parser reports it
    }
}

bool haveKeyAction(const std::string& key) {
    return optionsImpl.keyActions.count(key) > 0;
}

std::string& getKeyAction(const std::string& key) {
    return optionsImpl.keyActions[key];
}

std::string toEvalQueuePop() {
    if (optionsImpl.evalQueue.empty())
        return {};
    std::string expression = std::move(optionsImpl.evalQueue.front());
    optionsImpl.evalQueue.pop_front();
    return expression;
}

bool isExecSpecified() {
    // True even when "-e" is the last word; the pointer then leads straight to argv's closing
    // null.
    return optionsImpl.execArgs != nullptr;
}

char** getExec() {
    return optionsImpl.execArgs;
}

std::string getProgramDir() {
    return optionsImpl.programDir;
}

std::string translateEscSeqBackslash(std::string text) {
    return optionsImpl.translateEscSeqBackslash(std::move(text));
}

} // namespace opts
