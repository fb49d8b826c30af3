// What C0 controls, ESC sequences and CSI sequences mean: one case per
// control function, each named where it is handled.
#include "screen/model/Terminal.h"

#include "screen/model/TerminalHost.h"

#include <algorithm>
#include <charconv>

namespace {

std::string hex(unsigned value) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value, 16).ptr;
    return std::string(digits, end);
}

std::string number(int value) {
    return std::to_string(value);
}

} // namespace

void Terminal::reply(const std::string& bytes) {
    if (host)
        host->answer(bytes);
}

void Terminal::trace(const std::string& line) {
    if (host && settings.trace)
        host->diagnostic(line);
}

std::string Terminal::describe(const VtSequence& s) {
    std::string text;
    if (s.marker)
        text += s.marker;
    for (int i = 0; i < s.count; ++i) {
        if (i > 0)
            text += s.subParam[i] ? ':' : ';';
        if (s.values[i] >= 0)
            text += number(s.values[i]);
    }
    text += s.intermediate();
    return text;
}

void Terminal::unsupportedCsi(const VtSequence& s) {
    const std::string text = describe(s);
    trace("Unsupported control sequence: ESC [ " + (text.empty() ? "" : text + " ") + s.final);
}

void Terminal::execute(char32_t control) {
    switch (control) {
    case 0x00: // NUL
    case 0x05: // ENQ: never answered, no answer-back string exists
        break;
    case 0x07: // BEL
        if (host)
            host->bell();
        break;
    case 0x08: // BS — backspace
        backspace();
        break;
    case 0x09: // HT — character tabulation
        tab(1);
        break;
    case 0x0a: // LF — line feed
    case 0x0b: // VT — line tabulation, as LF
    case 0x0c: // FF — form feed, as LF
        lineFeed();
        break;
    case 0x0d: // CR — carriage return
        carriageReturn();
        break;
    case 0x0e: // SO — shift out: G1
        shift = 1;
        break;
    case 0x0f: // SI — shift in: G0
        shift = 0;
        break;
    default:
        trace("Unsupported special char: # 0x" + hex(unsigned(control)));
        break;
    }
}

void Terminal::designate(char intermediate, char final) {
    const int set = intermediate == '(' ? 0 : intermediate == ')' ? 1 : -1;
    if (set >= 0)
        graphics[set] = final == '0';
}

void Terminal::escape(const VtSequence& s) {
    if (s.intermediateCount == 1) {
        const char i = s.intermediates[0];
        if (i == '(' || i == ')' || i == '*' || i == '+') {
            designate(i, s.final); // SCS — designate G0 … G3
            return;
        }
        if (i == '#' && s.final == '8') { // DECALN — screen alignment test
            alignmentTest();
            return;
        }
        if (i == '%' || i == ' ') // DOCS (UTF-8 is always on), S7C1T/S8C1T
            return;
    }
    if (s.intermediateCount == 0) {
        switch (s.final) {
        case '7': // DECSC — save cursor
            saveCursor();
            return;
        case '8': // DECRC — restore cursor
            restoreCursor();
            return;
        case 'D': // IND — index
            index();
            return;
        case 'E': // NEL — next line
            index();
            cx = 0;
            return;
        case 'H': // HTS — character tabulation set
            tabStops[size_t(cx)] = true;
            return;
        case 'M': // RI — reverse index
            reverseIndex();
            return;
        case 'c': // RIS — reset to initial state
            fullReset();
            return;
        case '=': // DECKPAM — keypad application mode
            mode.keypadApplication = true;
            return;
        case '>': // DECKPNM — keypad numeric mode
            mode.keypadApplication = false;
            return;
        case '\\': // ST — the end of a string, already handled
            return;
        default:
            break;
        }
    }
    trace("Unsupported control sequence: ESC " + std::string(s.intermediate()) + s.final);
}

void Terminal::csi(const VtSequence& s) {
    if (s.marker == 0 && s.intermediateCount == 0)
        csiPlain(s);
    else
        csiPrivate(s);
}

