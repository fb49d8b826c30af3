#include "fuzz/FuzzEnvironment.h"

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

#include <iostream>
#include <streambuf>

namespace {

// The diagnostic lines of every step go nowhere.
class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
};

QString& work() {
    static QString dir;
    return dir;
}

} // namespace

void FuzzEnvironment::setUp() {
    if (!work().isEmpty())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("VELMORA_DIALOG_TIMEOUT_MS", "0");
    // Never destroyed: at exit Qt's thread storage may be gone before a static would be.
    static QTemporaryDir* const runtime = new QTemporaryDir();
    static QTemporaryDir* const files = new QTemporaryDir();
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime->path()));
    // A bare program name is looked up on PATH; with none, "${MYPATH}" stays relative.
    qunsetenv("PATH");
    work() = files->path();
    QDir::setCurrent(work());
    static NullBuffer nowhere;
    std::clog.rdbuf(&nowhere);
}

QString FuzzEnvironment::workDir() {
    return work();
}

bool FuzzEnvironment::mayLeaveWorkDir(const uint8_t* data, size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    return bytes.contains('/') || bytes.contains("x2f") || bytes.contains("x2F");
}
