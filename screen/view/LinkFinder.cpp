#include "screen/view/LinkFinder.h"

#include "screen/model/Decorations.h"
#include "screen/model/Line.h"

#include <QRegularExpression>
#include <QSysInfo>
#include <QUrl>

namespace {

// URLs as people write them in text; trailing punctuation belongs to the
// sentence, not to the URL.
const QRegularExpression& urlPattern() {
    static const QRegularExpression pattern(
        QStringLiteral(R"((?:https?|ftp|file)://[^\s<>"'`]+|mailto:[^\s<>"'`@]+@[^\s<>"'`]+)"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

QString trimmed(QString url) {
    while (!url.isEmpty() && QStringLiteral(".,;:!?'\")]}>").contains(url.back())) {
        // A closing bracket stays when the URL opened one (a wiki's pages).
        const QChar last = url.back();
        if (last == ')' && url.count('(') >= url.count(')'))
            break;
        url.chop(1);
    }
    return url;
}

} // namespace

// A file link names a file of the host that wrote it (ls --hyperlink over
// ssh names the remote one): only this machine's files are opened.
bool LinkFinder::opensSafely(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    static const QStringList schemes = {"http", "https", "ftp", "file", "mailto"};
    if (!parsed.isValid() || !schemes.contains(parsed.scheme().toLower()))
        return false;
    if (parsed.scheme().toLower() != "file")
        return true;
    const QString host = parsed.host().toLower();
    return host.isEmpty() || host == "localhost" || host == QSysInfo::machineHostName().toLower();
}

QList<LinkFinder::Link> LinkFinder::all(const Line& line, const Decorations& decorations) {
    QList<Link> links;
    // The row as text, with the column each character starts in.
    QString text;
    QList<int> columns;
    for (int x = 0; x < line.width();) {
        const Cell& cell = line[x];
        const uint32_t number = decorations.at(cell.decoration).link;
        if (number != 0) {
            int end = x + 1;
            while (end < line.width() && decorations.at(line[end].decoration).link == number)
                ++end;
            const QString url = QString::fromStdString(decorations.uri(number));
            if (opensSafely(url))
                links.append({x, end, url, number});
            for (; x < end; ++x) { // link text is not searched for URLs
                text += QChar(' ');
                columns.append(x);
            }
            continue;
        }
        if (!(cell.attrs & WideTail)) {
            const char32_t ch = cell.ch;
            const QString piece = QString::fromUcs4(&ch, 1);
            for (qsizetype i = 0; i < piece.size(); ++i)
                columns.append(x);
            text += piece;
        }
        ++x;
    }
    columns.append(line.width());
    for (auto match = urlPattern().globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        const QString url = trimmed(found.captured());
        if (!opensSafely(url))
            continue;
        const qsizetype start = found.capturedStart();
        const int from = columns[start];
        const int to = columns[start + url.size()];
        links.append({from, to, url, 0});
    }
    std::sort(links.begin(), links.end(),
              [](const Link& a, const Link& b) { return a.from < b.from; });
    return links;
}

std::optional<LinkFinder::Link> LinkFinder::at(const Line& line, int column,
                                               const Decorations& decorations) {
    for (const Link& link : all(line, decorations))
        if (column >= link.from && column < link.to)
            return link;
    return std::nullopt;
}
