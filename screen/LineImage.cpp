#include "screen/LineImage.h"

#include "screen/RunPainter.h"

#include <QPainter>

LineImage::LineImage(QSize size, const QColor& fill) : pixelSize(size), fillColor(fill) {}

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
