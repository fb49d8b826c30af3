#pragma once

#include <QByteArray>
#include <Qt>

// A mouse event as a program that turned mouse reporting on reads it: the
// X10 form ESC [ M b x y (each a byte 32 higher, cells up to 223), or with
// SGR coordinates (1006) ESC [ < b ; x ; y M, and m for a release.
class MouseReport {
public:
    enum class Kind { Press, Release, Motion };
    // Button numbers as reported: the wheel reports presses of 64 and 65.
    enum Button { Left = 0, Middle = 1, Right = 2, NoButton = 3, WheelUp = 64, WheelDown = 65 };

    // column and row count from 0. Empty when the X10 form cannot hold the cell.
    static QByteArray encode(Kind kind, int button, Qt::KeyboardModifiers modifiers, int column,
                             int row, bool sgr);

private:
    static constexpr int x10Largest = 255 - 32;
};
