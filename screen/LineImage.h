#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <vector>

class RunPainter;

// One line of the screen log: an image one cell high. What is drawn into it
// is recorded and carried out when the image is first needed, so a line that
// leaves the log unseen is never drawn; the image is pixel for pixel the one
// that drawing each step at once would give. A line whose record grows past a
// small bound (a line rewritten in place many times) is drawn at that point.
class LineImage {
public:
    // Bounds of what a line records before it is drawn.
    static constexpr size_t maxRecordedRuns = 64;
    static constexpr qsizetype maxRecordedChars = 1024;

    LineImage(QSize size, const QColor& fill);

    QSize size() const { return pixelSize; }

    // Makes this a new line of that size and colour, keeping its buffers.
    void reset(QSize size, const QColor& fill);

    // Fills the whole image.
    void fill(const QColor& color);
    // Fills cells with background and draws text over it (baseline as
    // RunPainter places it) in the pen colour.
    void addRun(const QRect& cells, QStringView text, const QColor& pen, const QColor& background,
                RunPainter& painter);

    // The image with everything recorded carried out.
    const QImage& image(RunPainter& painter);

    // Whether anything was drawn since the line was made: what is recorded
    // is carried out only on demand.
    bool wasDrawn() const { return drawnSinceReset; }
    size_t recordedRuns() const { return runCount; }
    // Bytes held: image and record.
    qsizetype memoryUsed() const;

    // Line images are 16 bits per pixel: the phone's own depth, half the
    // memory of 32 bits, and the fastest format for text here.
    static constexpr QImage::Format format = QImage::Format_RGB16;

    // The first `width` pixels of each row of a line image in 32 bits, as
    // QImage converts them, into target (made large enough). Composing a
    // 16-bit image into a 32-bit frame through QPainter converts through a
    // generic path many times slower than this.
    static void convertTo32(const QImage& image, int width, QImage& target);

private:
    // What the record holds ahead of each run's text.
    struct RunHeader {
        QRect cells;
        QColor pen;
        QColor background;
        qint32 length = 0;   // characters
        bool latin1 = false; // one byte per character, else UTF-16
    };
    // Each header and text start on a header's alignment in the record.
    static constexpr size_t alignedSize(size_t bytes) {
        return (bytes + alignof(RunHeader) - 1) / alignof(RunHeader) * alignof(RunHeader);
    }

    void draw(RunPainter& painter);
    void forgetRecord();

    QSize pixelSize;
    QImage drawn;
    bool fillPending = true;
    bool drawnSinceReset = false;
    QColor fillColor;
    // The recorded runs, one after the other in one buffer: a line's whole
    // record is one allocation, and plain text takes a byte per character.
    std::vector<std::byte> record;
    quint32 runCount = 0;
    qsizetype recordedChars = 0;
};
