#include "input/PasteEncoder.h"

namespace {

const QByteArray pasteStart = "\x1b[200~";
const QByteArray pasteEnd = "\x1b[201~";
// The same end written with the one-byte CSI, U+009B in UTF-8.
const QByteArray pasteEndC1 = "\xc2\x9b"
                              "201~";

// Removes every end marker, also one that removing another puts together
// ("ESC [ 20" ESC [ 201 ~ "1 ~"), until none is left.
void removeEndMarkers(QByteArray& bytes) {
    for (;;) {
        const qsizetype before = bytes.size();
        bytes.replace(pasteEnd, QByteArray());
        bytes.replace(pasteEndC1, QByteArray());
        if (bytes.size() == before)
            return;
    }
}

} // namespace

QByteArray PasteEncoder::encode(const QString& text, bool bracketed) {
    QString typed = text;
    typed.replace("\r\n", "\r");
    typed.replace('\n', '\r');
    QByteArray bytes = typed.toUtf8();
    if (bytes.isEmpty() || !bracketed)
        return bytes;
    // The program takes everything up to the end marker as pasted text and
    // what follows as typed keys: a marker inside the paste would let the
    // pasted text type commands of its own.
    removeEndMarkers(bytes);
    return pasteStart + bytes + pasteEnd;
}
