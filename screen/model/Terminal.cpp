// The terminal model's state and its verbs: printing, moving, erasing,
// scrolling, the two screens, resizing, and the text and damage read out.
#include "screen/model/Terminal.h"

#include "screen/model/CharWidth.h"
#include "screen/model/Reflow.h"
#include "screen/model/TerminalHost.h"
#include "screen/parser/Utf8Decoder.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace {

// DEC special graphics: what 0x5f-0x7e stand for once ESC ( 0 chose the set.
constexpr char32_t decGraphics[32] = {
    0x00a0, 0x25c6, 0x2592, 0x2409, 0x240c, 0x240d, 0x240a, 0x00b0, 0x00b1, 0x2424, 0x240b,
    0x2518, 0x2510, 0x250c, 0x2514, 0x253c, 0x23ba, 0x23bb, 0x2500, 0x23bc, 0x23bd, 0x251c,
    0x2524, 0x2534, 0x252c, 0x2502, 0x2264, 0x2265, 0x03c0, 0x2260, 0x00a3, 0x00b7};

} // namespace

Terminal::Terminal(const TerminalSettings& settings, TerminalHost* host)
    : settings(settings), host(host),
      colors(settings.foreground, settings.background, settings.colors, Palette::noCursorColor) {
    this->settings.tabSize = std::max(1, settings.tabSize);
    resize(1, 1);
}

void Terminal::feed(const char* bytes, size_t size) {
    workBound = SIZE_MAX;
    parser.feed(bytes, size);
}

size_t Terminal::feed(const char* bytes, size_t size, size_t cells) {
    work = 0;
    workBound = cells;
    const size_t taken = parser.feed(bytes, size);
    workBound = SIZE_MAX;
    return taken;
}

void Terminal::spend(size_t cells) {
    work += cells;
    if (work >= workBound)
        parser.stop();
}

// A row touched by an erase, an insertion or a deletion costs a row of work.
void Terminal::markDirty(int row) {
    damage[size_t(row)] = changedAndStale;
    damaged = true;
    spend(size_t(width));
}

// The shown rows move as the text did: a row's pixels stay valid where its
// text went, the rows scrolled in are stale, and every row of the region
// counts as changed. A view that cannot follow the moves repaints the stale
// and the moved rows alike.
void Terminal::noteMove(int first, int last, int by) {
    // A region scrolled by its height or more is stale all through: the moves
    // after it in the same direction change nothing but their sum.
    if (!rowMoves.empty() && rowMoves.back().first == first && rowMoves.back().last == last &&
        (rowMoves.back().by > 0) == (by > 0) && std::abs(rowMoves.back().by) > last - first) {
        rowMoves.back().by += by;
        damaged = true;
        return;
    }
    const auto from = damage.begin() + first;
    const auto end = damage.begin() + last + 1;
    if (by > 0)
        std::rotate(from, from + by, end);
    else
        std::rotate(from, end + by, end);
    const int newFirst = by > 0 ? last - by + 1 : first;
    for (int row = first; row <= last; ++row)
        damage[size_t(row)] |= changedBit;
    std::fill(damage.begin() + newFirst, damage.begin() + newFirst + std::abs(by), changedAndStale);
    damaged = true;
    if (!rowMoves.empty() && rowMoves.back().first == first && rowMoves.back().last == last &&
        (rowMoves.back().by > 0) == (by > 0))
        rowMoves.back().by += by;
    else if (rowMoves.size() < maxRowMoves)
        rowMoves.push_back({first, last, by});
    else
        markAllDirty();
}

void Terminal::markAllDirty() {
    std::fill(damage.begin(), damage.end(), changedAndStale);
    rowMoves.clear();
    movesLost = true;
    damaged = true;
    spend(size_t(width) * size_t(height));
}

void Terminal::clearDamage() {
    std::fill(damage.begin(), damage.end(), 0);
    rowMoves.clear();
    movesLost = false;
    damaged = false;
}

int Terminal::historySize() const {
    return mode.alternateScreen ? 0 : history.size();
}

