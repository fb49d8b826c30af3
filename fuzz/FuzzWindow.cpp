/*
 * Builds one offscreen main window and its interpreter for a fuzz input. Options parsed from a
 * fixed argument list give the window its settings; then the interpreter is connected and the
 * layout activated before the screen takes its size.
 */
#include "fuzz/FuzzWindow.h"

#include "options/OptionsImpl.h"
#include "platform/ZSoftKey.h"
#include "screen/view/TextArea.h"
#include "script/ScriptInterpreter.h"
#include "window/MainWindow.h"

#include <QLayout>

#include <string>

namespace {

char programName[] = "velmora";
char logOff[] = "--log=0";
char exec[] = "-e";
char command[] = "true";
// Ends with a null entry that the count of 4 passed to parse leaves out.
char* arguments[] = {programName, logOff, exec, command, nullptr};

} // namespace

FuzzWindow::FuzzWindow() {
    OptionsImpl options;
    options.parse(4, arguments, "absent.conf");
    read = options.settings();
    scripts = std::make_unique<ScriptInterpreter>();
    // No start-up expressions: the menus start as the window makes them.
    mainWindow = std::make_unique<MainWindow>(nullptr, "mainWindow", scripts.get(), read,
                                              Scripts(options.keyActions, {}));
    scripts->connect(mainWindow.get());
    // Sized as the program sizes it before its start-up expressions run.
    mainWindow->QWidget::layout()->activate();
    mainWindow->screen()->doResize();
}

FuzzWindow::~FuzzWindow() {
    // The window goes first, since it was given a raw pointer to the interpreter.
    mainWindow.reset();
    scripts.reset();
}

std::vector<ZOptionsMenu*> FuzzWindow::softKeyMenus() const {
    auto* keys = static_cast<ZSoftKey*>(mainWindow->getCSTWidget());
    return {keys->optMenu(ZSoftKey::LEFT), keys->optMenu(ZSoftKey::RIGHT)};
}
