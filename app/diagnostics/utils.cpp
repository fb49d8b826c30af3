/*
 * Values gather in a buffer per thread and reach std::clog as whole lines under one mutex. The
 * number base lives in std::clog itself: manipulators change it there, and lineForValue() copies
 * it into the buffer before each value. printMessage() bypasses the buffer and writes its line at
 * once.
 */
#include "app/diagnostics/utils.h"

#include <atomic>
#include <cerrno>
#include <ctime>
#include <iostream>
#include <mutex>
#include <new>
#include <stdexcept>

LogStream logInfo;

namespace {

// Built at first use, so static initializers elsewhere can log too. Not recursive: a caller of
// writeLogLine() must not hold it.
std::mutex& clogMutex() {
    static std::mutex mutex;
    return mutex;
}

// The line being collected by one thread. Whatever is left at thread exit is
// written out, so a last line without its end is not lost.
struct PendingLine {
    std::ostringstream text;
    bool atLineStart = true;

    ~PendingLine() {
        if (!atLineStart)
            writeLogLine(text.str());
    }
};

PendingLine& pendingLine() {
    thread_local PendingLine line;
    return line;
}

std::atomic<MessageReporter> messageReporter{nullptr};

} // namespace

bool LogStream::atLineStart() const {
    return pendingLine().atLineStart;
}

std::ostringstream& LogStream::lineForValue() {
    PendingLine& line = pendingLine();
    if (line.atLineStart) {
        line.atLineStart = false;
        line.text << levelLabel("INFO");
    }
    // Numbers follow the base currently set on std::clog.
    std::lock_guard lock(clogMutex());
    // After std::hex, 255 comes out as ff, also in later lines and other threads until the base
    // changes.
    line.text.flags(std::clog.flags());
    return line.text;
}

void LogStream::endLine() {
    PendingLine& line = pendingLine();
    writeLogLine(line.text.str());
    line.text.str(std::string());
    line.atLineStart = true;
}

void LogStream::applyBase(std::ios_base& (*base)(std::ios_base&)) {
    std::lock_guard lock(clogMutex());
    base(std::clog);
}

std::string levelLabel(const std::string& level) {
    std::string label = "[" + level + "]";
    // INFO gives [INFO], 6 characters, and 4 spaces; a label of ten or more gets none.
    if (label.size() < 10)
        label.append(10 - label.size(), ' ');
    return label;
}

void writeLogLine(const std::string& line) {
    std::lock_guard lock(clogMutex());
    std::clog << line << std::endl;
}

LogStream& operator<<(LogStream& s, std::ostream& (*manipulator)(std::ostream&)) {
    using Manipulator = std::ostream& (*)(std::ostream&);
    if (manipulator == static_cast<Manipulator>(std::endl)) {
        s.endLine();
    } else {
        // Acts on std::clog directly, not on the line being collected.
        std::lock_guard lock(clogMutex());
        manipulator(std::clog);
    }
    return s;
}

LogStream& operator<<(LogStream& s, std::ios_base& (*base)(std::ios_base&)) {
    if (s.atLineStart())
        s.lineForValue();
    s.applyBase(base);
    return s;
}

MessageReporter setMessageReporter(MessageReporter reporter) {
    return messageReporter.exchange(reporter);
}

void printMessage(const std::string& message, const std::string& level) {
    writeLogLine(levelLabel(level) + message);
    // The lock is released by now, so a reporter may log; it runs on the calling thread.
    if (const MessageReporter reporter = messageReporter.load())
        reporter(message, level);
}

void logicCheck(bool condition, const char* message) {
    if (!condition)
        throw std::logic_error(message);
}

void runtimeCheck(bool condition, const char* message) {
    if (!condition)
        throw std::runtime_error(message);
}

void myNewHandler() {
    throw std::runtime_error("Out of memory reported by \"new_handler\"");
}

void uSleep2(long nanoseconds, long seconds) {
    timespec request{seconds, nanoseconds};
    timespec remaining{};
    // A 2 s sleep interrupted after 0.5 s goes on for the remaining 1.5 s; another error ends the
    // loop.
    while (nanosleep(&request, &remaining) == -1 && errno == EINTR)
        request = remaining;
}
