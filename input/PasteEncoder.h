#pragma once

#include <QByteArray>
#include <QString>

// What a paste sends to the child: the text as if typed, line ends as CR
// (what Return sends), inside ESC [ 200 ~ ... ESC [ 201 ~ when the program
// asked for bracketed paste.
class PasteEncoder {
public:
    static QByteArray encode(const QString& text, bool bracketed);
};
