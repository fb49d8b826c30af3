#pragma once

#include "options/Options.h"
#include "screen/view/TextArea.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <boost/any.hpp>

#include <iostream>
#include <map>
#include <sstream>
#include <string>

// Sets an option in the global registry as if it had been read.
template <class T> void setOption(const std::string& name, const T& value) {
    auto& values = static_cast<std::map<std::string, boost::program_options::variable_value>&>(
        optionsImpl.vars);
    values[name] = boost::program_options::variable_value(boost::any(value), false);
}

// Every option at its default, read from an empty command line, with the
// output log off; the program directory is the build tree, so the shipped
// font is found.
void useDefaultOptions();

// The diagnostic log, collected while the capture lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    // The messages written so far, without their "[INFO]" labels; clears them.
    QStringList take();

private:
    std::ostringstream log;
    std::streambuf* saved = nullptr;
};

// A screen widget of a given size in cells, for tests of the view: what it
// shows as text, and its pixels once a frame has been painted.
class ScreenProbe : public TextArea {
public:
    // Call useDefaultOptions() (and set options) first.
    ScreenProbe(int columns, int rows);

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
