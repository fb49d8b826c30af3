#include "screen/model/StoredLine.h"

#include "screen/model/CharWidth.h"
#include "screen/model/Line.h"
#include "screen/parser/Utf8Decoder.h"

#include <algorithm>

StoredLine::StoredLine(const Line& line) : continues(line.wrapped) {
    // Blanks at the end of a wrapped row are text: they stand between words
    // that the row's end splits.
    int end = line.wrapped ? line.width() - (line.padded ? 1 : 0) : line.extent();
    if (line.plain()) {
        while (!continues && end > 0 && line[end - 1].ch == U' ')
            --end;
        textCells = end;
        utf8.resize(size_t(end));
        for (int column = 0; column < end; ++column)
            utf8[size_t(column)] = char(line[column].ch);
        return;
    }
    const bool marks = !line.marks().empty();
    while (!continues && end > 0 && line[end - 1].isDefaultBlank() &&
           (!marks || line.marksAt(end - 1).empty()))
        --end;
    textCells = end;
    Pen current;
    // Built in a buffer kept between calls, then copied once at its size.
    static thread_local std::string buffer;
    static thread_local std::vector<Run> pens;
    pens.clear();
    buffer.resize(size_t(end + int(line.marks().size())) * 4);
    char* out = buffer.data();
    for (int column = 0; column < end; ++column) {
        const Cell& cell = line[column];
        if (cell.attrs & WideTail)
            continue;
        if (cell.fg != current.fg || cell.bg != current.bg ||
            (cell.attrs & renditionMask) != current.attrs) {
            current = cell.pen();
            pens.push_back({column, current});
        }
        out = Utf8Decoder::encode(cell.ch, out);
        if (marks)
            for (const Line::Mark& mark : line.marks())
                if (mark.column == column)
                    out = Utf8Decoder::encode(mark.ch, out);
    }
    utf8.assign(buffer.data(), size_t(out - buffer.data()));
    runs.assign(pens.begin(), pens.end());
}

// The widths are those the characters were printed with, so the cells come
// back where they were.
Line StoredLine::expand(int width) const {
    Line line(width);
    line.wrapped = continues;
    // A row that wrapped short of the width left a blank before a wide character.
    line.padded = continues && textCells < width;
    size_t run = 0;
    Pen pen;
    int column = 0;
    Utf8Decoder decoder;
    decoder.decode(utf8.data(), utf8.size(), [&](char32_t ch) {
        const int cells = CharWidth::of(ch);
        if (cells == 0) {
            if (column > 0 && column <= width)
                line.addMark(column - 1 - ((line[column - 1].attrs & WideTail) ? 1 : 0), ch);
            return;
        }
        while (run < runs.size() && runs[run].column <= column)
            pen = runs[run++].pen;
        if (column + cells > width) {
            column = width;
            return;
        }
        line[column] = {ch, pen.fg, pen.bg, uint16_t(pen.attrs | (cells == 2 ? Wide : 0))};
        if (cells == 2)
            line[column + 1] = {U' ', pen.fg, pen.bg, uint16_t(pen.attrs | WideTail)};
        column += cells;
    });
    return line;
}