void Terminal::csiPlain(const VtSequence& s) {
    const int n = s.count1(0);
    switch (s.final) {
    case '@': // ICH — insert characters
        current().insertCells(cx, n, pen);
        wrapPending = false;
        markDirty(cy);
        break;
    case 'A': // CUU — cursor up
        moveUp(n);
        break;
    case 'B': // CUD — cursor down
    case 'e': // VPR — line position forward
        moveDown(n);
        break;
    case 'C': // CUF — cursor right
    case 'a': // HPR — character position forward
        moveTo(cx + n, cy);
        break;
    case 'D': // CUB — cursor left
        moveTo(cx - n, cy);
        break;
    case 'E': // CNL — cursor next line
        moveDown(n);
        cx = 0;
        break;
    case 'F': // CPL — cursor preceding line
        moveUp(n);
        cx = 0;
        break;
    case 'G': // CHA — cursor character absolute
    case '`': // HPA — character position absolute
        moveTo(n - 1, cy);
        break;
    case 'H': // CUP — cursor position
    case 'f': // HVP — character and line position
        moveToOrigin(s.count1(1) - 1, n - 1);
        break;
    case 'I': // CHT — cursor forward tabulation
        tab(n);
        break;
    case 'J': // ED — erase in display
        if (s.param(0) > 3)
            unsupportedCsi(s);
        eraseInDisplay(s.param(0));
        break;
    case 'K': // EL — erase in line
        if (s.param(0) > 2)
            unsupportedCsi(s);
        eraseInLine(s.param(0));
        break;
    case 'L': // IL — insert lines
        insertLines(n);
        break;
    case 'M': // DL — delete lines
        deleteLines(n);
        break;
    case 'P': // DCH — delete characters
        current().deleteCells(cx, n, pen);
        wrapPending = false;
        markDirty(cy);
        break;
    case 'S': // SU — scroll up: from the top of the screen, into the scrollback
        scrollUp(n);
        break;
    case 'T': // SD — scroll down (with five parameters: mouse tracking, not supported)
        if (s.count <= 1)
            scrollDown(n);
        break;
    case 'X': // ECH — erase characters
        current().erase(cx, cx + n, pen);
        wrapPending = false;
        markDirty(cy);
        break;
    case 'Z': // CBT — cursor backward tabulation
        backTab(n);
        break;
    case 'b': // REP — repeat the preceding graphic character
        repeatLast(n);
        break;
    case 'c': // DA1 — primary device attributes: a VT220 with ANSI colour
        if (s.param(0) == 0)
            reply("\x1b[?62;22c");
        break;
    case 'd': // VPA — line position absolute
        moveToOrigin(cx, n - 1);
        break;
    case 'g': // TBC — tabulation clear
        if (s.param(0) == 0)
            tabStops[size_t(cx)] = false;
        else if (s.param(0) == 3)
            std::fill(tabStops.begin(), tabStops.end(), false);
        break;
    case 'h': // SM — set mode
        setMode(s, true);
        break;
    case 'l': // RM — reset mode
        setMode(s, false);
        break;
    case 'm': // SGR — select graphic rendition
        selectGraphicRendition(s);
        break;
    case 'n': // DSR — device status report
        deviceStatus(s);
        break;
    case 'r': // DECSTBM — set top and bottom margins
        setScrollRegion(s.count1(0) - 1,
                        s.param(1, height) == 0 ? height - 1 : s.param(1, height) - 1);
        break;
    case 's': // SCOSC — save cursor
        saveCursor();
        break;
    case 'u': // SCORC — restore cursor
        restoreCursor();
        break;
    case 't': // window manipulation
        windowOp(s);
        break;
    case 'x': // DECREQTPARM — request terminal parameters: no parity, 8 bits, 38400 baud
        if (s.param(0) <= 1)
            reply("\x1b[" + number(s.param(0) + 2) + ";1;1;128;128;1;0x");
        break;
    default:
        unsupportedCsi(s);
        break;
    }
}

