#pragma once

#include "screen/model/Line.h"

#include <cstdint>
#include <string>
#include <utility>

class Terminal;

// Text chosen with the mouse, in lines counted from the live screen's top
// row (0) upwards into the scrollback (-1 is its newest line), so it reaches
// back as far as the view can scroll. Made by a press and a drag, by whole
// words (a double click) or by whole lines (a triple click).
class Selection {
public:
    enum class Unit { Character, Word, Line };
    struct Point {
        int line = 0;
        // In cells from the left edge: 2.5 is the middle of the third cell.
        double column = 0;
    };

    void start(const Terminal& terminal, Point at, Unit unit);
    void extend(const Terminal& terminal, Point to);
    void clear() { active = false; }
    bool isEmpty() const;
    // Whether the text under it is still where it was when it was made: a
    // scroll of the screen or a switch to the other screen moves it away.
    bool isCurrent(const Terminal& terminal) const;

    // The columns [first, second) of a line that are selected.
    std::pair<int, int> columns(int line, int width) const;
    // The selected text as UTF-8: a line end between rows unless the text
    // went on into the next row by a wrap; blanks at row ends left out.
    std::string text(const Terminal& terminal) const;

private:
    struct Place {
        int line = 0;
        int column = 0; // a boundary between cells: the selection ends before it
        bool operator<(const Place& other) const {
            return line != other.line ? line < other.line : column < other.column;
        }
    };

    // The unit around a point: where it begins and where it ends.
    std::pair<Place, Place> unitAround(const Terminal& terminal, Point at) const;
    static Line lineAt(const Terminal& terminal, int line);
    static bool isWordChar(char32_t c);

    Unit unit = Unit::Character;
    bool active = false;
    Place anchorFirst;
    Place anchorLast;
    Place first;
    Place last;
    uint64_t scrolledAt = 0;
    bool alternateAt = false;
};
