#include "tests/support/LogCapture.h"

#include <iostream>

LogCapture::LogCapture() : saved(std::clog.rdbuf(log.rdbuf())) {}

LogCapture::~LogCapture() {
    std::clog.rdbuf(saved);
    // A test that wrote a number in hexadecimal leaves the next one decimal.
    std::clog << std::dec;
}

QString LogCapture::text() const {
    const std::string written = log.str();
    return QString::fromLatin1(written.data(), qsizetype(written.size()));
}

QStringList LogCapture::take() {
    QStringList lines;
    for (const QString& line : text().split('\n', Qt::SkipEmptyParts))
        lines << (line.startsWith("[INFO]") ? line.mid(10) : line);
    clear();
    return lines;
}

void LogCapture::clear() {
    log.str("");
}
