/*
 * Packs a message name and its data into one byte string and takes them apart again. encode()
 * writes the two parts one after the other; decode() reads them in the same order, with a position
 * that moves only past whole parts.
 */
#include "platform/QCopFrame.h"

#include <QtEndian>

namespace {

constexpr qsizetype lengthSize = 4;

void appendPart(QByteArray& frame, const QByteArray& part) {
    char length[lengthSize];
    qToBigEndian(quint32(part.size()), length);
    frame.append(length, lengthSize);
    frame.append(part);
}

// Reads one part at pos; false when the bytes end first. An oversized length
// makes the part invalid.
bool readPart(const QByteArray& bytes, qsizetype& pos, QByteArray& part, bool& invalid) {
    if (bytes.size() - pos < lengthSize)
        return false;
    const quint32 length = qFromBigEndian<quint32>(bytes.constData() + pos);
    if (length > QCopFrame::maxPartSize) {
        invalid = true;
        return false;
    }
    // The length field may arrive before its bytes: with 7 bytes and a length of 5, 7 - 0 - 4 = 3
    // is less than 5, so the part is incomplete.
    if (bytes.size() - pos - lengthSize < qsizetype(length))
        return false;
    part = bytes.mid(pos + lengthSize, length);
    pos += lengthSize + length;
    return true;
}

} // namespace

QByteArray QCopFrame::encode(const QByteArray& message, const QByteArray& data) {
    QByteArray frame;
    frame.reserve(2 * lengthSize + message.size() + data.size());
    appendPart(frame, message);
    appendPart(frame, data);
    return frame;
}

QCopFrame::Status QCopFrame::decode(const QByteArray& bytes, qsizetype& used, QByteArray& message,
                                    QByteArray& data) {
    qsizetype pos = 0;
    bool invalid = false;
    QByteArray name, body;
    if (!readPart(bytes, pos, name, invalid) || !readPart(bytes, pos, body, invalid))
        return invalid ? Invalid : Incomplete;
    // Outputs are set only here, so Incomplete and Invalid leave them untouched.
    used = pos;
    message = name;
    data = body;
    return Complete;
}
