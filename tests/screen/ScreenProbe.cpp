#include "ScreenProbe.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>

void useDefaultOptions() {
    static QByteArray program = QCoreApplication::applicationFilePath().toLocal8Bit();
    static char* argv[] = {program.data(), nullptr};
    static bool parsed = false;
    if (!parsed)
        optionsImpl.parse(1, argv, "/nonexistent.conf");
    parsed = true;
    setOption("log", false);
}

LogCapture::LogCapture() : saved(std::clog.rdbuf(log.rdbuf())) {}

LogCapture::~LogCapture() {
    std::clog.rdbuf(saved);
    std::clog << std::dec;
}

QStringList LogCapture::take() {
    QStringList messages;
    const QString text = QString::fromLatin1(log.str().c_str());
    log.str("");
    for (const QString& line : text.split('\n', Qt::SkipEmptyParts))
        messages << (line.startsWith("[INFO]") ? line.mid(10) : line);
    return messages;
}

ScreenProbe::ScreenProbe(int columns, int rows) : TextArea(nullptr) {
    resizeToCells(columns, rows);
}

void ScreenProbe::resizeToCells(int columns, int rows) {
    resize(sizeForCells(columns, rows));
    doResize();
}

QString ScreenProbe::row(int screenRow) const {
    return QString::fromStdString(terminal().rowText(screenRow));
}

QImage ScreenProbe::picture() {
    QTest::qWait(40); // one frame interval and more
    QCoreApplication::processEvents();
    QImage image(size(), QImage::Format_RGB32);
    render(&image);
    return image;
}

QImage ScreenProbe::shown() {
    QTest::qWait(40);
    QCoreApplication::processEvents();
    return screen()->grabWindow(winId()).toImage().convertToFormat(QImage::Format_RGB32);
}
