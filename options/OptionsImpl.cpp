/*
 * Turns the command line and a chain of configuration files into option values, key bindings,
 * start-up expressions and the command after "-e", all kept in the global optionsImpl. The
 * constructor builds the option table; parse stores the defaults, then applies the sources in a
 * fixed order in which a later value replaces an earlier one. The configuration files and the
 * command line each pass through parseUnregistered, which collects evals, file names and bindings,
 * and storeAppending, which stores typed values. Files can name further files, so confFiles grows
 * while curConfFile walks it; this relies on std::list keeping iterators valid on insertion.
 */
#include "options/OptionsImpl.h"

#include "options/ConfFileReader.h"
#include "options/FilePlaces.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace po = boost::program_options;

OptionsImpl optionsImpl;

namespace {

const std::string programName = "velmora";
// The terminfo entry's first name: programs that know no entry by name still
// look for xterm at its start (the colour prompt and the title of Debian's
// .bashrc, vim's mouse and background query, mc's mouse) and for -256color
// at its end; the entry itself is velmora's own.
const char* const defaultTerm = "xterm-velmora-256color";
// Bindings are not in the option table, since their names are open-ended: parseUnregistered knows
// them by this prefix and takes the rest as the key, so set-key.F1 binds F1.
const std::string setKeyPrefix = "set-key.";

std::string unknownOptionMessage(const std::string& name, const std::string& what) {
    return "Option \"" + name + "\" " + what + "\n";
}

// A name that tells two spellings of the same file apart from two files.
std::string fileIdentity(const std::string& fileName) {
    struct stat info {};
    // Device and inode are the same for a file reached by another path, a symbolic link or a hard
    // link, so all of these count as one file.
    if (stat(fileName.c_str(), &info) == 0)
        return "inode:" + std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
    std::error_code error;
    // A file that cannot be examined has no inode to compare, so its normalised absolute path
    // stands in: with the working directory /home, "a/../x.conf" and "x.conf" both give
    // "path:/home/x.conf". If even the absolute path cannot be made, the name is used as written.
    std::filesystem::path absolute = std::filesystem::absolute(fileName, error);
    return "path:" + (error ? fileName : absolute.lexically_normal().string());
}

// The directory of the executable the shell found for a bare program name.
std::string directoryOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (!path)
        return {};
    std::istringstream dirs(path);
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        // An empty entry, as in the middle of "/bin::/usr/bin", means the working directory.
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        struct stat info {};
        // Directories usually have execute permission too, so access alone would accept a
        // directory that happens to bear the program's name.
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            access(candidate.c_str(), X_OK) == 0)
            return dir.empty() ? "." : dir;
    }
    return {};
}

// Text as a script string constant writes it: escape translation gives it back.
std::string asStringConstant(const std::string& text) {
    std::string out;
    for (char c : text) {
        // The dollar sign is escaped along with the backslash and the quote because "${MYPATH}" is
        // a placeholder in translated strings.
        if (c == '\\' || c == '"' || c == '$')
            out += '\\';
        out += c;
    }
    return out;
}

// Reaches the protected placeholder values of the parser's errors.
struct ErrorValues : po::error_with_option_name {
    using po::error_with_option_name::m_substitutions;
};

// The parser makes an error's message by replacing each placeholder
// ("%value%") until none is left, which never ends when a value holds the
// placeholder itself (--tab-size=%value%): the values' percent signs stand
// aside while the message is made.
std::string messageOf(po::error_with_option_name& error) {
    constexpr char aside = '\x01';
    // The using declaration makes the member nameable, but the pointer still has the type of a
    // member of the base class, so it applies to error directly without a cast. For
    // --tab-size=%value% the stored value has its two percent signs swapped for the byte 1, what()
    // then finds no new placeholder in it, and the signs are put back below.
    for (auto& [name, value] : error.*(&ErrorValues::m_substitutions))
        std::replace(value.begin(), value.end(), '%', aside);
    std::string message = error.what();
    std::replace(message.begin(), message.end(), aside, '%');
    return message;
}

} // namespace

// curConfFile is initialised from confFiles, so it must stay declared after it in the class. It
// stays at the end of the empty list until parse sets it to the main file.
OptionsImpl::OptionsImpl()
    : generalOptions("General options"),
      multipleOptions("Options which can be defined several times"),
      hiddenOptions("Options hidden, but parsed (handle positional parameters)"),
      documentedOptions("All documented options"),
      parsedOptions("Options that are parsed in usual way"), curConfFile(confFiles.end()) {
    generateDescriptions();
}

