#include "screen/view/ScrollIndicator.h"

#include <QPainter>

#include <algorithm>

QRect ScrollIndicator::bar(const QRect& contents, int history, int linesBack, int rows) {
    if (linesBack <= 0 || history <= 0 || rows <= 0 || contents.isEmpty())
        return {};
    const qint64 lines = qint64(history) + rows;
    const qint64 firstShown = qint64(history) - std::min(linesBack, history);
    const int track = contents.height();
    const int length = std::min<int>(track, std::max<qint64>(shortest, track * rows / lines));
    // The top follows the first row shown, over the track that the bar's own
    // length leaves, so the oldest line puts it at the top and the screen's
    // last page at the bottom.
    const qint64 room = track - length;
    const qint64 scrollable = lines - rows;
    const int top = int(room * firstShown / scrollable);
    return QRect(contents.right() + 1 - width, contents.top() + top, width, length);
}

void ScrollIndicator::paint(QPainter& painter, const QRect& contents, int history, int linesBack,
                            int rows, const QColor& color) {
    const QRect r = bar(contents, history, linesBack, rows);
    if (!r.isEmpty())
        painter.fillRect(r, color);
}
