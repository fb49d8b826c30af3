/*
 * Keeps scripts by name and hands out start-up expressions in order, each once.
 */
#include "options/Scripts.h"

#include <utility>

Scripts::Scripts(std::map<std::string, std::string> bindings, std::deque<std::string> startUp)
    : bindings(std::move(bindings)), startUp(std::move(startUp)) {}

const std::string& Scripts::binding(const std::string& name) const {
    // Static, so the reference returned for an unknown name stays valid.
    static const std::string none;
    const auto found = bindings.find(name);
    return found == bindings.end() ? none : found->second;
}

void Scripts::bind(const std::string& name, std::string script) {
    bindings[name] = std::move(script);
}

std::string Scripts::popStartUp() {
    if (startUp.empty())
        return {};
    // Taken out before pop_front destroys the element.
    std::string expression = std::move(startUp.front());
    startUp.pop_front();
    return expression;
}
