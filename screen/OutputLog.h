#pragma once

#include "options/Settings.h"
#include "screen/parser/Utf8Decoder.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <string>

// The output log file: a copy of everything the screen is given to show, as
// UTF-8, appended, restarted when it has grown past its limit. It holds all
// the terminal showed, so only its owner may read it, and it is opened as
// the user's own file (see OwnFile).
class OutputLog {
public:
    explicit OutputLog(const Settings::Log& settings) : settings(settings) {}

    // Opens the file the settings name; throws when it cannot.
    void open();
    // Text of the window's own (an exit status, a file shown), cut at a NUL.
    void appendText(const QString& text);
    // The child's bytes, as the screen decodes them: what is no UTF-8 becomes
    // U+FFFD, a character split between two calls is written whole; cut at a NUL.
    void appendOutput(const QByteArray& bytes);

private:
    void append(const QByteArray& bytes);
    bool openForAppend();
    void reportFailure(const std::string& message);

    const Settings::Log settings;
    QString path;
    QFile file;
    Utf8Decoder decoder;
    bool failureReported = false;
};
