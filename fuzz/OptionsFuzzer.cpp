/*
 * Writes the input's parts out as configuration files, parses them with the input's command line
 * and checks the resulting options. Inputs that may name files elsewhere are turned away before
 * anything is written. The working directory must be set up next, because the file names are
 * relative to it. A parse that throws ends the run normally if it has a message; otherwise the
 * registry is checked while the argument strings are still alive.
 */
#include "fuzz/OptionsFuzzer.h"

#include "fuzz/FuzzEnvironment.h"
#include "options/OptionsImpl.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int maxFiles = 8;
const char* const mainConf = "main.conf";

[[noreturn]] void broken(const std::string& what) {
    std::fprintf(stderr, "options: %s\n", what.c_str());
    std::abort();
}

// Keeps empty parts and returns at least one, so the caller may read the first part even for empty
// input.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string::size_type from = 0;
    for (;;) {
        const std::string::size_type at = text.find(separator, from);
        // Without a further separator the length is huge and substr cuts it at the end of the
        // text.
        parts.push_back(text.substr(from, at - from));
        if (at == std::string::npos)
            return parts;
        from = at + 1;
    }
}

void writeFile(const std::string& name, const std::string& content) {
    std::ofstream file(name, std::ios::binary | std::ios::trunc);
    file << content;
}

// Every option of the table with the type the program reads it as.
template <class T>
void readAll(const OptionsImpl& options, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        try {
            (void)options.getVarAs<T>(name);
        } catch (const std::exception& e) {
            broken(std::string("option ") + name + " does not read with its type: " + e.what());
        }
    }
}

// Checks a successful parse: first that the options read with their types and make settings, then
// the files read, then the command after -e.
void checkRegistry(const OptionsImpl& options, char** argv, int argc) {
    readAll<bool>(options,
                  {"hold", "unhide", "fullscreen", "show-status", "log", "cr-cr-clears-line"});
    readAll<int>(options, {"long-key-ms", "key-accept-ms", "face-size", "tab-size"});
    readAll<unsigned long>(options, {"max-log-file-size", "max-screen-log-size"});
    readAll<std::string>(options, {"log-file", "font", "font-file-name", "foreground", "background",
                                   "suggestion-color", "cursor-char", "view-conf-menu", "shell"});
    Settings settings;
    try {
        settings = options.settings();
    } catch (const std::exception& e) {
        broken(std::string("the settings are not made: ") + e.what());
    }
    if (settings.child.hasCommand != (options.execArgs != nullptr))
        broken("the settings lost the command after -e");

    // Files are told apart by device and inode, not by name, so one file reached through two names
    // counts as read twice. Names that stat can't find are left out of this test.
    std::set<std::pair<dev_t, ino_t>> seen;
    for (const std::string& file : options.confFiles) {
        struct stat info {};
        if (stat(file.c_str(), &info) == 0 && !seen.insert({info.st_dev, info.st_ino}).second)
            broken("file read twice: " + file);
        const std::string viewing = OptionsImpl::viewingExpression(file);
        if (std::find(options.evalQueue.begin(), options.evalQueue.end(), viewing) ==
            options.evalQueue.end())
            broken("no viewing entry for " + file);
    }

    if (options.execArgs) {
        // The pointer must lie within the argument array; argv + argc, the null entry itself, is
        // accepted and means that no word follows.
        if (options.execArgs < argv + 1 || options.execArgs > argv + argc)
            broken("the command after -e lies outside the arguments");
        if (argv[argc] != nullptr)
            broken("the arguments lost their end");
    }
}

} // namespace

int OptionsFuzzer::run(const uint8_t* data, size_t size) {
    if (FuzzEnvironment::mayLeaveWorkDir(data, size))
        return -1;
    FuzzEnvironment::setUp();
    const std::vector<std::string> parts =
        split(std::string(reinterpret_cast<const char*>(data), size), '\0');

    // Files of an earlier input must not be read for this one.
    for (int i = 1; i <= maxFiles; ++i)
        std::remove(("c" + std::to_string(i)).c_str());
    // Rewritten for each input, empty when the part is missing, so an earlier main file has no
    // effect.
    writeFile(mainConf, parts.size() > 1 ? parts[1] : std::string());
    // Part 2 becomes c1 and part 9 becomes c8; further parts are dropped.
    for (size_t i = 2; i < parts.size() && i < 2 + maxFiles; ++i)
        writeFile("c" + std::to_string(i - 1), parts[i]);

    std::vector<std::string> args{"velmora"};
    // Splitting an empty part would give one empty argument instead of none.
    if (!parts[0].empty()) {
        const std::vector<std::string> words = split(parts[0], '\n');
        args.insert(args.end(), words.begin(), words.end());
    }
    // These pointers lead into the strings of args, so args must not change until the checks are
    // done.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    // Counts the program name but not the null entry: "-e" and "ls" give 3, and argv[3] is null.
    const int argc = int(args.size());

    OptionsImpl options;
    try {
        options.parse(argc, argv.data(), mainConf);
    } catch (const std::exception& e) {
        if (std::string(e.what()).empty())
            broken("a failure without a message");
        return 0;
    }
    checkRegistry(options, argv.data(), argc);
    return 0;
}