Line Terminal::historyLine(int index) const {
    return history.at(index).expand(width);
}

int Terminal::findPrompt(int from, int direction) const {
    const int stored = historySize();
    for (int at = from + direction; at >= 0 && at < stored + height; at += direction)
        if (at < stored ? history.at(at).prompt() : line(at - stored).prompt)
            return at;
    return -1;
}

std::string Terminal::rowText(int row) const {
    const Line& l = line(row);
    std::string out;
    size_t keep = 0;
    for (int x = 0; x < l.width(); ++x) {
        const Cell& c = l[x];
        if (c.attrs & WideTail)
            continue;
        Utf8Decoder::append(out, c.ch);
        if (!l.marks().empty())
            for (const char32_t mark : l.marksAt(x))
                Utf8Decoder::append(out, mark);
        if (c.ch != U' ')
            keep = out.size();
    }
    out.resize(keep);
    return out;
}

std::string Terminal::screenText() const {
    std::string out;
    for (int row = 0; row < height; ++row) {
        out += rowText(row);
        out += '\n';
    }
    return out;
}

// Printing.

void Terminal::print(const char32_t* text, int length) {
    for (int i = 0; i < length;) {
        // Characters one cell wide that fit on the cursor's line are written
        // in one go when nothing else is pending.
        if (!wrapPending && !graphics[shift] && !mode.insert) {
            int n = 0;
            const int room = width - cx;
            while (n < room && i + n < length && CharWidth::of(text[i + n]) == 1)
                ++n;
            if (n > 0) {
                current().putRun(cx, text + i, n, pen);
                written(text[i + n - 1], n);
                i += n;
                continue;
            }
            // Wide characters that fit, one after the other.
            Line& row = current();
            bool wrote = false;
            while (i < length && cx + 2 <= width && !wrapPending && CharWidth::of(text[i]) == 2) {
                row.put(cx, text[i], pen, 2);
                written(text[i++], 2);
                wrote = true;
            }
            if (wrote)
                continue;
        }
        printChar(text[i++]);
    }
}

void Terminal::printAscii(const char* text, int length) {
    for (int i = 0; i < length;) {
        if (wrapPending || graphics[shift] || mode.insert) {
            printChar(char32_t(uint8_t(text[i++])));
            continue;
        }
        const int n = std::min(width - cx, length - i);
        current().putRun(cx, text + i, n, pen);
        written(uint8_t(text[i + n - 1]), n);
        i += n;
    }
}

void Terminal::printChar(char32_t ch) {
    if (graphics[shift] && ch >= 0x5f && ch <= 0x7e)
        ch = decGraphics[ch - 0x5f];
    const int cells = ch < 0x7f ? 1 : CharWidth::of(ch);
    if (cells == 0) {
        joinMark(ch);
        return;
    }
    if (wrapPending && mode.autoWrap) {
        current().wrapped = true;
        current().padded = false;
        index();
        cx = 0;
    }
    wrapPending = false;
    if (cells == 2 && cx == width - 1) {
        // No room for both halves: the character goes to the next line, or,
        // without wrapping, is not shown.
        if (!mode.autoWrap || width < 2)
            return;
        current().erase(cx, width, pen);
        current().wrapped = true;
        current().padded = true;
        markDirty(cy);
        index();
        cx = 0;
    }
    Line& row = current();
    if (mode.insert)
        row.insertCells(cx, cells, pen);
    row.put(cx, ch, pen, cells);
    written(ch, cells);
}

// After `cells` cells were written at the cursor, the last of them holding
// `last`: the cursor moves past them, or stays on the last column with a
// wrap pending.
void Terminal::written(char32_t last, int cells) {
    damage[size_t(cy)] = changedAndStale;
    damaged = true;
    spend(size_t(cells));
    lastPrinted = last;
    lastX = cx + cells - 1;
    lastY = cy;
    if (cx + cells >= width) {
        cx = width - 1;
        wrapPending = mode.autoWrap;
    } else {
        cx += cells;
    }
}

