#include "app/velmora.h"

#include "app/utils.h"
#include "child/QAppExec.h"
#include "options/Options.h"
#include "platform/QCopChannel.h"
#include "platform/ZApplication.h"
#include "screen/TextArea.h"
#include "script/ScriptInterpreter.h"
#include "window/MainWindow.h"

#include <QLayout>

#include <boost/version.hpp>

#include <iostream>
#include <new>

namespace {
const char* const programName = "velmora";
const char* const versionText = "1.4.2-ezx-v8-kestor-sdk";
const char* const channelName = "nimbrel";

int runTerminal(ZApplication& application, ScriptInterpreter& interpreter) {
    // The window closes through the program's own quit path, not through Qt's
    // "last window closed" rule, which would also fire when a dialog closes while it is hidden.
    application.setQuitOnLastWindowClosed(false);
    MainWindow window(nullptr, "mainWindow", &interpreter);
    interpreter.connect(&window);
    // A start-up expression may already show text (cat-dlg): the screen gets
    // its size from the window's layout before any of them runs.
    window.QWidget::layout()->activate();
    window.screen()->doResize();
    for (std::string expression = opts::toEvalQueuePop(); !expression.empty();
         expression = opts::toEvalQueuePop())
        interpreter.eval(expression);
    window.show();
    window.screen()->doResize();
    window.childProcess()->start();
    return application.exec();
}

} // namespace

void version() {
    std::cout << programName << " " << versionText << std::endl;
    std::cout << std::endl;
    std::cout << "Built with Qt " << QT_VERSION_STR << " and Boost " << BOOST_VERSION / 100000
              << "." << BOOST_VERSION / 100 % 1000 << std::endl;
}

void help() {
    version();
    std::cout << std::endl;
    std::cout << "Terminal emulator for Motorola EM30 (and maybe other Motomagx/MotoEZX phones)\n"
                 "Written by the velmora developers\n";
    std::cout << "There is README file" << std::endl;
    std::cout << std::endl;
    std::cout << "Usage: " << programName << " [options] [SHELL-NAME]" << std::endl;
    std::cout << std::endl;
    opts::help();
    std::cout << std::endl;
    std::cout << "If \"-e\" is not given, shell name can be specified at line end" << std::endl;
}

int velmoraMain(int argc, char** argv) {
    std::set_new_handler(myNewHandler);
    ZApplication application(argc, argv, ZApplication::GuiClient);
    try {
        ScriptInterpreter interpreter;
        opts::parse(argc, argv, "");
        if (opts::isVarSpecified("version")) {
            version();
            return 0;
        }
        if (opts::isVarSpecified("help")) {
            help();
            return 0;
        }
        if (opts::getVarAs<bool>("unhide") && QCopChannel::isRegistered(channelName)) {
            // A running instance shows its window instead of a second one starting.
            QCopChannel::send(channelName, "show()");
            return 0;
        }
        return runTerminal(application, interpreter);
    } catch (const std::exception& e) {
        printMessage(e.what(), "ERROR");
    } catch (...) {
        printMessage("unknown exception", "ERROR");
    }
    return 1;
}