// Called once, by the constructor. The groups overlap on purpose: the general options are both
// documented and parsed, the repeatable ones are documented but not parsed, and the hidden ones
// are parsed but not documented.
void OptionsImpl::generateDescriptions() {
    using std::string;
    // The -1 lets any number of bare words count as "shell". Each is a separate occurrence and
    // storeAppending keeps the last, so "velmora sh bash" gives "bash".
    positional.add("shell", -1);

    // The type in po::value is the one getVarAs must be asked for: any_cast does not convert, so
    // reading max-log-file-size as int instead of unsigned long throws.
    generalOptions.add_options()("help", "Provide help for command line options")("version",
                                                                                  "Version info")(
        "e,e", "Run a command specified from after end of this option till command line end")(
        "hold", po::value<bool>()->default_value(true),
        "After child process finish, whether to wait user responce before closing a window")(
        "unhide", po::value<bool>()->default_value(false),
        "Unhide instance with hidden window, if there was, instead of starting new")(
        "fullscreen", po::value<bool>()->default_value(false),
        "Start in fullscreen mode")("show-status", po::value<bool>()->default_value(true),
                                    "Shows child process exit status after its finish")(
        "log", po::value<bool>()->default_value(true), "Logging duplicate of child process output")(
        "log-file",
        po::value<string>()->default_value("${MYPATH}/var/log/" + programName + ".log.txt.bin"),
        "File to which output log is appended")("max-log-file-size",
                                                po::value<unsigned long>()->default_value(100000),
                                                "Maximal output log file size (Not strict)")(
        "long-key-ms", po::value<int>()->default_value(500),
        "Length of long keypress (milliseconds)")(
        "key-accept-ms", po::value<int>()->default_value(1000),
        "Time of accepting currently pressed key in multi-press input method (milliseconds)")(
        "max-screen-log-size", po::value<unsigned long>()->default_value(666),
        "Maximal scrollable screen log line number (Note that this log is stored as text with "
        "its colours, about the size of the text)")(
        "font", po::value<string>()->default_value("Lucida Console"),
        "Font for normal text (NOTE: filename is also needed)")(
        "font-file-name", po::value<string>()->default_value("${MYPATH}/share/lucon.ttf"),
        "Font file name")("face-size", po::value<int>()->default_value(16), "Font size")(
        "foreground", po::value<string>()->default_value("#808080"), "Normal text color")(
        "background", po::value<string>()->default_value("#000000"),
        "Background color")("suggestion-color", po::value<string>()->default_value("#00FFFF"),
                            "Multi-press input method character suggestion color")(
        "cursor-char", po::value<string>()->default_value("_"),
        "Cursor character")("tab-size", po::value<int>()->default_value(2), "Tab size")(
        "view-conf-menu", po::value<string>()->default_value("Left.View Conf\\.\\.\\."),
        "Name of menu where all config files are automatically placed to be viewed")(
        "cr-cr-clears-line", po::value<bool>()->default_value(false),
        "<CR><CR> sequence clears line. Patch for \"MORE\" in /bin/bash on Motorola EM30")(
        "term", po::value<string>()->default_value(defaultTerm),
        "TERM value given to the child (the terminfo entry that describes this terminal)")(
        "size", po::value<string>()->default_value(""),
        "Window size in character cells, COLUMNSxROWS (for example 80x24); empty: the "
        "platform's size")("desktop-keys", po::value<bool>()->default_value(false),
                           "Read keys as a desktop keyboard: held modifiers are modes, keys "
                           "without a binding send what the keyboard layout makes of them")(
        "trace-screen", po::value<bool>()->default_value(true),
        "Write the screen's own INFO lines (every carriage return, every unsupported "
        "control sequence) to the diagnostic log")(
        "allow-clipboard-write", po::value<bool>()->default_value(false),
        "Let the child's output set the clipboard (OSC 52); reading it is never allowed")(
        // The eight colours at full strength, as the screen always drew them,
        // and bright forms that differ from them (white has nothing above it).
        "palette",
        po::value<string>()->default_value(
            "#000000, #ff0000, #00ff00, #ffff00, #0000ff, #ff00ff, #00ffff, #ffffff, "
            "#7f7f7f, #ff6060, #60ff60, #ffff80, #6060ff, #ff80ff, #80ffff, #ffffff"),
        "The sixteen colours of the attribute sequences, 0-7 then their bright forms 8-15, "
        "separated by commas; an empty entry keeps the default")(
        "bold-is-bright", po::value<bool>()->default_value(false),
        "Bold text in one of the colours 0-7 is shown in its bright form")(
        "visual-bell", po::value<bool>()->default_value(false),
        "A bell (BEL) flashes the screen, and asks for attention when the window is not "
        "active")("notifications", po::value<bool>()->default_value(false),
                  "Show the child's notifications (OSC 9, OSC 777) through the desktop's "
                  "notification service while the window is not active")(
        "phone-conf-file", po::value<string>()->default_value(""),
        "Configuration file with the phone's key map, read after the main one when keys are "
        "read the phone's way (desktop-keys = 0); empty: none");

    // Left out of parsedOptions below, so the parsers report these two as unregistered and
    // parseUnregistered gathers every occurrence in order. Among the parsed options they would
    // reach storeAppending, which keeps one value per name.
    multipleOptions.add_options()("eval", po::value<string>(),
                                  "Evaluate string as in this program's internal script syntax")(
        "conf-file", po::value<string>(), "Evaluate file as key-value pair config file");

    hiddenOptions.add_options()("shell", po::value<string>()->default_value(""),
                                "If \"-e\" is not given, shell name can be specified at line end");

    // add takes over the options a group holds at this moment, so the groups must be filled before
    // these two lines; an option added to generalOptions later would be neither documented nor
    // parsed.
    documentedOptions.add(generalOptions).add(multipleOptions);
    parsedOptions.add(generalOptions).add(hiddenOptions);
}

