#include "options/ConfFileReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace {

std::string octal(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", unsigned(mode & 07777));
    return text;
}

bool trustedOwner(uid_t owner) {
    return owner == geteuid() || owner == 0;
}

// Why what the status describes may be changed by someone untrusted; empty
// when it may not. `what` names it in the answer.
std::string untrusted(const struct stat& info, const std::string& what) {
    if (!trustedOwner(info.st_uid))
        return what + " belongs to another user (uid " + std::to_string(info.st_uid) + ")";
    const bool sticky = S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX);
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) && !sticky)
        return what + " can be written by others than its owner (mode " + octal(info.st_mode) + ")";
    return {};
}

std::string realPath(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr),
                                                         &std::free);
    return resolved ? std::string(resolved.get()) : std::string();
}

// Every directory from the one named down to the root.
std::string untrustedDirectories(std::string dir) {
    while (!dir.empty()) {
        struct stat info {};
        if (stat(dir.c_str(), &info) != 0)
            return "its directory " + dir + " cannot be examined: " + std::strerror(errno);
        std::string why = untrusted(info, "its directory " + dir);
        if (!why.empty())
            return why;
        if (dir == "/")
            break;
        const size_t slash = dir.rfind('/');
        dir = slash == 0 ? "/" : dir.substr(0, slash);
    }
    return {};
}

std::string directoryOf(const std::string& fileName) {
    const size_t slash = fileName.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : fileName.substr(0, slash);
}

// The directories that hold the file and, when it is reached through a
// link, the link.
std::string untrustedPlace(const std::string& fileName) {
    const std::string file = realPath(fileName);
    if (file.empty())
        return "it cannot be resolved: " + std::string(std::strerror(errno));
    std::string why = untrustedDirectories(directoryOf(file));
    if (why.empty()) {
        const std::string linkDir = realPath(directoryOf(fileName));
        if (!linkDir.empty() && linkDir != directoryOf(file))
            why = untrustedDirectories(linkDir);
    }
    return why;
}

} // namespace

std::optional<std::string> ConfFileReader::read(const std::string& fileName) {
    // Not blocking: a FIFO with no writer must not hold the start up.
    const int fd = open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    std::string why =
        fstat(fd, &info) != 0 ? std::string(std::strerror(errno)) : untrusted(info, "it");
    // A pipe (--conf-file=<(...)) has no place to examine.
    if (why.empty() && !S_ISREG(info.st_mode) && !S_ISFIFO(info.st_mode))
        why = "it is neither a file nor a pipe";
    if (why.empty() && S_ISREG(info.st_mode))
        why = untrustedPlace(fileName);
    if (!why.empty()) {
        close(fd);
        throw std::runtime_error("Configuration file \"" + fileName + "\" is not read: " + why +
                                 "\n");
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            text.append(buffer, size_t(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    close(fd);
    return text;
}
