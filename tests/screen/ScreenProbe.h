#pragma once

#include "screen/view/TextArea.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSettings.h"

#include <QImage>
#include <QString>

// A screen widget of a given size in cells, for tests of the view: what it
// shows as text, and its pixels once a frame has been painted.
class ScreenProbe : public TextArea {
public:
    ScreenProbe(int columns, int rows, const Settings& settings = defaultSettings());

    void resizeToCells(int columns, int rows);
    // Shown whole at once, as the tests read the screen right after.
    void feed(const QByteArray& bytes) {
        printOutput(bytes);
        showBacklog();
    }
    QString row(int screenRow) const;
    // Waits for the pending frame and paints the widget into an image.
    QImage picture();
    // Waits for the pending frame and reads back the window's pixels as they
    // were left by every paint so far (the widget shown as a window).
    QImage shown();
    // Blinking as an active window sees it, one step at a time.
    void activate(bool on) { setActive(on); }
    void blink() { blinkStep(); }
};