std::string OptionsImpl::deriveProgramDir(const std::string& programPath) {
    // The tree is taken to be one level above the program's directory, and the ".." stays in the
    // result: "/usr/bin/velmora" gives "/usr/bin/..".
    const std::string::size_type slash = programPath.rfind('/');
    if (slash != std::string::npos)
        return programPath.substr(0, slash) + "/..";
    // Started through PATH: the program lives where the shell found it.
    const std::string found = directoryOnPath(programPath);
    return (found.empty() ? programPath : found) + "/..";
}

void OptionsImpl::parse(int argc, char** argv, std::string confFile) try {
    // argc may be 0 or argv[0] null, which a string cannot be made from.
    programPath = argc > 0 && argv[0] ? argv[0] : "";
    // Must precede any reading of files: the main file's place depends on it, and so does
    // "${MYPATH}" in file names.
    programDir = deriveProgramDir(programPath);

    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        // The first such word ends the program's own options, so that the command's options are
        // not parsed as ours. For "velmora --hold=0 -e ls -l" argc becomes 2 and execArgs points
        // at "ls", "-l" and the null that ends argv; when "-e" is the last word it points straight
        // at that null.
        if (arg == "-e" || arg == "--e") {
            execArgs = argv + i + 1;
            argc = i;
            break;
        }
    }

    // An empty set of parsed options stores nothing but the defaults. This comes first so that
    // getVarAs finds a value for options no source mentions, as parsePhoneConf needs before the
    // command line is stored.
    po::store(po::parsed_options(&parsedOptions), vars);

    if (confFile.empty())
        confFile = filePlaces::mainConfFile(programDir);
    // Parsed before any file is read but stored only after the main, phone and user files:
    // parsePhoneConf has to look ahead into it, while its values must still override theirs.
    // Unregistered names are let through here and judged by parseUnregistered.
    po::parsed_options commandLine = po::basic_command_line_parser<char>(argc, argv)
                                         .options(parsedOptions)
                                         .positional(positional)
                                         .allow_unregistered()
                                         .run();

    // The main file has to be first in the list, since parsePhoneConf takes its directory from
    // confFiles.front(). Files it names are appended behind it and wait for the loop at the end.
    appendConfFile(confFile);
    curConfFile = confFiles.begin();
    parseConf(*curConfFile);
    parsePhoneConf(commandLine);
    readUserConf();

    parseUnregistered(commandLine);
    storeAppending(commandLine, vars, false);

    // Starts after the last file already read, be it the main, phone or user one. The end is
    // tested anew each time, so files named by these files are read as well. They come after the
    // command line and win over it: with --tab-size=4 --conf-file=x.conf and tab-size=8 in x.conf,
    // the result is 8.
    for (++curConfFile; curConfFile != confFiles.end(); ++curConfFile)
        parseConf(*curConfFile);

    po::notify(vars);
} catch (po::error_with_option_name& error) {
    // The parser's own errors are turned into plain runtime_errors with a finished message; the
    // runtime_errors thrown by the methods below pass through unchanged.
    throw std::runtime_error(messageOf(error));
}

