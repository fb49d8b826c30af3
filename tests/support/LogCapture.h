#pragma once

#include <QString>
#include <QStringList>

#include <sstream>
#include <streambuf>

// The diagnostic log, collected while the capture lives instead of written
// out; a capture made inside another collects until it ends. Read it only
// while no other thread logs.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Everything written so far, labels and line ends as written.
    QString text() const;
    // The lines written so far, without their "[INFO]" labels; clears them.
    QStringList take();
    void clear();

private:
    std::ostringstream log;
    std::streambuf* saved = nullptr;
};