// A combining mark or other zero-width character joins the cell before the
// cursor (the cursor's own cell while a wrap is pending, or when a character
// was just printed there in the last column without autowrap).
void Terminal::joinMark(char32_t ch) {
    const bool stayed = !mode.autoWrap && cx == width - 1 && cx == lastX && cy == lastY;
    int column = wrapPending || stayed ? cx : cx - 1;
    if (column < 0)
        return;
    Line& row = current();
    if ((row[column].attrs & WideTail) && column > 0)
        --column;
    row.addMark(column, ch);
    damage[size_t(cy)] = changedAndStale;
    damaged = true;
    spend(1);
}

// More than a screen of repeats shows no more than a screen does; the
// repeats go through print() in runs, as text does.
void Terminal::repeatLast(int n) {
    if (lastPrinted == 0)
        return;
    char32_t run[256];
    std::fill(std::begin(run), std::end(run), lastPrinted);
    for (int left = std::min(n, width * height); left > 0; left -= 256)
        print(run, std::min(left, 256));
}

// Moving.

void Terminal::moveTo(int x, int y) {
    cx = std::clamp(x, 0, width - 1);
    cy = std::clamp(y, 0, height - 1);
    wrapPending = false;
}

void Terminal::moveToOrigin(int column, int row) {
    if (mode.origin)
        moveTo(column, std::clamp(row + top, top, bottom));
    else
        moveTo(column, row);
}

void Terminal::moveUp(int n) {
    const int limit = cy >= top ? top : 0;
    moveTo(cx, std::max(limit, cy - n));
}

void Terminal::moveDown(int n) {
    const int limit = cy <= bottom ? bottom : height - 1;
    moveTo(cx, std::min(limit, cy + n));
}

void Terminal::carriageReturn() {
    if (settings.trace)
        trace("<CR><CR> ( \\x0d\\x0d )");
    if (settings.crCrClearsLine && cx == 0) {
        current().erase(0, width, pen);
        markDirty(cy);
    }
    cx = 0;
    wrapPending = false;
}

void Terminal::backspace() {
    if (wrapPending)
        wrapPending = false;
    if (cx > 0)
        --cx;
}

// A pending wrap stays (it is only ever pending at the last column, where a
// tab does not move), as in xterm: the next character goes to the next line.
void Terminal::tab(int count) {
    while (count-- > 0 && cx < width - 1) {
        do
            ++cx;
        while (cx < width - 1 && !tabStops[size_t(cx)]);
    }
}

void Terminal::backTab(int count) {
    wrapPending = false;
    while (count-- > 0 && cx > 0) {
        do
            --cx;
        while (cx > 0 && !tabStops[size_t(cx)]);
    }
}

void Terminal::lineFeed() {
    index();
    if (mode.newLine)
        cx = 0;
}

void Terminal::index() {
    wrapPending = false;
    if (cy == bottom)
        scrollUp(1);
    else if (cy < height - 1)
        ++cy;
}

void Terminal::reverseIndex() {
    wrapPending = false;
    if (cy == top)
        scrollDown(1);
    else if (cy > 0)
        --cy;
}

// Scrolling within the region. A line leaving the top of the main screen,
// with the region starting there, goes to the scrollback.
void Terminal::scrollUp(int n) {
    scrollRows(top, n, top == 0 && !mode.alternateScreen);
}

void Terminal::scrollRows(int first, int n, bool keep) {
    n = std::min(n, bottom - first + 1);
    if (n <= 0)
        return;
    if (keep)
        for (int i = 0; i < n; ++i)
            history.push((*lines)[first + i], height, settings.maxLogLines);
    lines->rotateUp(first, bottom, n);
    for (int row = bottom - n + 1; row <= bottom; ++row)
        (*lines)[row].clear(pen);
    ++scrollCount;
    noteMove(first, bottom, n);
    // The rows cleared, and one cell for each row moved.
    spend(size_t(n) * size_t(width) + size_t(bottom - first + 1));
}

void Terminal::scrollDown(int n) {
    scrollRowsDown(top, n);
}

