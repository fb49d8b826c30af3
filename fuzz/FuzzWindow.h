#pragma once

#include "options/Settings.h"

#include <memory>
#include <vector>

class MainWindow;
class ScriptInterpreter;
class ZOptionsMenu;

// A terminal window as the program builds it, offscreen, with settings read
// afresh (from an empty command line, the output log off), its
// interpreter connected and its screen sized; the child is never started.
// One per input, so that no input sees what an earlier one added. Needs
// FuzzEnvironment and a QApplication.
class FuzzWindow {
public:
    FuzzWindow();
    ~FuzzWindow();

    MainWindow& window() const { return *mainWindow; }
    ScriptInterpreter& interpreter() const { return *scripts; }
    const Settings& settings() const { return read; }

    // The soft keys' menus, left first.
    std::vector<ZOptionsMenu*> softKeyMenus() const;

private:
    Settings read;
    std::unique_ptr<ScriptInterpreter> scripts;
    std::unique_ptr<MainWindow> mainWindow;
};
