#pragma once

#include <QColor>
#include <QRect>

class QPainter;

// The thin bar at the right edge that shows, while the view is scrolled
// back, where the rows shown lie in the scrollback and the screen together.
// At the live screen it is not drawn at all, so it leaves no trace there.
class ScrollIndicator {
public:
    // The bar for a view linesBack lines above the live screen, with history
    // lines above the screen's rows, inside contents; empty at the live screen.
    static QRect bar(const QRect& contents, int history, int linesBack, int rows);
    static void paint(QPainter& painter, const QRect& contents, int history, int linesBack,
                      int rows, const QColor& color);

    static constexpr int width = 3;
    // Short enough to move in a long scrollback, long enough to be seen.
    static constexpr int shortest = 6;
};