void Terminal::scrollRowsDown(int first, int n) {
    n = std::min(n, bottom - first + 1);
    if (n <= 0)
        return;
    lines->rotateDown(first, bottom, n);
    for (int row = first; row < first + n; ++row)
        (*lines)[row].clear(pen);
    ++scrollCount;
    noteMove(first, bottom, -n);
    spend(size_t(n) * size_t(width) + size_t(bottom - first + 1));
}

void Terminal::insertLines(int n) {
    if (!cursorInRegion())
        return;
    scrollRowsDown(cy, n);
    cx = 0;
    wrapPending = false;
}

// Lines deleted inside the screen never go to the scrollback.
void Terminal::deleteLines(int n) {
    if (!cursorInRegion())
        return;
    scrollRows(cy, n, false);
    cx = 0;
    wrapPending = false;
}

// Erasing: erased cells keep the pen's background (what programs expect of
// a terminal that says bce).

void Terminal::eraseLines(int from, int to) {
    for (int row = std::max(0, from); row <= std::min(to, height - 1); ++row) {
        (*lines)[row].clear(pen);
        markDirty(row);
    }
}

// Every erase but that of the scrollback ends a pending wrap, as in xterm:
// the next character goes to the cursor's cell, not to the next line.
void Terminal::eraseInDisplay(int how) {
    if (how >= 0 && how <= 2)
        wrapPending = false;
    switch (how) {
    case 0: // from the cursor to the end
        current().erase(cx, width, pen);
        current().wrapped = false;
        markDirty(cy);
        eraseLines(cy + 1, height - 1);
        break;
    case 1: // from the start to the cursor, both included
        current().erase(0, cx + 1, pen);
        markDirty(cy);
        eraseLines(0, cy - 1);
        break;
    case 2:
        eraseLines(0, height - 1);
        break;
    case 3: // the scrollback
        history.clear();
        markAllDirty();
        break;
    default:
        break;
    }
}

void Terminal::eraseInLine(int how) {
    if (how >= 0 && how <= 2)
        wrapPending = false;
    switch (how) {
    case 0:
        current().erase(cx, width, pen);
        current().wrapped = false;
        break;
    case 1:
        current().erase(0, cx + 1, pen);
        break;
    case 2:
        current().erase(0, width, pen);
        current().wrapped = false;
        break;
    default:
        return;
    }
    markDirty(cy);
}

// A bottom past the screen means its last row (as xterm reads it); a region
// of less than two rows is refused.
void Terminal::setScrollRegion(int first, int last) {
    last = std::min(last, height - 1);
    if (first >= last)
        return;
    top = first;
    bottom = last;
    moveToOrigin(0, 0);
}

// Cursor state and the two screens.

void Terminal::saveCursor() {
    SavedCursor& saved = mode.alternateScreen ? savedAlt : savedMain;
    saved = {cx, cy, wrapPending, pen, mode.origin, {graphics[0], graphics[1]}, shift};
}

void Terminal::restoreCursor() {
    const SavedCursor& saved = mode.alternateScreen ? savedAlt : savedMain;
    pen = saved.pen;
    // The link open now stays open; the underline colour comes back.
    underlineColor = deco.at(saved.pen.decoration).underline;
    updateDecoration();
    mode.origin = saved.origin;
    graphics[0] = saved.graphics[0];
    graphics[1] = saved.graphics[1];
    shift = saved.shift;
    // In origin mode the cursor goes no lower than the bottom margin set
    // since the save (as xterm has it; it may stay above the top one).
    moveTo(saved.x, mode.origin ? std::min(saved.y, bottom) : saved.y);
    wrapPending = saved.pendingWrap && cx == width - 1;
}

void Terminal::switchScreen(bool alternate, bool clear) {
    if (alternate == mode.alternateScreen) {
        if (clear && alternate)
            eraseLines(0, height - 1);
        return;
    }
    mode.alternateScreen = alternate;
    mode.keyboardFlags = keyboardStack().flags();
    lines = alternate ? &altLines : &mainLines;
    if (clear && alternate)
        eraseLines(0, height - 1);
    markAllDirty();
}

