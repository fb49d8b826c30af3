/*
 * Works out where configuration and log files belong, from the program's directory or from the
 * user's environment, and checks or prepares those places. The user paths share baseDirectory and
 * pass on its empty result, so callers must test for an empty name before using it.
 */
#include "options/FilePlaces.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>

namespace {

const std::string programName = "velmora";

// An XDG base directory: the variable when it holds an absolute path (the
// XDG rules ignore a relative one), else fallback below $HOME.
std::string baseDirectory(const char* variable, const std::string& fallback) {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/')
        return value;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/" + fallback;
    return {};
}

// A path that cannot be resolved comes back unchanged.
std::string canonical(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

// The status is that of a link's target, since stat follows links; a path that cannot be examined
// counts as not closed.
bool ownedAndClosed(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return false;
    const bool owner = info.st_uid == getuid() || info.st_uid == 0;
    return owner && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace

namespace filePlaces {

std::string mainConfFile(const std::string& programDir) {
    const std::string name = "/" + programName + ".conf";
    // The program directory usually ends in "/..", so "/usr/bin/.." has to be resolved before it
    // compares equal to "/usr".
    if (canonical(programDir) == "/usr")
        return "/etc" + name;
    return programDir + "/etc" + name;
}

std::string userConfFile() {
    const std::string base = baseDirectory("XDG_CONFIG_HOME", ".config");
    return base.empty() ? base : base + "/" + programName + "/" + programName + ".conf";
}

bool writableByOwnerOnly(const std::string& fileName) {
    const std::filesystem::path path(fileName);
    // A bare file name has an empty parent path, for which stat fails, so the answer is false.
    return ownedAndClosed(fileName) && ownedAndClosed(path.parent_path().string());
}

std::string userLogFile() {
    const std::string base = baseDirectory("XDG_STATE_HOME", ".local/state");
    return base.empty() ? base : base + "/" + programName + "/" + programName + ".log.txt.bin";
}

bool makeOwnDirectories(const std::string& fileName) {
    std::filesystem::path made;
    // Goes from the root down, since mkdir makes one level at a time. Directories that exist keep
    // their mode.
    for (const auto& part : std::filesystem::path(fileName).parent_path()) {
        made /= part;
        if (mkdir(made.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

} // namespace filePlaces