void Terminal::csiPrivate(const VtSequence& s) {
    const std::string_view inter = s.intermediate();
    if (keyboardProtocol(s))
        return;
    if (s.marker == '?' && inter.empty()) {
        switch (s.final) {
        case 'h': // DECSET
        case 'l': // DECRST
            for (int i = 0; i < std::max(1, s.count); ++i)
                setPrivateMode(s.param(i), s.final == 'h');
            return;
        case 'n': // DSR, DEC form
            deviceStatus(s);
            return;
        default:
            break;
        }
    }
    if (s.marker == '?' && inter == "$" && s.final == 'p') { // DECRQM — DEC private mode
        reply("\x1b[?" + number(s.param(0)) + ";" + number(privateModeState(s.param(0))) + "$y");
        return;
    }
    if (s.marker == 0 && inter == "$" && s.final == 'p') { // DECRQM — ANSI mode
        const int m = s.param(0);
        const int state = m == 4 ? (mode.insert ? 1 : 2) : m == 20 ? (mode.newLine ? 1 : 2) : 0;
        reply("\x1b[" + number(m) + ";" + number(state) + "$y");
        return;
    }
    if (s.marker == '>' && inter.empty()) {
        switch (s.final) {
        case 'c': // DA2 — secondary device attributes: type, version, no options
            if (s.param(0) == 0)
                reply("\x1b[>1;10402;0c");
            return;
        case 'q': // XTVERSION — the terminal's name and version
            if (s.param(0) == 0)
                reply("\x1bP>|" + settings.version + "\x1b\\");
            return;
        case 't': // title mode settings
            return;
        default:
            break;
        }
    }
    if (s.marker == '=' && s.final == 'c')
        return;                                            // DA3: not answered
    if (s.marker == 0 && inter == " " && s.final == 'q') { // DECSCUSR — set cursor style
        setCursorStyle(s.param(0));
        return;
    }
    if (s.marker == 0 && inter == "!" && s.final == 'p') { // DECSTR — soft terminal reset
        softReset();
        return;
    }
    if (s.marker == 0 && inter == "\"" && s.final == 'p')
        return; // DECSCL — conformance level: always the same
    unsupportedCsi(s);
}

void Terminal::setMode(const VtSequence& s, bool on) {
    for (int i = 0; i < std::max(1, s.count); ++i) {
        switch (s.param(i)) {
        case 4: // IRM — insertion replacement mode
            mode.insert = on;
            break;
        case 20: // LNM — line feed / new line mode
            mode.newLine = on;
            break;
        default:
            trace("Unsupported control sequence: ESC [ " + number(s.param(i)) + " " +
                  (on ? "h" : "l"));
            break;
        }
    }
}

// One row per DEC private mode: what setting or resetting it does, and its
// state as DECRQM reports it.
struct Terminal::PrivateMode {
    int number;
    void (*set)(Terminal& t, bool on);
    bool (*isSet)(const Terminal& t);
};

const Terminal::PrivateMode* Terminal::privateMode(int number) {
    using Mouse = TerminalModes::Mouse;
    static const PrivateMode modes[] = {
        {1, // DECCKM — cursor keys
         [](Terminal& t, bool on) { t.mode.cursorKeysApplication = on; },
         [](const Terminal& t) { return t.mode.cursorKeysApplication; }},
        {6, // DECOM — origin mode
         [](Terminal& t, bool on) {
             t.mode.origin = on;
             t.moveToOrigin(0, 0);
         },
         [](const Terminal& t) { return t.mode.origin; }},
        {7, // DECAWM — autowrap
         [](Terminal& t, bool on) {
             t.mode.autoWrap = on;
             if (!on)
                 t.wrapPending = false;
         },
         [](const Terminal& t) { return t.mode.autoWrap; }},
        {12, // the cursor blinks
         [](Terminal& t, bool on) {
             t.mode.cursorBlink = on;
             t.markDirty(t.cy);
         },
         [](const Terminal& t) { return t.mode.cursorBlink; }},
        {25, // DECTCEM — text cursor enable
         [](Terminal& t, bool on) {
             t.mode.cursorVisible = on;
             t.markDirty(t.cy);
         },
         [](const Terminal& t) { return t.mode.cursorVisible; }},
        {47, // the alternate screen
         [](Terminal& t, bool on) { t.switchScreen(on, false); },
         [](const Terminal& t) { return t.mode.alternateScreen; }},
        {1047, // the alternate screen, cleared when left
         [](Terminal& t, bool on) {
             if (!on && t.mode.alternateScreen)
                 t.eraseLines(0, t.height - 1);
             t.switchScreen(on, false);
         },
         [](const Terminal& t) { return t.mode.alternateScreen; }},
        {1048, // save / restore the cursor; DECRQM knows no state of it
         [](Terminal& t, bool on) {
             if (on)
                 t.saveCursor();
             else
                 t.restoreCursor();
         },
         nullptr},
        {1049, // 1047 and 1048 together: the cursor saved, the alternate screen cleared
         [](Terminal& t, bool on) {
             if (on) {
                 t.saveCursor();
                 t.switchScreen(true, true);
             } else {
                 t.switchScreen(false, false);
                 t.restoreCursor();
             }
         },
         [](const Terminal& t) { return t.mode.alternateScreen; }},
        {1000, // mouse: clicks
         [](Terminal& t, bool on) { t.mode.mouse = on ? Mouse::Clicks : Mouse::Off; },
         [](const Terminal& t) { return t.mode.mouse == Mouse::Clicks; }},
        {1002, // mouse: clicks and drags
         [](Terminal& t, bool on) { t.mode.mouse = on ? Mouse::Drags : Mouse::Off; },
         [](const Terminal& t) { return t.mode.mouse == Mouse::Drags; }},
        {1003, // mouse: all motion
         [](Terminal& t, bool on) { t.mode.mouse = on ? Mouse::Motion : Mouse::Off; },
         [](const Terminal& t) { return t.mode.mouse == Mouse::Motion; }},
        {1004, // focus in and out reports
         [](Terminal& t, bool on) { t.mode.focusEvents = on; },
         [](const Terminal& t) { return t.mode.focusEvents; }},
        {1006, // mouse reports in the SGR form
         [](Terminal& t, bool on) { t.mode.mouseSgr = on; },
         [](const Terminal& t) { return t.mode.mouseSgr; }},
        {2004, // bracketed paste
         [](Terminal& t, bool on) { t.mode.bracketedPaste = on; },
         [](const Terminal& t) { return t.mode.bracketedPaste; }},
        {2026, // synchronized output
         [](Terminal& t, bool on) {
             t.mode.synchronizedOutput = on;
             if (!on)
                 t.markAllDirty();
         },
         [](const Terminal& t) { return t.mode.synchronizedOutput; }},
    };
    for (const PrivateMode& mode : modes)
        if (mode.number == number)
            return &mode;
    return nullptr;
}