void Terminal::alignmentTest() {
    top = 0;
    bottom = height - 1;
    mode.origin = false;
    for (Line& row : lines->unrolled())
        row.fill({U'E', Color(), Color(), 0, 0});
    moveTo(0, 0);
    markAllDirty();
}

void Terminal::softReset() {
    mode.insert = false;
    mode.origin = false;
    mode.autoWrap = true;
    mode.cursorVisible = true;
    mode.cursorKeysApplication = false;
    mode.keypadApplication = false;
    top = 0;
    bottom = height - 1;
    pen = Pen();
    underlineColor = Color();
    updateDecoration();
    graphics[0] = graphics[1] = false;
    shift = 0;
    savedMain = savedAlt = SavedCursor();
    wrapPending = false;
}

void Terminal::fullReset() {
    switchScreen(false, false);
    mode = TerminalModes();
    link = 0;
    mainKeys.reset();
    altKeys.reset();
    softReset();
    colors.resetEntries();
    for (const int which : {10, 11, 12})
        colors.resetDynamic(which);
    titles.clear();
    for (size_t x = 0; x < tabStops.size(); ++x)
        tabStops[x] = x % size_t(settings.tabSize) == 0;
    for (Line& row : mainLines.unrolled())
        row = Line(width);
    for (Line& row : altLines.unrolled())
        row = Line(width);
    moveTo(0, 0);
    lastPrinted = 0;
    markAllDirty();
}

// Resizing.

namespace {

bool isBlank(const Line& line) {
    return !line.wrapped && line.textWidth() == 0;
}

} // namespace

// The main screen and the scrollback are wrapped again at the new width, as
// one text, with the cursor on the character it was on. The screen then
// shows the same text from its top row when it fits, else its end; with as
// many blank rows below as there were (fewer when the screen got shorter),
// lines from the scrollback fill the rows a wider or taller screen frees.
void Terminal::reflowMain(int columns, int newRows, std::vector<Spot>& spots) {
    std::vector<Line>& rows = mainLines.unrolled();
    const int oldRows = int(rows.size());
    const bool alternate = mode.alternateScreen;
    const int cursorY = std::clamp(alternate ? savedMain.y : cy, 0, oldRows - 1);
    const int cursorX = alternate ? savedMain.x : cx;
    const bool cursorPending = alternate ? savedMain.pendingWrap : wrapPending;

    int used = oldRows;
    while (used - 1 > cursorY && isBlank(rows[size_t(used - 1)]))
        --used;
    const int blankBelow = oldRows - used;
    const int keptBlank = blankBelow - std::min(blankBelow, std::max(0, oldRows - newRows));

    Reflow reflow(columns);
    std::vector<int> followed(spots.size(), -1);
    const auto followSpots = [&](int row) {
        for (size_t i = 0; i < spots.size(); ++i)
            if (spots[i].row == row)
                followed[i] = reflow.follow(std::max(0, spots[i].column));
    };
    const int oldHistory = history.size();
    std::deque<StoredLine> stored = history.takeAll();
    for (int i = 0; i < oldHistory; ++i) {
        followSpots(i - oldHistory);
        reflow.add(std::move(stored[size_t(i)]));
    }
    int cursor = 0;
    int screenTop = 0;
    for (int row = 0; row < used; ++row) {
        followSpots(row);
        if (row == 0)
            screenTop = reflow.follow(0);
        if (row == cursorY)
            cursor = reflow.follow(cursorX, cursorPending);
        reflow.add(std::move(rows[size_t(row)]));
    }
    std::vector<Reflow::Row> out = reflow.take();
    const Reflow::Position& at = reflow.position(cursor);
    const int total = int(out.size());
    const int filled = std::max(0, total - (newRows - keptBlank));
    const int fitting = std::max(reflow.position(screenTop).row, total - newRows);
    const int first = std::min({filled, fitting, at.row});

    std::deque<StoredLine> older;
    for (int i = 0; i < first; ++i) {
        if (Line* line = std::get_if<Line>(&out[size_t(i)]))
            older.emplace_back(*line);
        else
            older.push_back(std::move(std::get<StoredLine>(out[size_t(i)])));
    }
    history.assign(std::move(older), newRows, settings.maxLogLines);
    rows.clear();
    for (int i = first; i < std::min(total, first + newRows); ++i) {
        if (Line* line = std::get_if<Line>(&out[size_t(i)]))
            rows.push_back(std::move(*line));
        else
            rows.push_back(std::get<StoredLine>(out[size_t(i)]).expand(columns));
    }
    rows.resize(size_t(newRows), Line(columns));

    for (size_t i = 0; i < spots.size(); ++i) {
        if (followed[i] >= 0) {
            const Reflow::Position& moved = reflow.position(followed[i]);
            spots[i] = {moved.row - first, moved.column};
        } else if (spots[i].row >= used) {
            spots[i].row += total - used - first; // blank rows below the text
        } else {
            spots[i].row = -history.size() - 1; // above the scrollback
        }
    }

    if (alternate) {
        savedMain.x = at.column;
        savedMain.y = at.row - first;
        savedMain.pendingWrap = at.pendingWrap;
    } else {
        cx = at.column;
        cy = at.row - first;
        wrapPending = at.pendingWrap;
    }
}

