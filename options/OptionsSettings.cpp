#include "options/OptionsImpl.h"

namespace {

// A text option's value as the table gives it, whatever was read.
std::string tableValue(const boost::program_options::options_description& table,
                       const std::string& name) {
    boost::any value;
    table.find(name, false).semantic()->apply_default(value);
    return boost::any_cast<std::string>(value);
}

} // namespace

Settings OptionsImpl::settings() const {
    using std::string;
    Settings made;
    made.terminal.tabSize = getVarAs<int>("tab-size");
    made.terminal.crCrClearsLine = getVarAs<bool>("cr-cr-clears-line");
    made.terminal.maxScreenLogSize = getVarAs<unsigned long>("max-screen-log-size");
    made.terminal.traceScreen = getVarAs<bool>("trace-screen");
    made.terminal.allowClipboardWrite = getVarAs<bool>("allow-clipboard-write");
    made.terminal.termName = getVarAs<string>("term");

    made.view.font = getVarAs<string>("font");
    made.view.fontFileName = getVarAs<string>("font-file-name");
    made.view.faceSize = getVarAs<int>("face-size");
    made.view.foreground = getVarAs<string>("foreground");
    made.view.background = getVarAs<string>("background");
    made.view.palette = getVarAs<string>("palette");
    made.view.standardPalette = translateEscSeqBackslash(tableValue(parsedOptions, "palette"));
    made.view.suggestionColor = getVarAs<string>("suggestion-color");
    made.view.cursorChar = getVarAs<string>("cursor-char");
    made.view.boldIsBright = getVarAs<bool>("bold-is-bright");
    made.view.visualBell = getVarAs<bool>("visual-bell");
    made.view.notifications = getVarAs<bool>("notifications");

    made.log.enabled = getVarAs<bool>("log");
    made.log.file = getVarAs<string>("log-file");
    made.log.fileIsDefault = vars["log-file"].defaulted();
    made.log.maxFileSize = getVarAs<unsigned long>("max-log-file-size");

    made.keys.longKeyMs = getVarAs<int>("long-key-ms");
    made.keys.keyAcceptMs = getVarAs<int>("key-accept-ms");
    made.keys.desktopKeys = getVarAs<bool>("desktop-keys");

    made.child.shell = getVarAs<string>("shell");
    made.child.term = getVarAs<string>("term");
    made.child.hasCommand = execArgs != nullptr;
    for (char** arg = execArgs; arg && *arg; ++arg)
        made.child.command.emplace_back(*arg);
    made.child.programDir = programDir;

    made.window.fullscreen = getVarAs<bool>("fullscreen");
    made.window.hold = getVarAs<bool>("hold");
    made.window.showStatus = getVarAs<bool>("show-status");
    made.window.unhide = getVarAs<bool>("unhide");
    made.window.size = getVarAs<string>("size");
    made.window.viewConfMenu = getVarAs<string>("view-conf-menu");
    return made;
}

Scripts OptionsImpl::scripts() const {
    // Passes copies, so popping start-up expressions there leaves evalQueue full.
    return Scripts(keyActions, evalQueue);
}
