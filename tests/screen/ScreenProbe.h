#pragma once

#include "options/Options.h"
#include "screen/TextArea.h"

#include <QByteArray>
#include <QColor>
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

// A colour as a line image stores it (16 bits per pixel).
QRgb storedColor(const QColor& color);

// A screen as terminal tests see it: the state of the cursor, the screen and
// the view, and each cell of a line image as one character:
//   '.'  nothing drawn (only the erase colour),
//   'k' 'r' 'g' 'y' 'b' 'm' 'c' 'w'  mostly ink of that colour of the table,
//   'f'  mostly the default foreground colour,
//   '#'  mostly the text background (text whose ink covers little, or a space).
// The probe draws text on a background of its own colour and erases with
// another, so every cell a run covered is told from one it did not.
class ScreenProbe : public TextArea {
public:
    static const QColor eraseColor;
    static const QColor markerBackground;

    // Call useDefaultOptions() (and set options) first.
    ScreenProbe(int columns, int rows);

    // The widget size in pixels for a screen of that many cells.
    QSize pixelSizeFor(int columns, int rows) const;
    void resizeTo(QSize pixels);

    void feed(const QByteArray& bytes);

    // Cells of absolute line `line`, one character each, as wide as the screen.
    QString row(int line);
    // The rows of the live screen (or of the view), joined by '/'.
    QString screenMap();
    QString viewMap();

    // Lines whose image has been drawn.
    int drawnLines() const;

    using TextArea::attrs;
    using TextArea::cellSize;
    using TextArea::cursor;
    using TextArea::defaultAttrs;
    using TextArea::firstLineNo;
    using TextArea::font;
    using TextArea::frameIntervalMs;
    using TextArea::lineCount;
    using TextArea::lineImage;
    using TextArea::lineNumberLimit;
    using TextArea::lines;
    using TextArea::repaintRequested;
    using TextArea::screenOrigin;
    using TextArea::screenSize;
    using TextArea::suggestedChar;
    using TextArea::viewOrigin;

private:
    QChar cellSymbol(const QImage& image, int column) const;
};