// The alternate screen is cut or padded: its program draws it again.
void Terminal::resizeAlternate(int columns, int newRows) {
    std::vector<Line>& rows = altLines.unrolled();
    for (Line& row : rows)
        row.resize(columns);
    const int oldRows = int(rows.size());
    if (mode.alternateScreen && newRows < oldRows && cy >= newRows) {
        const int up = cy - newRows + 1;
        rows.erase(rows.begin(), rows.begin() + up);
        cy -= up;
    }
    rows.resize(size_t(newRows), Line(columns));
    if (mode.alternateScreen) {
        // A pending wrap stands for the column after the last one: on a
        // wider screen the cursor goes there, so the next character does
        // not overwrite.
        if (wrapPending && cx < columns - 1) {
            ++cx;
            wrapPending = false;
        }
        cx = std::clamp(cx, 0, columns - 1);
        cy = std::clamp(cy, 0, newRows - 1);
    }
}

void Terminal::resize(int columns, int newRows) {
    std::vector<Spot> none;
    resize(columns, newRows, none);
}

void Terminal::resize(int columns, int newRows, std::vector<Spot>& spots) {
    columns = std::max(1, columns);
    newRows = std::max(1, newRows);
    if (mainLines.size() == newRows && columns == width) {
        markAllDirty();
        return;
    }
    if (mainLines.size() == 0) {
        mainLines.unrolled().assign(size_t(newRows), Line(columns));
        altLines.unrolled().assign(size_t(newRows), Line(columns));
        tabStops.assign(size_t(columns), false);
        for (size_t x = 0; x < tabStops.size(); ++x)
            tabStops[x] = x % size_t(settings.tabSize) == 0;
    } else {
        if (columns != width) {
            tabStops.resize(size_t(columns));
            for (size_t x = size_t(std::min(width, columns)); x < tabStops.size(); ++x)
                tabStops[x] = x % size_t(settings.tabSize) == 0;
        }
        // The spots are the main screen's; on the alternate one they stay.
        std::vector<Spot> none;
        reflowMain(columns, newRows, mode.alternateScreen ? none : spots);
        resizeAlternate(columns, newRows);
    }
    width = columns;
    height = newRows;
    lines = mode.alternateScreen ? &altLines : &mainLines;
    top = 0;
    bottom = height - 1;
    for (SavedCursor* saved : {&savedMain, &savedAlt}) {
        saved->x = std::clamp(saved->x, 0, width - 1);
        saved->y = std::clamp(saved->y, 0, height - 1);
    }
    damage.assign(size_t(height), changedAndStale);
    rowMoves.clear();
    movesLost = true;
    damaged = true;
}
