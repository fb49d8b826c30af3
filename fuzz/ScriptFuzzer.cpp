/*
 * Evaluates the input as a script in a window of its own, clicks the resulting menu entries, then
 * compares the menus with the script bindings. Both the script and the clicks go through
 * runAllowingFailures, which decides which exceptions abort. The ids are read afresh for the
 * comparison, so it also covers what the clicks changed.
 */
#include "fuzz/ScriptFuzzer.h"

#include "fuzz/FuzzEnvironment.h"
#include "fuzz/FuzzWindow.h"
#include "platform/ZOptionsMenu.h"
#include "script/ScriptInterpreter.h"
#include "window/MainWindow.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

[[noreturn]] void broken(const std::string& what) {
    std::fprintf(stderr, "script: %s\n", what.c_str());
    std::abort();
}

// What a binding may end with: anything but a violated internal condition.
template <class Action> void runAllowingFailures(Action action) {
    try {
        action();
    } catch (const std::logic_error& e) {
        // Subclasses land here too, such as std::out_of_range from a checked at().
        broken(std::string("internal condition violated: ") + e.what());
    } catch (const std::runtime_error&) {
    }
}

void collectIds(const ZOptionsMenu* menu, std::vector<int>& ids) {
    for (int i = 0; i < menu->count(); ++i) {
        const int id = menu->idAt(i);
        // An id that opens a submenu is not collected itself, only the leaves below it.
        if (const ZOptionsMenu* submenu = menu->subMenu(id))
            collectIds(submenu, ids);
        else
            ids.push_back(id);
    }
}

std::vector<int> entryIds(const FuzzWindow& fixture) {
    std::vector<int> ids;
    for (const ZOptionsMenu* menu : fixture.softKeyMenus())
        collectIds(menu, ids);
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

int ScriptFuzzer::run(const uint8_t* data, size_t size) {
    if (FuzzEnvironment::mayLeaveWorkDir(data, size))
        return -1;
    FuzzWindow fixture;
    MainWindow& window = fixture.window();
    const std::string script(reinterpret_cast<const char*>(data), size);
    runAllowingFailures([&] { fixture.interpreter().eval(script); });

    // The ids are gathered before the first click, so an entry added by a click is not clicked in
    // turn.
    for (int id : entryIds(fixture))
        runAllowingFailures([&] { window.slotMenuItemClicked(id); });

    const std::vector<int> ids = entryIds(fixture);
    for (size_t i = 0; i < ids.size(); ++i) {
        // Sorting exposes gaps and duplicates alike: 1001, 1001 fails at index 1, where 1002 is
        // due.
        if (ids[i] != int(1001 + i))
            broken("entry ids are not 1001, 1002, ...: " + std::to_string(ids[i]) + " at " +
                   std::to_string(i));
        if (!window.scripts().has("menu-item-id-" + std::to_string(ids[i])))
            broken("entry " + std::to_string(ids[i]) + " has no binding");
    }
    // With three entries 1004 must be unbound; with none, 1001.
    if (window.scripts().has("menu-item-id-" + std::to_string(1001 + ids.size())))
        broken("a binding without its entry");
    return 0;
}
