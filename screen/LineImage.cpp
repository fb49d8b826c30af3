/*
 * Records text runs and draws them into an image only when the image is asked for or the record
 * grows past its limits. addRun() appends a header and the characters to one byte buffer; draw()
 * walks it in the same order and then empties it. A fill is merely noted: it drops the runs before
 * it and is painted ahead of those after it. The image stays between draws, so new runs go on top
 * of the old picture. Apart from this, convertTo32() turns 16-bit images into 32-bit ones.
 */
#include "screen/LineImage.h"

#include "screen/RunPainter.h"

#include <QPainter>

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>

static_assert(std::is_trivially_copyable_v<QColor> && std::is_trivially_copyable_v<QRect>,
              "run headers are copied into the record as bytes");

LineImage::LineImage(QSize size, const QColor& fill) : pixelSize(size), fillColor(fill) {}

void LineImage::reset(QSize size, const QColor& fill) {
    // An image of the same size is kept for reuse, as the pending fill replaces its old pixels.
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
        // The run covers every pixel itself, so the fill can be skipped; draw() asks for it again
        // if the image is new.
        fillPending = false;
    }
    const char16_t* const chars = text.utf16();
    const size_t length = size_t(text.size());
    // One character of 0x100 or above makes the whole run take two bytes per character.
    bool latin1 = true;
    for (size_t i = 0; i < length; ++i)
        latin1 &= chars[i] < 0x100;
    const RunHeader header{cells, pen, background, qint32(length), latin1};
    const size_t at = record.size();
    // Five Latin-1 characters need 5 bytes before alignedSize(), five others 10. draw() must step
    // by the same sum to find the next header.
    record.resize(at + sizeof header + alignedSize(length * (latin1 ? 1 : 2)));
    // Taken after resize(), which may move the buffer.
    std::byte* const out = record.data() + at;
    std::memcpy(out, &header, sizeof header);
    if (latin1) {
        std::byte* const to = out + sizeof header;
        for (size_t i = 0; i < length; ++i)
            to[i] = std::byte(chars[i]);
    } else {
        std::memcpy(out + sizeof header, chars, length * 2);
    }
    ++runCount;
    recordedChars += qsizetype(length);
    if (runCount > maxRecordedRuns || recordedChars > maxRecordedChars)
        draw(painter);
}

const QImage& LineImage::image(RunPainter& painter) {
    if (drawn.isNull() || fillPending || runCount != 0)
        draw(painter);
    return drawn;
}

qsizetype LineImage::memoryUsed() const {
    return drawn.sizeInBytes() + qsizetype(record.capacity());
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
    if (runCount != 0) {
        // Text kept a byte per character is widened here, for this run only.
        thread_local std::u16string widened;
        QPainter imagePainter(&drawn);
        size_t at = 0;
        for (quint32 i = 0; i < runCount; ++i) {
            RunHeader header;
            std::memcpy(&header, record.data() + at, sizeof header);
            const std::byte* const text = record.data() + at + sizeof header;
            const size_t length = size_t(header.length);
            QStringView view;
            if (header.latin1) {
                widened.resize(length);
                for (size_t k = 0; k < length; ++k)
                    widened[k] = char16_t(text[k]);
                // The view points into the shared buffer and holds only until the next run
                // overwrites it.
                view = QStringView(widened.data(), qsizetype(length));
            } else {
                view = QStringView(reinterpret_cast<const char16_t*>(text), qsizetype(length));
            }
            painter.drawRun(imagePainter, header.cells, view, header.pen, header.background);
            at += sizeof header + alignedSize(length * (header.latin1 ? 1 : 2));
        }
    }
    // Must come after the loop, which reads headers and two-byte text straight from the record.
    forgetRecord();
}

void LineImage::forgetRecord() {
    record.clear();
    runCount = 0;
    recordedChars = 0;
}

namespace {

// Each channel's top bits are repeated into its low bits.
inline quint32 rgb16To32(quint32 c) {
    // For example 0x8000, red 16 of 31, gives 0x80 from the first red term and 0x04 from the
    // second: 0x84.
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
    // The target only grows unless its format is wrong: one of 200 by 40 becomes 300 by 40 for 300
    // by 20 pixels. Pixels outside the converted area are not written, so the caller must use just
    // that area.
    if (target.width() < width || target.height() < image.height() ||
        target.format() != QImage::Format_RGB32)
        target = QImage(std::max(width, target.width()), std::max(image.height(), target.height()),
                        QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        convertRow(reinterpret_cast<const quint16*>(image.constScanLine(y)),
                   reinterpret_cast<quint32*>(target.scanLine(y)), width);
}
