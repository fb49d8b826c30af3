#pragma once

#include <QSize>

#include <string_view>

// The words of a command line that Qt 6 reads as options of its own, with one
// dash or two: "-platform offscreen", "--style=fusion", "-reverse". Qt would
// take them from anywhere in the command line; the program hands it only the
// ones it finds in its own part.
class QtArguments {
public:
    // How many words from argv[index] on make one of Qt's options: the option
    // and the value it reads from the next word. 0 when argv[index] is none.
    static int optionLength(int argc, char* const* argv, int index);

    // The value of the last of Qt's options named name ("platform") among
    // the words, or nullptr.
    static const char* value(int argc, char* const* argv, std::string_view name);

    // The size an X11 geometry ("640x400+10-20", "640x400", "+0+0") gives a
    // window, as Qt reads it; -1 for a side it leaves out.
    static QSize geometrySize(const char* geometry);
};
