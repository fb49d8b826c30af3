#pragma once

#include "screen/model/Decorations.h"
#include "screen/model/KeyboardFlagStack.h"
#include "screen/model/Line.h"
#include "screen/model/Palette.h"
#include "screen/model/ScreenRows.h"
#include "screen/model/Scrollback.h"
#include "screen/model/TerminalModes.h"
#include "screen/model/TerminalSettings.h"
#include "screen/parser/VtParser.h"
#include "screen/parser/VtSink.h"

#include <cstdint>
#include <string>
#include <vector>

class TerminalHost;

// The terminal model: the live screen as a grid of cells (and the alternate
// screen of full-screen programs), the scrollback, the cursor and the pen,
// the modes, and what changed since the last frame. The child's bytes go in
// through feed(); the view reads cells out. Nothing here draws or knows of
// widgets; it is owned and used by one thread (the GUI thread, see TerminalSession).
class Terminal : private VtSink {
public:
    struct Cursor {
        int x = 0;
        int y = 0;
        // The last column was printed: the next character wraps first.
        bool pendingWrap = false;
    };

    explicit Terminal(const TerminalSettings& settings, TerminalHost* host = nullptr);

    void feed(const char* bytes, size_t size);
    void feed(std::string_view bytes) { feed(bytes.data(), bytes.size()); }
    // Feeds until about `cells` cells of work are done (cells written,
    // erased or moved; a few screens more at most, from the control or the
    // run of text that crossed the bound) and returns how many bytes were
    // taken, so that no input can hold its reader for long: REP or an erase
    // of the whole screen costs a few bytes each.
    size_t feed(const char* bytes, size_t size, size_t cells);
    // The cells of work the last bounded feed did.
    size_t workDone() const { return work; }
    // The main screen and the scrollback are wrapped again at the new width
    // (lines joined where they wrapped, hard line ends kept, the cursor on
    // the character it was on); rows that no longer fit above the cursor go
    // to the scrollback, and come back when the screen grows again. The
    // alternate screen is cut or padded.
    void resize(int columns, int rows);
    // A place in the text, as the view counts rows (0 the screen's top row,
    // negative the scrollback's).
    struct Spot {
        int row = 0;
        int column = 0;
    };
    // The same, and the spots move with the text they are on (a spot the
    // scrollback's bound drops ends above its oldest row).
    void resize(int columns, int rows, std::vector<Spot>& spots);

    int columns() const { return width; }
    int rows() const { return height; }
    Cursor cursor() const { return {cx, cy, wrapPending}; }
    const Line& line(int row) const { return (*lines)[row]; }
    const Cell& cell(int column, int row) const { return line(row)[column]; }
    const TerminalModes& modes() const { return mode; }
    const Palette& palette() const { return colors; }
    const Decorations& decorations() const { return deco; }
    const Pen& currentPen() const { return pen; }
    const std::string& title() const { return windowTitle; }
    int scrollTop() const { return top; }
    int scrollBottom() const { return bottom; }

    // The scrollback, oldest line first (empty while the alternate screen is shown).
    int historySize() const;
    Line historyLine(int index) const;
    // The nearest line after (direction 1) or before (-1) `from` where a
    // prompt starts, counting the scrollback's lines first and the screen's
    // rows after them; -1 when there is none.
    int findPrompt(int from, int direction) const;
    // The same line as it is kept, without making cells of it.
    const StoredLine& storedHistoryLine(int index) const { return history.at(index); }
    // The number of the live screen's top row among all lines since the
    // start (the scrollback's oldest line is this less historySize()): a
    // place in the text keeps its number while new lines scroll in.
    uint64_t screenTopNumber() const { return history.droppedCount() + uint64_t(historySize()); }

    // A row of the live screen as UTF-8, trailing blanks cut.
    std::string rowText(int row) const;
    // The live screen, one line per row.
    std::string screenText() const;

    // Rows changed since clearDamage(); scrolled() counts scrolls of the screen.
    bool rowDamaged(int row) const { return (damage[size_t(row)] & changedBit) != 0; }
    // The scrolls since clearDamage(), in order, rows [first, last] moving up
    // by `by` (down when negative), with consecutive alike ones joined; empty
    // and lost when they could not be followed (a resize, too many). A view
    // that moves its pixels the same way repaints only the stale rows.
    struct RowMove {
        int first;
        int last;
        int by;
    };
    const std::vector<RowMove>& moves() const { return rowMoves; }
    bool rowMovesLost() const { return movesLost; }
    bool rowStale(int row) const { return (damage[size_t(row)] & staleBit) != 0; }
    bool anyDamage() const { return damaged; }
    void clearDamage();
    uint64_t scrolled() const { return scrollCount; }

private:
    struct SavedCursor {
        int x = 0;
        int y = 0;
        bool pendingWrap = false;
        Pen pen;
        bool origin = false;
        bool graphics[2] = {false, false};
        int shift = 0;
    };

