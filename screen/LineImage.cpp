#include "screen/LineImage.h"

#include "screen/RunPainter.h"

#include <QPainter>

#include <algorithm>

LineImage::LineImage(QSize size, const QColor& fill) : pixelSize(size), fillColor(fill) {}

void LineImage::reset(QSize size, const QColor& fill) {
    if (size != pixelSize)
        drawn = QImage();
    pixelSize = size;
    drawnSinceReset = false;
    this->fill(fill);
}

void LineImage::fill(const QColor& color) {
    forgetRecord();
    fillPending = true;
    fillColor = color;
}

void LineImage::addRun(const QRect& cells, QStringView text, const QColor& pen,
                       const QColor& background, RunPainter& painter) {
    // An opaque fill over the whole image hides everything drawn before it.
    if (background.isValid() && background.alpha() == 255 &&
        cells.contains(QRect(QPoint(0, 0), pixelSize))) {
        forgetRecord();
        fillPending = false;
    }
    runs.push_back({cells, runText.size(), text.size(), pen, background});
    runText.append(text);
    if (runs.size() > maxRecordedRuns || runText.size() > maxRecordedChars)
        draw(painter);
}

const QImage& LineImage::image(RunPainter& painter) {
    if (drawn.isNull() || fillPending || !runs.empty())
        draw(painter);
    return drawn;
}

qsizetype LineImage::memoryUsed() const {
    return drawn.sizeInBytes() + qsizetype(runs.capacity() * sizeof(Run)) +
           runText.capacity() * qsizetype(sizeof(QChar));
}

void LineImage::draw(RunPainter& painter) {
    if (drawn.isNull()) {
        drawn = QImage(pixelSize, format);
        fillPending = true; // a new image holds garbage until filled
    }
    drawnSinceReset = true;
    if (fillPending)
        drawn.fill(fillColor);
    fillPending = false;
    if (!runs.empty()) {
        QPainter imagePainter(&drawn);
        for (const Run& run : runs)
            painter.drawRun(imagePainter, run.cells,
                            QStringView(runText).mid(run.textStart, run.textLength), run.pen,
                            run.background);
    }
    forgetRecord();
}

void LineImage::forgetRecord() {
    runs.clear();
    runText.truncate(0);
}

namespace {

// Each channel's top bits are repeated into its low bits.
inline quint32 rgb16To32(quint32 c) {
    return 0xff000000u | (((c << 3) & 0xf8) | ((c >> 2) & 0x7)) |
           (((c << 5) & 0xfc00) | ((c >> 1) & 0x300)) |
           (((c << 8) & 0xf80000) | ((c << 3) & 0x70000));
}

// A loop the compiler vectorises (see CMakeLists.txt).
void convertRow(const quint16* __restrict from, quint32* __restrict to, int width) {
    for (int x = 0; x < width; ++x)
        to[x] = rgb16To32(from[x]);
}

} // namespace

void LineImage::convertTo32(const QImage& image, int width, QImage& target) {
    width = std::min(width, image.width());
    if (target.width() < width || target.height() < image.height() ||
        target.format() != QImage::Format_RGB32)
        target = QImage(std::max(width, target.width()), std::max(image.height(), target.height()),
                        QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        convertRow(reinterpret_cast<const quint16*>(image.constScanLine(y)),
                   reinterpret_cast<quint32*>(target.scanLine(y)), width);
}
