#pragma once

#include <deque>
#include <map>
#include <string>

// The scripts a running terminal keeps: the key bindings by key name (looked
// up on every press), the menu entries' scripts (named "menu-item-id-N"),
// and the start-up expressions still to run. The configuration gives the
// first ones; the window owns them from then on and adds its menu entries.
class Scripts {
public:
    Scripts() = default;
    Scripts(std::map<std::string, std::string> bindings, std::deque<std::string> startUp);

    bool has(const std::string& name) const { return bindings.count(name) > 0; }
    // The script bound to name, as configured; "" when there is none.
    const std::string& binding(const std::string& name) const;
    void bind(const std::string& name, std::string script);

    // The oldest start-up expression, or "" when none is left.
    std::string popStartUp();

private:
    std::map<std::string, std::string> bindings;
    std::deque<std::string> startUp;
};