    // VtSink
    void print(const char32_t* text, int length) override;
    void printAscii(const char* text, int length) override;
    void execute(char32_t control) override;
    void escape(const VtSequence& s) override;
    void csi(const VtSequence& s) override;
    void osc(std::string_view text, bool cut, bool bel) override;
    void dcs(const VtSequence& s, std::string_view data) override;

    // Verbs.
    void printChar(char32_t ch);
    void written(char32_t last, int cells);
    void joinMark(char32_t ch);
    void lineFeed();
    void index();
    void reverseIndex();
    void carriageReturn();
    void backspace();
    void tab(int count);
    void backTab(int count);
    void moveTo(int x, int y);
    void moveToOrigin(int column, int row); // counted from 0, origin mode applied
    void moveUp(int n);
    void moveDown(int n);
    void scrollUp(int n);
    void scrollDown(int n);
    void scrollRows(int first, int n, bool keep);
    void scrollRowsDown(int first, int n);
    void insertLines(int n);
    void deleteLines(int n);
    void eraseInDisplay(int how);
    void eraseInLine(int how);
    void eraseLines(int from, int to);
    void setScrollRegion(int first, int last);
    void saveCursor();
    void restoreCursor();
    void switchScreen(bool alternate, bool clear);
    void reflowMain(int columns, int rows, std::vector<Spot>& spots);
    void resizeAlternate(int columns, int rows);
    void fullReset();
    void softReset();
    void alignmentTest();
    void repeatLast(int n);

    // Control functions by family.
    void csiPlain(const VtSequence& s);
    void csiPrivate(const VtSequence& s);
    void setMode(const VtSequence& s, bool on);
    struct PrivateMode;
    static const PrivateMode* privateMode(int number);
    void setPrivateMode(int number, bool on);
    int privateModeState(int number) const;
    void selectGraphicRendition(const VtSequence& s);
    int extendedColor(const VtSequence& s, int i, Color& out);
    void deviceStatus(const VtSequence& s);
    bool keyboardProtocol(const VtSequence& s);
    KeyboardFlagStack& keyboardStack() { return mode.alternateScreen ? altKeys : mainKeys; }
    void windowOp(const VtSequence& s);
    void colorQuery(int which, unsigned index, bool bel);
    bool colorSpec(std::string_view text, uint32_t& rgb);
    void paletteEntries(std::string_view rest, bool bel);
    void dynamicColors(int first, std::string_view rest, bool bel);
    void resetColors(int command, std::string_view rest);
    void hyperlink(std::string_view rest);
    void promptMark(std::string_view rest);
    void notification(int command, std::string_view rest);
    void titleStack(const VtSequence& s);
    void capabilityQuery(std::string_view request);
    void setCursorStyle(int style);
    std::string cursorStyleReport() const;
    // The pen's decoration after its underline colour or link changed.
    void updateDecoration();
    void setTitle(std::string_view text, bool cut);
    void clipboard(std::string_view text);
    void requestStatusString(std::string_view request);
    std::string sgrReport() const;
    void designate(char intermediate, char final);
    void reply(const std::string& bytes);
    void trace(const std::string& line);
    void unsupportedCsi(const VtSequence& s);
    static std::string describe(const VtSequence& s);

    void markDirty(int row);
    void noteMove(int first, int last, int by);
    void markAllDirty();
    void spend(size_t cells);
    Line& current() { return (*lines)[cy]; }
    bool cursorInRegion() const { return cy >= top && cy <= bottom; }

    TerminalSettings settings;
    TerminalHost* host;
    VtParser parser{*this};
    Palette colors;
    int width = 1;
    int height = 1;
    ScreenRows mainLines;
    ScreenRows altLines;
    ScreenRows* lines = &mainLines;
    Scrollback history;
    int cx = 0;
    int cy = 0;
    bool wrapPending = false;
    Pen pen;
    int top = 0;
    int bottom = 0;
    std::vector<bool> tabStops;
    bool graphics[2] = {false, false}; // G0 and G1 hold DEC special graphics
    int shift = 0;                     // which of G0 and G1 is invoked (SI / SO)
    SavedCursor savedMain;
    SavedCursor savedAlt;
    TerminalModes mode;
    KeyboardFlagStack mainKeys;
    KeyboardFlagStack altKeys;
    std::string windowTitle;
    std::vector<std::string> titles; // CSI 22 t pushes, CSI 23 t pops
    Decorations deco;
    Color underlineColor; // SGR 58, part of the pen's decoration
    uint32_t link = 0;    // the open hyperlink, OSC 8
    char32_t lastPrinted = 0;
    // The cell it went to: a combining mark joins it there when the cursor
    // could not move on (the last column without autowrap).
    int lastX = -1;
    int lastY = -1;
    static constexpr uint8_t changedBit = 1;
    static constexpr uint8_t staleBit = 2;
    static constexpr uint8_t changedAndStale = changedBit | staleBit;
    std::vector<uint8_t> damage;
    std::vector<RowMove> rowMoves;
    static constexpr size_t maxRowMoves = 8;
    bool movesLost = true;
    bool damaged = true;
    size_t work = 0;
    size_t workBound = SIZE_MAX;
    uint64_t scrollCount = 0;
};
