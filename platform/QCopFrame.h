#pragma once

#include <QByteArray>

// One message on the local channel: the message name and its data, each
// preceded by its length as a 32-bit big-endian number.
class QCopFrame {
public:
    // Longest message name or data accepted; longer frames are refused.
    static constexpr qsizetype maxPartSize = 64 * 1024;

    enum Status { Complete, Incomplete, Invalid };

    static QByteArray encode(const QByteArray& message, const QByteArray& data);

    // Reads the frame at the start of bytes; with Complete, used is the
    // frame's length and message and data hold its parts.
    static Status decode(const QByteArray& bytes, qsizetype& used, QByteArray& message,
                         QByteArray& data);
};
