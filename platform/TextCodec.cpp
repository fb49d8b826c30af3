/*
 * Converts between QString and UTF-8 bytes through one codec object.
 */
#include "platform/TextCodec.h"

#include <QLatin1StringView>

TextCodec* TextCodec::codecForName(const char* name, int) {
    // Shared by all callers and owned by this function, so nobody may delete the returned pointer.
    static TextCodec utf8;
    if (!name)
        return nullptr;
    const QLatin1StringView wanted(name);
    for (const char* known : {"utf-8", "utf8"})
        if (wanted.compare(QLatin1StringView(known), Qt::CaseInsensitive) == 0)
            return &utf8;
    return nullptr;
}

QByteArray TextCodec::fromUnicode(const QString& text) const {
    return text.toUtf8();
}

QString TextCodec::toUnicode(const QByteArray& bytes) const {
    return QString::fromUtf8(bytes);
}

QString TextCodec::toUnicode(const char* bytes, qsizetype length) const {
    // A negative length makes fromUtf8 read up to the terminating null.
    return QString::fromUtf8(bytes, length);
}
