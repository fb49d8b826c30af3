#pragma once

#include "screen/model/Cell.h"

#include <string>
#include <vector>

class Line;

// A line of the scrollback, kept compactly: its characters as UTF-8 (the
// second halves of wide characters left out, combining marks after their
// base, trailing default blanks cut unless the text went on into the next
// row) and the runs of pens that differ from the default. A line of plain
// text costs about its text.
class StoredLine {
public:
    StoredLine() = default;
    explicit StoredLine(const Line& line);

    // The line as cells again, padded with blanks or cut to width.
    Line expand(int width) const;
    const std::string& text() const { return utf8; }
    bool wrapped() const { return continues; }
    // How many cells its text takes (Line::textWidth when it was stored).
    int width() const { return textCells; }

private:
    struct Run {
        int column; // where this pen starts
        Pen pen;
    };

    std::string utf8;
    std::vector<Run> runs;
    int textCells = 0;
    bool continues = false;
};
