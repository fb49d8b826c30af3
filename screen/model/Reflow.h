#pragma once

#include "screen/model/Line.h"
#include "screen/model/StoredLine.h"

#include <variant>
#include <vector>

// Rows wrapped again at another width: the rows of a line that went on by
// automatic wraps are joined and cut anew, hard line ends stay. A wide
// character never straddles a row's end (the row keeps a blank instead; on
// a screen one column wide it is left out, as printing leaves it out) and
// combining marks stay with their cell. Positions (the cursor's) are
// followed to where their cells went.
//
// A line that was one row and fits the new width is passed on as it came,
// so a long scrollback of short lines costs a move per line.
class Reflow {
public:
    // A row of the scrollback (stored) or of the screen (cells).
    using Row = std::variant<StoredLine, Line>;

    explicit Reflow(int width) : width(width) {}

    // The rows in order, oldest first.
    void add(Row row);
    // A position on this column of the row added next, to follow; a pending
    // wrap puts it on the column after the last one. Returns its number.
    int follow(int column, bool pendingWrap = false);
    // The rows at the new width (lines not yet ended count as going on).
    std::vector<Row> take();

    // Where a followed position went: a row of take()'s result and a
    // column, with a pending wrap when its cell lies past the row's end.
    struct Position {
        int row = 0;
        int column = 0;
        bool pendingWrap = false;
    };
    const Position& position(int number) const { return placed[size_t(number)]; }

private:
    void flush();
    void dropWide(Line& joined);
    void passOn(Row row);
    void place(int row, int from, int to, bool last);

    int width;
    std::vector<Row> out;
    // The rows of the line being joined, and its width in cells so far.
    std::vector<Row> group;
    int groupCells = 0;
    // The followed positions' offsets in cells from the start of the line
    // being joined, and where they went.
    struct Waiting {
        int number;
        int offset;
    };
    std::vector<Waiting> waiting;
    std::vector<Position> placed;
};
