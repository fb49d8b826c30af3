#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Terminal;

// Finds a text in the scrollback and the live screen. A line is searched
// whole, across the rows it wrapped over; letters are compared by their
// lower-case forms unless told otherwise; combining marks are part of the
// text. Rows are counted as the view counts them: 0 is the live screen's top
// row, -1 the newest row of the scrollback.
class TextSearch {
public:
    struct Place {
        int row = 0;
        int column = 0;
        bool operator==(const Place&) const = default;
        auto operator<=>(const Place&) const = default;
    };
    // The cells from start up to end (exclusive; end.column may be the
    // row's width).
    struct Match {
        Place start;
        Place end;
        bool operator==(const Match&) const = default;
    };

    // The text as UTF-8.
    explicit TextSearch(std::string_view text, bool foldCase = true);

    bool isEmpty() const { return needle.empty(); }
    const std::string& text() const { return utf8; }

    // The matches on the lines that touch rows [first, last], in order.
    std::vector<Match> within(const Terminal& terminal, int first, int last) const;
    // The first match that starts after `from` (forward) or before it, going
    // round past either end of the text once; none when there is none.
    std::optional<Match> next(const Terminal& terminal, Place from, bool forward) const;

private:
    // One line: its characters (folded), the cells each one starts and ends
    // at (counted along the joined rows), and where each row starts.
    struct LineText {
        int firstRow = 0;
        std::u32string text;
        std::vector<int> begins;
        std::vector<int> ends;
        std::vector<int> rowStarts;
    };

    void read(const Terminal& terminal, int firstRow, int lastRow, LineText& line) const;
    Place placeOf(const LineText& line, int cell, bool end) const;
    // Calls found(match) for each match of the line, in order, until it returns false.
    template <class Found> void matches(const LineText& line, Found found) const;

    std::string utf8;
    std::u32string needle;
    bool fold;
};
