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
    if (Line* line = std::get_if<Line>(&row))
        line->resize(width);
    if (!waiting.empty())
        place(int(out.size()), 0, width, true);
    out.push_back(std::move(row));
}

// A screen one column wide shows no wide characters (printing leaves them
// out there too): they go, and the positions on them move to what follows.
void Reflow::dropWide(Line& joined) {
    const int total = joined.width();
    std::vector<int> moved(size_t(total) + 1);
    int kept = 0;
    for (int x = 0; x < total; ++x) {
        moved[size_t(x)] = kept;
        if (!(joined[x].attrs & (Wide | WideTail)))
            ++kept;
    }
    moved[size_t(total)] = kept;
    if (kept == total)
        return;
    for (Waiting& w : waiting)
        w.offset = w.offset <= total ? moved[size_t(w.offset)] : w.offset - (total - kept);
    Line narrow(kept);
    for (int x = 0; x < total;) {
        int end = x;
        while (end < total && !(joined[end].attrs & (Wide | WideTail)))
            ++end;
        narrow.copyCells(moved[size_t(x)], joined, x, end);
        x = end + 1;
    }
    joined = std::move(narrow);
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
            joined.copyCells(at, std::get<Line>(row), 0, textWidth(row));
        }
        at += textWidth(row);
    }
    group.clear();
    groupCells = 0;
    if (width < 2)
        dropWide(joined);
    const int total = joined.width();
    for (int from = 0;;) {
        int to = std::min(from + width, total);
        bool padded = false;
        if (to < total && (joined[to - 1].attrs & Wide)) {
            --to;
            padded = true;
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