// The phone's key map comes right after the main file, so the user's own
// file, the command line and the further files still override what it sets.
// Whether keys are read the phone's way is what the main file and the command
// line say. A relative name in a file is in the main file's directory (the
// tree's etc/, or /etc for the system's).
void OptionsImpl::parsePhoneConf(const po::parsed_options& commandLine) {
    po::variables_map chosen;
    // A scratch map, so that looking ahead does not put command-line values into vars, where the
    // phone and user files would then overwrite them.
    storeAppending(commandLine, chosen, false);
    const auto fromCommandLine = [&](const std::string& name) { return chosen.count(name) != 0; };
    const bool desktopKeys = fromCommandLine("desktop-keys")
                                 ? boost::any_cast<bool>(chosen["desktop-keys"].value())
                                 : getVarAs<bool>("desktop-keys");
    std::string fileName = fromCommandLine("phone-conf-file")
                               ? translateEscSeqBackslash(boost::any_cast<const std::string&>(
                                     chosen["phone-conf-file"].value()))
                               : getVarAs<std::string>("phone-conf-file");
    // An empty name given on the command line also ends up here, so --phone-conf-file= switches
    // off a key map that the main file names.
    if (desktopKeys || fileName.empty())
        return;
    // With /etc/velmora.conf as the main file, phone.conf in it means /etc/phone.conf. A relative
    // name from the command line is left alone and so is relative to the working directory.
    if (!fromCommandLine("phone-conf-file") && fileName[0] != '/') {
        const std::filesystem::path dir = std::filesystem::path(confFiles.front()).parent_path();
        fileName = (dir.empty() ? std::string(".") : dir.string()) + "/" + fileName;
    }
    // A file already listed keeps its place. If the main file also names it with conf-file, it is
    // read in parse's last loop, after the command line, instead of here.
    if (!confFileIdentities.insert(fileIdentity(fileName)).second)
        return;
    // Insertion right after the current file puts it ahead of files the main one has appended:
    // main, extra becomes main, phone, extra. Moving curConfFile along keeps parse's last loop
    // from reading it twice.
    curConfFile = confFiles.insert(std::next(curConfFile), fileName);
    parseConf(fileName);
}

// The user's own file comes right after the main one, before the command
// line, and only when it is there: a user without one has no menu entry for it.
void OptionsImpl::readUserConf() {
    const std::string fileName = filePlaces::userConfFile();
    struct stat info {};
    if (fileName.empty() || stat(fileName.c_str(), &info) != 0)
        return;
    if (!filePlaces::writableByOwnerOnly(fileName))
        throw std::runtime_error("Configuration file \"" + fileName +
                                 "\" is not read: someone other than you or root can change it "
                                 "or its directory\n");
    // The user's file may itself have been passed as the main file, or be named by a file read
    // before; it is then not listed a second time.
    if (!confFileIdentities.insert(fileIdentity(fileName)).second)
        return;
    // curConfFile is the phone file if one was read, else the main file, so the order becomes
    // main, phone, user, then the appended files.
    curConfFile = confFiles.insert(std::next(curConfFile), fileName);
    parseConf(*curConfFile);
}

void OptionsImpl::parseConf(const std::string& fileName) {
    // Starts with no options but with the description set, because storeAppending looks options up
    // through it. A file that cannot be opened therefore changes no values and is no error, while
    // one that ConfFileReader refuses throws.
    po::parsed_options parsed(&parsedOptions);
    if (const std::optional<std::string> text = ConfFileReader::read(fileName)) {
        std::istringstream file(*text);
        parsed = po::parse_config_file(file, parsedOptions, true);
    }
    parseUnregistered(parsed);
    // Queued after the file's own eval lines, and also for a file that could not be opened.
    evalQueue.push_back(viewingExpression(fileName));
    storeAppending(parsed, vars, false);
}

