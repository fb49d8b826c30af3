#include "app/velmora.h"

#include "app/CommandLine.h"
#include "app/diagnostics/utils.h"
#include "child/QAppExec.h"
#include "options/Options.h"
#include "platform/QCopChannel.h"
#include "platform/ZApplication.h"
#include "screen/view/TextArea.h"
#include "script/ScriptInterpreter.h"
#include "window/MainWindow.h"
#include "window/MessageDialogs.h"

#include <QFileInfo>
#include <QLayout>
#include <QSize>
#include <QString>

#include <boost/version.hpp>

#include <iostream>
#include <new>
#include <stdexcept>
#include <string>

namespace {
const char* const programName = "velmora";
const char* const versionText = "1.4.2-ezx-v8-kestor-sdk";
const char* const channelName = "nimbrel";
const char* const noWindowSystem =
    "No window system to open the window on: DISPLAY (X11) and WAYLAND_DISPLAY are not set; "
    "another platform is chosen with -platform or QT_QPA_PLATFORM";
constexpr int maxCells = 1000;

// The "size" option, COLUMNSxROWS; an empty value asks for nothing (0x0).
QSize cellsAsked(const std::string& text) {
    if (text.empty())
        return {};
    const std::size_t x = text.find_first_of("xX");
    bool columnsOk = false;
    bool rowsOk = false;
    const int columns = QString::fromStdString(text.substr(0, x)).toInt(&columnsOk);
    const int rows =
        x == std::string::npos ? 0 : QString::fromStdString(text.substr(x + 1)).toInt(&rowsOk);
    const auto digitsOnly = [&text](std::size_t from, std::size_t to) {
        return from < to && text.find_first_not_of("0123456789", from) >= to;
    };
    if (!columnsOk || !rowsOk || !digitsOnly(0, x) || !digitsOnly(x + 1, text.size()) ||
        columns < 1 || rows < 1 || columns > maxCells || rows > maxCells)
        throw std::runtime_error("Option \"size\" needs COLUMNSxROWS, each from 1 to " +
                                 std::to_string(maxCells) + " (for example 80x24), not \"" + text +
                                 "\"\n");
    return QSize(columns, rows);
}

// Sizes the window so that its content, the screen, holds exactly that many
// cells; a side that -geometry gives keeps the size Qt will give it.
void fitToCells(MainWindow& window, QSize cells) {
    const QSize frame = window.size() - window.getContentWidget()->size();
    QSize size = window.screen()->sizeForCells(cells.width(), cells.height()) + frame;
    const QSize asked = ZApplication::geometrySize();
    if (asked.width() >= 0)
        size.setWidth(asked.width());
    if (asked.height() >= 0)
        size.setHeight(asked.height());
    window.resize(size);
    // Laid out once already: only an invalidated layout places the content again.
    window.QWidget::layout()->invalidate();
    window.QWidget::layout()->activate();
}

// Without a session bus the toolkit's accessibility bridge would have one
// started (dbus-launch, tens of milliseconds) before the first frame, when no
// screen reader can be listening on it. The address is disabled for this
// process only, and only while no bus is there at all.
bool disableMissingSessionBus() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return false;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo::exists(runtime + "/bus"))
        return false;
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    return true;
}

int runTerminal(ZApplication& application, ScriptInterpreter& interpreter, QSize cells,
                bool sessionBusDisabled) {
    // The window closes through the program's own quit path, not through Qt's
    // "last window closed" rule, which would also fire when a dialog closes while it is hidden.
    application.setQuitOnLastWindowClosed(false);
    MainWindow window(nullptr, "mainWindow", &interpreter, opts::settings(), opts::scripts());
    interpreter.connect(&window);
    // A start-up expression may already show text (cat-dlg): the screen gets
    // its size from the window's layout before any of them runs.
    window.QWidget::layout()->activate();
    if (!cells.isEmpty())
        fitToCells(window, cells);
    window.screen()->doResize();
    for (std::string expression = window.scripts().popStartUp(); !expression.empty();
         expression = window.scripts().popStartUp())
        interpreter.eval(expression);
    window.show();
    window.screen()->doResize();
    if (sessionBusDisabled)
        qunsetenv("DBUS_SESSION_BUS_ADDRESS"); // the child finds its own way to a bus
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
    CommandLine commandLine(argc, argv);
    // Read before any window system is opened: --version and --help need
    // none, and an option error is reported on a machine without one too.
    std::string optionError;
    QSize cells;
    try {
        opts::parse(commandLine.programArgc(), commandLine.programArgv(), "");
        cells = cellsAsked(opts::settings().window.size);
    } catch (const std::exception& e) {
        optionError = e.what();
    }
    if (optionError.empty() && opts::isVarSpecified("version")) {
        version();
        return 0;
    }
    if (optionError.empty() && opts::isVarSpecified("help")) {
        help();
        return 0;
    }
    if (!ZApplication::windowSystemAvailable(commandLine.qtArgc(), commandLine.qtArgv())) {
        writeLogLine(levelLabel("ERROR") + (optionError.empty() ? noWindowSystem : optionError));
        return 1;
    }
    const bool sessionBusDisabled = disableMissingSessionBus();
    ZApplication application(commandLine.qtArgc(), commandLine.qtArgv(), ZApplication::GuiClient);
    // Before the window and after it (the handler below), errors are shown too.
    const MessageDialogs dialogs;
    try {
        if (!optionError.empty()) {
            printMessage(optionError, "ERROR");
            return 1;
        }
        ScriptInterpreter interpreter;
        if (opts::settings().window.unhide) {
            if (QCopChannel::isRegistered(channelName)) {
                // A running instance shows its window instead of a second one starting.
                QCopChannel::send(channelName, "show()");
                return 0;
            }
            const QString noChannel = QCopChannel::unavailableReason();
            if (!noChannel.isEmpty())
                logInfo << "No running instance can be unhidden, a new one starts: the "
                           "single-instance channel is off: "
                        << noChannel << std::endl;
        }
        return runTerminal(application, interpreter, cells, sessionBusDisabled);
    } catch (const std::exception& e) {
        printMessage(e.what(), "ERROR");
    } catch (...) {
        printMessage("unknown exception", "ERROR");
    }
    return 1;
}
