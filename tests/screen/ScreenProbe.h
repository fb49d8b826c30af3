#pragma once

#include "screen/TerminalSession.h"
#include "screen/view/TextArea.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSettings.h"

#include <QImage>
#include <QString>

// The session a probe shows, made before the view and gone after it.
struct ProbeSession {
    explicit ProbeSession(const Settings& settings)
        : ownSession(settings.terminal, settings.view, settings.log) {}
    TerminalSession ownSession;
};

// A screen widget of a given size in cells, for tests of the view: what it
// shows as text, and its pixels once a frame has been painted.
class ScreenProbe : private ProbeSession, public TextArea {
public:
    ScreenProbe(int columns, int rows, const Settings& settings = defaultSettings());

    TerminalSession& terminalSession() { return ownSession; }
    void print(const QString& text) { ownSession.print(text); }
    void printOutput(const QByteArray& bytes) { ownSession.printOutput(bytes); }
    void resizeToCells(int columns, int rows);
    // Shown whole at once, as the tests read the screen right after.
    void feed(const QByteArray& bytes) {
        printOutput(bytes);
        ownSession.showBacklog();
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
