#include "screen/model/Reflow.h"

#include <algorithm>

namespace {

bool wrapped(const Reflow::Row& row) {
    if (const StoredLine* stored = std::get_if<StoredLine>(&row))
        return stored->wrapped();
    return std::get<Line>(row).wrapped;
}

int textWidth(const Reflow::Row& row) {
    if (const StoredLine* stored = std::get_if<StoredLine>(&row))
        return stored->width();
    return std::get<Line>(row).textWidth();
}

// The second half of the wide character before column, which a row too
// narrow for it left out.
void addSecondHalf(Line& line, int column) {
    const Cell head = line[column - 1];
    line[column] = {U' ', head.fg, head.bg, uint16_t((head.attrs & ~Wide) | WideTail)};
}

} // namespace

int Reflow::follow(int column, bool pendingWrap) {
    const int number = int(placed.size());
    placed.emplace_back();
    waiting.push_back({number, groupCells + column + (pendingWrap ? 1 : 0)});
    return number;
}

void Reflow::add(Row row) {
    groupCells += textWidth(row);
    const bool goesOn = wrapped(row);
    group.push_back(std::move(row));
    if (!goesOn)
        flush();
}

std::vector<Reflow::Row> Reflow::take() {
    flush();
    return std::move(out);
}

// The positions in cells [from, to) of the joined line (or past its end, on
// its last row) go to this row. One past the row's last cell waits there for
// the next character to start the next row, as after printing into the last
// column.
void Reflow::place(int row, int from, int to, bool last) {
    std::erase_if(waiting, [&](const Waiting& w) {
        if (w.offset < from || (w.offset >= to && !last))
            return false;
        const int column = w.offset - from;
        placed[size_t(w.number)] = {row, std::min(column, width - 1), column >= width};
        return true;
    });
}

void Reflow::passOn(Row row) {
    if (Line* line = std::get_if<Line>(&row)) {
        const int old = line->width();
        const bool halfMissing = line->textWidth() > old;
        line->resize(width);
        if (halfMissing && old < width)
            addSecondHalf(*line, old);
    }
    if (!waiting.empty())
        place(int(out.size()), 0, width, true);
    out.push_back(std::move(row));
}

void Reflow::flush() {
    if (group.empty())
        return;
    if (group.size() == 1 && !wrapped(group[0]) && groupCells <= width) {
        passOn(std::move(group[0]));
        group.clear();
        groupCells = 0;
        return;
    }
    const bool ended = !wrapped(group.back());
    Line joined(groupCells);
    int at = 0;
    for (const Row& row : group) {
        if (const StoredLine* stored = std::get_if<StoredLine>(&row)) {
            const Line cells = stored->expand(stored->width());
            joined.copyCells(at, cells, 0, cells.width());
        } else {
            const Line& line = std::get<Line>(row);
            const int cells = std::min(textWidth(row), line.width());
            joined.copyCells(at, line, 0, cells);
            if (cells < textWidth(row))
                addSecondHalf(joined, at + cells);
        }
        at += textWidth(row);
    }
    group.clear();
    const int total = groupCells;
    groupCells = 0;
    for (int from = 0;;) {
        int to = std::min(from + width, total);
        bool padded = false;
        if (to < total && (joined[to - 1].attrs & Wide)) {
            if (to - 1 > from) {
                --to;
                padded = true;
            } else {
                // One column: only the character's first half shows.
                to = std::min(from + 2, total);
            }
        }
        Line row(width);
        row.copyCells(0, joined, from, std::min(to, from + width));
        row.wrapped = to < total || !ended;
        row.padded = padded;
        if (!waiting.empty())
            place(int(out.size()), from, to, to >= total);
        out.push_back(std::move(row));
        if (to >= total)
            break;
        from = to;
    }
}
