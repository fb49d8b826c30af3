#include "screen/model/StoredLine.h"

#include "screen/model/CharWidth.h"
#include "screen/model/Line.h"
#include "screen/parser/Utf8Decoder.h"

#include <algorithm>

StoredLine::StoredLine(const Line& line) : continues(line.wrapped) {
    int end = line.extent();
    if (line.plain()) {
        while (end > 0 && line[end - 1].ch == U' ')
            --end;
        utf8.resize(size_t(end));
        for (int column = 0; column < end; ++column)
            utf8[size_t(column)] = char(line[column].ch);
        return;
    }
    const bool marks = !line.marks().empty();
    while (end > 0 && line[end - 1].isDefaultBlank() && (!marks || line.marksAt(end - 1).empty()))
        --end;
    Pen current;
    // Built in a buffer kept between calls, then copied once at its size.
    static thread_local std::string buffer;
    std::string& text = buffer;
    text.resize(size_t(end) * 4);
    char* out = text.data();
    for (int column = 0; column < end; ++column) {
        const Cell& cell = line[column];
        if (cell.attrs & WideTail)
            continue;
        if (cell.fg != current.fg || cell.bg != current.bg ||
            (cell.attrs & renditionMask) != current.attrs) {
            current = cell.pen();
            runs.push_back({column, current});
        }
        if (cell.ch < 0x80 && !marks) {
            *out++ = char(cell.ch);
            continue;
        }
        std::string character;
        Utf8Decoder::append(character, cell.ch);
        if (marks)
            for (const char32_t mark : line.marksAt(column))
                Utf8Decoder::append(character, mark);
        const size_t used = size_t(out - text.data());
        text.resize(std::max(text.size(), used + character.size() + size_t(end - column) * 4));
        out = text.data() + used;
        out = std::copy(character.begin(), character.end(), out);
    }
    utf8.assign(text.data(), size_t(out - text.data()));
}

// The widths are those the characters were printed with, so the cells come
// back where they were.
Line StoredLine::expand(int width) const {
    Line line(width);
    line.wrapped = continues;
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
