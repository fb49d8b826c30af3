// The output log file: a copy of everything the screen is given to show.
#include "screen/TextArea.h"

#include "app/utils.h"
#include "options/Options.h"
#include "platform/TextCodec.h"

void TextArea::openLogFile() {
    logFile.setFileName(QString::fromStdString(opts::getVarAs<std::string>("log-file")));
    openLogForAppend();
    runtimeCheck(logFile.isOpen(), "Log file isn't open at startup");
}

// The log holds everything the terminal showed: readable by its owner only.
bool TextArea::openLogForAppend() {
    return logFile.open(QIODevice::WriteOnly | QIODevice::Append,
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The file is started afresh once it is larger than the limit (0: no limit).
// A file that cannot be reopened, or that takes no more bytes (a full disk),
// is reported once until a text is written again; the text is still shown,
// and the next call tries again.
void TextArea::appendToLog(const QString& text) {
    QByteArray bytes = codec->fromUnicode(text);
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    const unsigned long limit = opts::getVarAs<unsigned long>("max-log-file-size");
    if (!logFile.isOpen()) {
        if (logFile.fileName().isEmpty())
            logFile.setFileName(QString::fromStdString(opts::getVarAs<std::string>("log-file")));
        openLogForAppend();
    } else if (limit != 0 && static_cast<unsigned long>(logFile.size()) > limit) {
        logFile.close();
        QFile::remove(logFile.fileName());
        openLogForAppend();
    }
    if (!logFile.isOpen()) {
        reportLogFailure("Log file isn't open");
        return;
    }
    if (logFile.write(bytes) != bytes.size() || !logFile.flush()) {
        reportLogFailure("Log file isn't written: " + logFile.errorString().toStdString());
        return;
    }
    logFailureReported = false;
}

void TextArea::reportLogFailure(const std::string& message) {
    if (!logFailureReported)
        logInfo << message << std::endl;
    logFailureReported = true;
}
