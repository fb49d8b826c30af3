/*
 * Sizes the view in cells and reads it back as model text or as pixels. Both pixel reads first
 * wait 40 ms and run pending events, so a frame still due gets painted.
 */
#include "ScreenProbe.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>

ScreenProbe::ScreenProbe(int columns, int rows, const Settings& settings)
    : ProbeSession(settings), TextArea(nullptr, ownSession, settings.view) {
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
    // render() paints the widget afresh, so leftovers of earlier partial paints show up in shown()
    // only.
    QImage image(size(), QImage::Format_RGB32);
    render(&image);
    return image;
}

QImage ScreenProbe::shown() {
    QTest::qWait(40);
    QCoreApplication::processEvents();
    return screen()->grabWindow(winId()).toImage().convertToFormat(QImage::Format_RGB32);
}
