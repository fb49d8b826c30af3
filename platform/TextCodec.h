#pragma once

#include <QByteArray>
#include <QString>

// The conversion between the child's bytes and window text. Each call
// converts on its own: no state is carried from one call to the next.
class TextCodec {
public:
    // The UTF-8 codec for "utf-8"/"UTF-8"/"utf8"; null for any other name.
    static TextCodec* codecForName(const char* name, int = 0);

    QByteArray fromUnicode(const QString& text) const;
    QString toUnicode(const QByteArray& bytes) const;
    QString toUnicode(const char* bytes, qsizetype length) const;

private:
    TextCodec() = default;
};