void Terminal::setPrivateMode(int number, bool on) {
    if (const PrivateMode* known = privateMode(number))
        known->set(*this, on);
    else
        trace("Unsupported control sequence: ESC [ ?" + std::to_string(number) + " " +
              (on ? "h" : "l"));
}

// 1 set, 2 reset, 0 not recognised.
int Terminal::privateModeState(int number) const {
    const PrivateMode* known = privateMode(number);
    if (!known || !known->isSet)
        return 0;
    return known->isSet(*this) ? 1 : 2;
}

void Terminal::deviceStatus(const VtSequence& s) {
    const int row = mode.origin ? cy - top + 1 : cy + 1;
    switch (s.param(0)) {
    case 5: // operating status: good
        if (s.marker == 0)
            reply("\x1b[0n");
        break;
    case 6: // CPR — cursor position report
        reply(std::string("\x1b[") + (s.marker == '?' ? "?" : "") + number(row) + ";" +
              number(cx + 1) + "R");
        break;
    default:
        break;
    }
}

// Only the size in cells is reported; the title and the icon name never are,
// since output can set them (CSI 20 t and CSI 21 t would type them back).
void Terminal::windowOp(const VtSequence& s) {
    if (s.param(0) == 18)
        reply("\x1b[8;" + number(height) + ";" + number(width) + "t");
    else if (s.param(0) == 22 || s.param(0) == 23)
        titleStack(s);
}

// CSI 22 ; 0|1|2 t saves the title, CSI 23 ; 0|1|2 t brings it back. The
// window has one title for both names, so 1 (the icon name alone) is not
// kept apart. The stack is bounded as xterm's is: past it the oldest go.
void Terminal::titleStack(const VtSequence& s) {
    constexpr size_t maxTitles = 10;
    if (s.param(1) > 2)
        return;
    if (s.param(0) == 22) {
        if (titles.size() == maxTitles)
            titles.erase(titles.begin());
        titles.push_back(windowTitle);
        return;
    }
    if (titles.empty())
        return;
    const std::string title = std::move(titles.back());
    titles.pop_back();
    if (title == windowTitle)
        return;
    windowTitle = title;
    if (host)
        host->titleChanged(windowTitle);
}

// 0 (or none) the configured cursor; 1 2 block, 3 4 underline, 5 6 bar,
// blinking when odd.
void Terminal::setCursorStyle(int style) {
    using Shape = TerminalModes::CursorShape;
    static constexpr Shape shapes[] = {Shape::Default,   Shape::Block,     Shape::Block,
                                       Shape::Underline, Shape::Underline, Shape::Bar,
                                       Shape::Bar};
    if (style > 6)
        return;
    mode.cursorShape = shapes[style];
    mode.cursorBlink = style % 2 == 1;
    markDirty(cy);
}

// The configured cursor character looks like an underline.
std::string Terminal::cursorStyleReport() const {
    using Shape = TerminalModes::CursorShape;
    const int steady = mode.cursorShape == Shape::Block ? 2
                       : mode.cursorShape == Shape::Bar ? 6
                                                        : 4;
    return number(mode.cursorBlink ? steady - 1 : steady) + " q";
}
