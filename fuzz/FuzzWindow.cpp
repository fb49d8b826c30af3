#include "fuzz/FuzzWindow.h"

#include "options/Options.h"
#include "platform/ZSoftKey.h"
#include "screen/view/TextArea.h"
#include "script/ScriptInterpreter.h"
#include "window/MainWindow.h"

#include <QLayout>

#include <new>
#include <string>

namespace {

// The registry keeps pointers into the arguments after "-e".
char programName[] = "velmora";
char logOff[] = "--log=0";
char exec[] = "-e";
char command[] = "true";
char* arguments[] = {programName, logOff, exec, command, nullptr};

} // namespace

FuzzWindow::FuzzWindow() {
    optionsImpl.~OptionsImpl();
    new (&optionsImpl) OptionsImpl();
    optionsImpl.parse(4, arguments, "absent.conf");
    optionsImpl.evalQueue.clear();
    scripts = std::make_unique<ScriptInterpreter>();
    mainWindow = std::make_unique<MainWindow>(nullptr, "mainWindow", scripts.get());
    scripts->connect(mainWindow.get());
    // Sized as the program sizes it before its start-up expressions run.
    mainWindow->QWidget::layout()->activate();
    mainWindow->screen()->doResize();
}

FuzzWindow::~FuzzWindow() {
    mainWindow.reset();
    scripts.reset();
}

std::vector<ZOptionsMenu*> FuzzWindow::softKeyMenus() const {
    auto* keys = static_cast<ZSoftKey*>(mainWindow->getCSTWidget());
    return {keys->optMenu(ZSoftKey::LEFT), keys->optMenu(ZSoftKey::RIGHT)};
}
