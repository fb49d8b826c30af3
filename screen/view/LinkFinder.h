#pragma once

#include <QList>
#include <QString>

#include <optional>

class Decorations;
class Line;

// Links in a row of cells: the hyperlinks programs set (OSC 8) and URLs
// written out as text. Only schemes that open in a browser, a mail program
// or a file manager are links (http, https, ftp, file, mailto): nothing
// found on the screen is ever run as a command.
class LinkFinder {
public:
    struct Link {
        int from = 0; // the columns it covers, [from, to)
        int to = 0;
        QString url;
        uint32_t number = 0; // the hyperlink's number; 0 for a URL in the text
    };

    // The link over that column, if any.
    static std::optional<Link> at(const Line& line, int column, const Decorations& decorations);
    // Every link of the row, left to right.
    static QList<Link> all(const Line& line, const Decorations& decorations);
    // Whether a URL has one of the schemes that may be opened.
    static bool opensSafely(const QString& url);
};
