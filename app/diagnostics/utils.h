#pragma once

#include <QChar>
#include <QString>

#include <ostream>
#include <sstream>
#include <string>
#include <type_traits>

// The diagnostic log: labelled lines on std::clog. A line is collected by the
// thread that writes it and reaches std::clog as one write under a lock when
// it ends, so lines of the listener thread and of the GUI thread never
// interleave inside a line.
class LogStream {
public:
    // Whether the next value written by this thread begins a new line.
    bool atLineStart() const;

    std::ostringstream& lineForValue(); // writes the label first at a line start
    void endLine();                     // hands the collected line to std::clog
    void applyBase(std::ios_base& (*base)(std::ios_base&));
};

extern LogStream logInfo;

// "[level]" padded with spaces to ten columns.
std::string levelLabel(const std::string& level);

// Writes one complete line (text without its line end) to std::clog in one piece.
void writeLogLine(const std::string& line);

template <class T> LogStream& operator<<(LogStream& s, const T& v) {
    std::ostringstream& line = s.lineForValue();
    if constexpr (std::is_same_v<T, QString>)
        line << v.toLatin1().constData();
    else if constexpr (std::is_same_v<T, QChar>)
        line << v.toLatin1();
    else if constexpr (std::is_enum_v<T>)
        line << static_cast<std::underlying_type_t<T>>(v);
    else
        line << v;
    return s;
}

LogStream& operator<<(LogStream& s, std::ostream& (*manipulator)(std::ostream&));
LogStream& operator<<(LogStream& s, std::ios_base& (*base)(std::ios_base&));

// What shows a reported message to the user besides its log line. The
// window's side gives one that opens a dialog; with none the line is all.
using MessageReporter = void (*)(const std::string& message, const std::string& level);

// Returns the reporter given before, to be given back when this one goes.
MessageReporter setMessageReporter(MessageReporter reporter);

// Logs "[level]    message" and hands the message to the reporter given.
void printMessage(const std::string& message, const std::string& level);

void logicCheck(bool condition, const char* message);
void runtimeCheck(bool condition, const char* message);

// Installed with std::set_new_handler: a failed allocation becomes a runtime_error.
void myNewHandler();

// Sleeps for seconds + nanoseconds; a signal does not cut the sleep short.
void uSleep2(long nanoseconds, long seconds);
