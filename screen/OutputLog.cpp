#include "screen/OutputLog.h"

#include "app/diagnostics/OwnFile.h"
#include "app/diagnostics/textCodec.h"
#include "app/diagnostics/utils.h"
#include "options/FilePlaces.h"
#include "platform/TextCodec.h"

#include <algorithm>

// A tree the user cannot write to (the system's, or one another user
// installed) keeps the user's log in the user's own state directory, unless
// log-file names a file.
void OutputLog::open() {
    path = QString::fromStdString(settings.file);
    openForAppend();
    const std::string own = filePlaces::userLogFile();
    if (!file.isOpen() && settings.fileIsDefault && !own.empty() &&
        filePlaces::makeOwnDirectories(own)) {
        path = QString::fromStdString(own);
        if (openForAppend())
            logInfo << "Log file is " << own << ": the tree's log directory cannot be written"
                    << std::endl;
    }
    runtimeCheck(file.isOpen(), "Log file isn't open at startup");
}

// Why a file is not opened (a symbolic link, another user's file, no such
// directory) is said on the diagnostic log, once until a text is written again.
bool OutputLog::openForAppend() {
    std::string why;
    if (OwnFile::open(file, path, OwnFile::Mode::Append, why))
        return true;
    if (!failureReported)
        logInfo << "Log file \"" << path.toStdString() << "\" is not opened: " << why << std::endl;
    return false;
}

void OutputLog::appendText(const QString& text) {
    // A character of the child's that never got its end shows as U+FFFD.
    QByteArray bytes = decoder.finish() != 0 ? QByteArray("\xef\xbf\xbd") : QByteArray();
    bytes += opts::getTextCodec()->fromUnicode(text);
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    append(bytes);
}

void OutputLog::appendOutput(const QByteArray& bytes) {
    const char* data = bytes.constData();
    const qsizetype size = bytes.size();
    // Plain ASCII without a NUL, the common case, is written as it came.
    const bool plain = !decoder.pending() && std::all_of(data, data + size, [](char c) {
        return c != 0 && (unsigned char)c < 0x80;
    });
    if (plain) {
        append(bytes);
        return;
    }
    std::string decoded;
    decoded.reserve(size_t(size) + 16);
    bool cut = false;
    decoder.decode(data, size_t(size), [&](char32_t ch) {
        if (ch == 0)
            cut = true;
        if (!cut)
            Utf8Decoder::append(decoded, ch);
    });
    append(QByteArray(decoded.data(), qsizetype(decoded.size())));
}

// The file is started afresh once it is larger than the limit (0: no limit).
// A file that cannot be reopened, or that takes no more bytes (a full disk),
// is reported once until a text is written again; the text is still shown,
// and the next call tries again.
void OutputLog::append(const QByteArray& bytes) {
    const unsigned long limit = settings.maxFileSize;
    if (!file.isOpen()) {
        if (path.isEmpty())
            path = QString::fromStdString(settings.file);
        openForAppend();
    } else if (limit != 0 && static_cast<unsigned long>(file.size()) > limit) {
        file.close();
        QFile::remove(path);
        openForAppend();
    }
    if (!file.isOpen()) {
        reportFailure("Log file isn't open");
        return;
    }
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        reportFailure("Log file isn't written: " + file.errorString().toStdString());
        return;
    }
    failureReported = false;
}

void OutputLog::reportFailure(const std::string& message) {
    if (!failureReported)
        logInfo << message << std::endl;
    failureReported = true;
}