void OptionsImpl::parseUnregistered(po::basic_parsed_options<char> parsed) {
    for (const po::option& occurrence : parsed.options) {
        const std::string& name = occurrence.string_key;
        if (name == "eval") {
            // Evals run together across sources in reading order; a later one adds to the queue
            // and replaces nothing.
            evalQueue.insert(evalQueue.end(), occurrence.value.begin(), occurrence.value.end());
        } else if (name == "conf-file") {
            // Appending is enough here: the file is read when parse's last loop reaches it, not at
            // this point, so the rest of the current source is handled first.
            for (const std::string& value : occurrence.value)
                appendConfFile(translateEscSeqBackslash(value));
        } else if (occurrence.unregistered) {
            // A misspelt option in a file or on the command line stops the whole reading here,
            // since the parsers were told to let unknown names pass.
            if (name.compare(0, setKeyPrefix.size(), setKeyPrefix) != 0)
                throw std::runtime_error(unknownOptionMessage(name, "appears to be unknown"));
            const std::string key = name.substr(setKeyPrefix.size());
            if (key.empty())
                throw std::runtime_error(unknownOptionMessage(
                    name, "with known prefix nevertheless appears to be unknown"));
            // The command-line parser gives an unregistered name only the value attached with "=",
            // so "--set-key.F1 SCRIPT" arrives here without one.
            if (occurrence.value.empty())
                throw std::runtime_error(unknownOptionMessage(
                    name, "needs a binding: write it as --" + name + "=SCRIPT"));
            // A later binding of the same key replaces the earlier one, following the order of the
            // sources.
            keyActions[key] = occurrence.value.back();
        }
    }
}

// Does by hand what po::store does not: po::store keeps the first explicit value of an option,
// while here the last occurrence wins, within one source and across sources. With utf8 false the
// value's bytes are taken as they are.
void OptionsImpl::storeAppending(const po::basic_parsed_options<char>& parsed,
                                 po::variables_map& vm, bool utf8) {
    for (const po::option& occurrence : parsed.options) {
        // Unregistered names have no description, and find would throw for them; parseUnregistered
        // deals with them.
        if (occurrence.string_key.empty() || occurrence.unregistered)
            continue;
        const po::option_description& description =
            parsed.description->find(occurrence.string_key, false, false, false);
        // variables_map's own operator[] is read-only; the underlying map creates the entry.
        po::variable_value& entry =
            static_cast<std::map<std::string, po::variable_value>&>(vm)[occurrence.string_key];
        // Parsing into an entry that already holds a value, even a default, is reported as a
        // multiple occurrence, so the old one is dropped first. The fresh entry is also no longer
        // marked as defaulted.
        entry = po::variable_value();
        try {
            description.semantic()->parse(entry.value(), occurrence.value, utf8);
        } catch (po::validation_error& error) {
            // The value's parser does not know which option it works for; the name is added here
            // so that the message can tell the user, and the same exception goes on to parse.
            error.set_option_name(occurrence.string_key);
            throw;
        }
    }
}

// The set is what ends cycles: if a.conf names b.conf and b.conf names a.conf, the second mention
// of a.conf adds nothing and the loop in parse runs out of files.
void OptionsImpl::appendConfFile(const std::string& fileName) {
    if (confFileIdentities.insert(fileIdentity(fileName)).second)
        confFiles.push_back(fileName);
}

std::string OptionsImpl::viewingExpression(const std::string& fileName) {
    const std::string::size_type slash = fileName.rfind('/');
    // A name ending in a slash has no last part, so the whole name is used rather than an empty
    // menu entry.
    const std::string baseName = slash == std::string::npos || slash + 1 == fileName.size()
                                     ? fileName
                                     : fileName.substr(slash + 1);
    std::string entry; // a dot belongs to the entry's name, not the menu path
    for (char c : baseName) {
        if (c == '.')
            entry += '\\';
        entry += c;
    }
    // The file name is read back by two string constants, one in the other.
    return "(menu \"ViewConfFiles_." + asStringConstant(entry) + "\" \"(cat-dlg \\\"" +
           asStringConstant(asStringConstant(fileName)) + "\\\")\")";
}
