#include "fuzz/ScreenDiffFuzzer.h"

#include "screen/model/Terminal.h"
#include "screen/parser/Utf8Decoder.h"

#include <vterm.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// The grammar's characters two cells wide.
bool isWide(uint32_t ch) {
    static constexpr char32_t wide[] = {U'中', U'文', U'あ', U'ア', U'한', U'가', U'Ａ', U'！'};
    return std::find(std::begin(wide), std::end(wide), char32_t(ch)) != std::end(wide);
}

// The reference: libvterm's screen layer, with the alternate screen, fed UTF-8.
class Reference {
public:
    Reference(int rows, int columns) : vt(vterm_new(rows, columns)) {
        vterm_set_utf8(vt, 1);
        screen = vterm_obtain_screen(vt);
        vterm_screen_enable_altscreen(screen, 1);
        callbacks.settermprop = &Reference::setTermProp;
        vterm_screen_set_callbacks(screen, &callbacks, this);
        vterm_screen_reset(screen, 1);
    }
    ~Reference() { vterm_free(vt); }
    Reference(const Reference&) = delete;
    Reference& operator=(const Reference&) = delete;

    void feed(const std::string& bytes) { vterm_input_write(vt, bytes.data(), bytes.size()); }
    VTermScreenCell cell(int row, int column) const {
        VTermScreenCell out{};
        vterm_screen_get_cell(screen, {row, column}, &out);
        return out;
    }
    VTermPos cursor() const {
        VTermPos pos{};
        vterm_state_get_cursorpos(vterm_obtain_state(vt), &pos);
        return pos;
    }

    bool cursorVisible = true;
    bool alternate = false;

private:
    static int setTermProp(VTermProp prop, VTermValue* value, void* user) {
        auto* self = static_cast<Reference*>(user);
        if (prop == VTERM_PROP_CURSORVISIBLE)
            self->cursorVisible = value->boolean;
        else if (prop == VTERM_PROP_ALTSCREEN)
            self->alternate = value->boolean;
        return 1;
    }

    VTerm* vt;
    VTermScreen* screen;
    VTermScreenCallbacks callbacks{};
};

// The input's bytes as tokens of the grammar; each token appends its bytes.
class Grammar {
public:
    Grammar(const uint8_t* data, size_t size, const Terminal& terminal)
        : data(data), size(size), terminal(terminal), rows(terminal.rows()) {}

    bool done() const { return at >= size; }
    bool visibilityComparable = true;
    bool printed = false;
    bool savedOrigin = false;
    int savedRow = 0;
    uint8_t next() { return at < size ? data[at++] : 0; }

    // Appends one token; returns false when the token ends a chunk.
    bool token(std::string& out) {
        const uint8_t op = next();
        const bool afterPrint = printed;
        printed = op % 12 <= 2;
        switch (op % 12) {
        case 0:
        case 1: { // printable ASCII
            const int n = 1 + next() % 16;
            for (int i = 0; i < n; ++i)
                out += char(0x20 + next() % 95);
            break;
        }
        case 2: { // other characters: wide, combining, and narrow ones of other scripts
            static constexpr char32_t chars[] = {
                U'é',  U'ß',  U'Ω',  U'Ж',  U'א',  U'─',   U'│',   U'·',   U'中',  U'文',  U'あ',
                U'ア', U'한', U'가', U'Ａ', U'！', 0x0301, 0x0308, 0x0323, 0x0332, 0x0300, 0x035c};
            const char32_t ch = chars[next() % std::size(chars)];
            const Terminal::Cursor cursor = terminal.cursor();
            const bool mark = ch < 0x0370;
            // A mark joins the character printed just before it. Where there
            // is none, libvterm shows it alone and we join it to the cell
            // before the cursor; while a wrap is pending libvterm wraps first,
            // xterm (and we) join it to the last column. Such a mark gets a
            // base first.
            if (mark && (!afterPrint || cursor.pendingWrap))
                out += 'o';
            // In the last column without autowrap libvterm writes a mark over
            // the character it should join; xterm (and we) join it.
            if (mark && !terminal.modes().autoWrap && cursor.x == terminal.columns() - 1)
                break;
            // A wide character that fills the last two columns leaves
            // libvterm's cursor on its first half, ours (and xterm's) on the
            // last column, and the two go different ways from there.
            const bool wraps = cursor.pendingWrap || cursor.x + 2 > terminal.columns();
            const int x = wraps && terminal.modes().autoWrap ? 0 : cursor.x;
            if (isWide(ch) && x + 2 == terminal.columns()) {
                out += 'w';
                break;
            }
            // One that does not fit in the last column goes to the next line;
            // we erase that column with the pen, libvterm leaves it. A narrow
            // character fills it first.
            if (isWide(ch) && !cursor.pendingWrap && cursor.x + 2 > terminal.columns() &&
                terminal.modes().autoWrap)
                out += 'w';
            // Without autowrap, one in the last column is not shown (we);
            // libvterm wraps it all the same.
            if (isWide(ch) && cursor.x + 2 > terminal.columns() && !terminal.modes().autoWrap) {
                out += 'w';
                break;
            }
            Utf8Decoder::append(out, ch);
            break;
        }
        case 3: { // C0: BS HT LF CR
            static constexpr char controls[] = {'\b', '\t', '\n', '\r'};
            const char control = controls[next() % 4];
            // LF at the bottom margin ends a pending wrap (xterm, and we) or
            // keeps it (libvterm); the wrap is ended first for both (CHA to
            // the last column does that).
            if (control == '\n' && terminal.cursor().pendingWrap)
                out += "\x1b[" + std::to_string(terminal.columns()) + "G";
            out += control;
            break;
        }
        case 4: { // DECSC DECRC IND NEL RI, and rarely RIS
            const uint8_t which = next();
            static constexpr char finals[] = {'7', '8', 'D', 'E', 'M'};
            // RIS on the alternate screen: xterm (and we) go back to the main
            // screen, libvterm stays.
            const bool alternate = terminal.modes().alternateScreen;
            const bool reset = which == 0xff && !alternate;
            const char final = reset ? 'c' : finals[which % 5];
            // libvterm keeps one saved cursor for both screens, xterm (and
            // we) one for each: no saving or restoring on the alternate one.
            if (alternate && (final == '7' || final == '8'))
                break;
            // libvterm's DECSC does not keep origin mode, xterm's (and ours)
            // does.
            if (final == '8' && (terminal.modes().origin != savedOrigin || outsideRegion()))
                break;
            if (final == '7' || final == 'c') {
                savedOrigin = terminal.modes().origin && final == '7';
                savedRow = final == '7' ? terminal.cursor().y : 0;
            }
            // A pending wrap: IND, NEL and RI end it (xterm, and we), libvterm
            // keeps it where they scroll; DECSC saves it and DECRC restores
            // it (xterm, and we), libvterm does neither. It is ended first.
            if (std::string_view("DEM78").find(final) != std::string_view::npos &&
                terminal.cursor().pendingWrap)
                out += "\x1b[" + std::to_string(terminal.columns()) + "G";
            out += '\x1b';
            out += final;
            // RIS forgets the saved cursor (xterm, and we), libvterm keeps it:
            // a save after it makes the two the same.
            if (final == 'c')
                out += "\x1b"
                       "7";
            // libvterm's DECRC restores the cursor's visibility too; xterm's
            // DECSC saves no such thing.
            if (out.back() == '8')
                visibilityComparable = false;
            break;
        }
        case 5: { // cursor movement
            static constexpr char finals[] = {'A', 'B', 'C', 'D', 'E', 'F', 'G',
                                              'H', 'd', 'f', '`', 'a', 'e'};
            const char final = finals[next() % std::size(finals)];
            const std::string first = param();
            // Up and down moves stop at a margin they cross (xterm, and we);
            // libvterm's stop only at the screen's edge outside origin mode.
            const int n = std::max(1, std::atoi(first.c_str()));
            const int y = terminal.cursor().y;
            const bool up = final == 'A' || final == 'F';
            const bool down = final == 'B' || final == 'E' || final == 'e';
            if (!terminal.modes().origin &&
                ((up && y >= terminal.scrollTop() && y - n < terminal.scrollTop()) ||
                 (down && y <= terminal.scrollBottom() && y + n > terminal.scrollBottom())))
                break;
            out += "\x1b[" + first;
            if (final == 'H' || final == 'f') {
                out += ';';
                out += param();
            }
            out += final;
            break;
        }
        case 6: { // erasing, inserting, deleting, scrolling
            static constexpr char finals[] = {'J', 'K', 'X', '@', 'P', 'L', 'M', 'S', 'T'};
            const char final = finals[next() % std::size(finals)];
            const Terminal::Cursor cursor = terminal.cursor();
            // ICH and DCH outside the scroll region: libvterm ignores them,
            // xterm (and we) heed only left and right margins.
            if ((final == '@' || final == 'P') &&
                (cursor.y < terminal.scrollTop() || cursor.y > terminal.scrollBottom()))
                break;
            // ICH, DCH, ECH, ED and EL end a pending wrap (xterm, and we);
            // libvterm keeps it. The wrap is ended first for both.
            if (std::string_view("@PXJK").find(final) != std::string_view::npos &&
                cursor.pendingWrap)
                out += "\x1b[" + std::to_string(terminal.columns()) + "G";
            out += "\x1b[";
            out += final == 'J' || final == 'K' ? selector() : param();
            out += final;
            // IL and DL return the carriage (ECMA-48, xterm) where libvterm
            // keeps the column; a CR after them makes the two agree.
            if (final == 'L' || final == 'M')
                out += '\r';
            break;
        }
        case 7: { // DECSTBM
            const uint8_t form = next() % 3;
            const std::string first = form > 0 ? param() : "";
            const std::string last = form > 1 ? param() : "";
            // A region of less than two lines: xterm ignores it, libvterm
            // takes the whole screen instead and homes the cursor.
            const int top = std::max(1, std::atoi(first.c_str()));
            int bottom = std::atoi(last.c_str());
            if (bottom == 0 || bottom > rows)
                bottom = rows;
            // An explicit bottom of 0 is the last line to xterm, an empty
            // region to libvterm.
            if (bottom <= top || last == "0")
                break;
            out += "\x1b[" + first + (form > 1 ? ";" + last : "") + "r";
            break;
        }
        case 8:
        case 9: { // SGR
            out += "\x1b[";
            const int n = next() % 4;
            for (int i = 0; i < n; ++i) {
                if (i > 0)
                    out += ';';
                out += rendition();
            }
            out += 'm';
            break;
        }
        case 10: { // DECSET, DECRST
            static constexpr const char* modes[] = {"6", "7", "25", "1049"};
            const uint8_t which = next();
            // 1049 set on the alternate screen saves the cursor of that screen.
            if (which % 4 == 3 && !(which & 0x80) && terminal.modes().alternateScreen)
                break;
            if (which % 4 == 3 && (which & 0x80) &&
                (terminal.modes().origin != savedOrigin || outsideRegion()))
                break;
            if (which % 4 == 3 && !(which & 0x80)) {
                savedOrigin = terminal.modes().origin;
                savedRow = terminal.cursor().y;
            }
            // A wrap pending when autowrap goes off: libvterm still wraps,
            // xterm (and we) no longer do. 1049 saves and restores as DECSC
            // and DECRC do.
            if (((which % 4 == 1 && (which & 0x80)) || which % 4 == 3) &&
                terminal.cursor().pendingWrap)
                out += "\x1b[" + std::to_string(terminal.columns()) + "G";
            out += "\x1b[?";
            out += modes[which % 4];
            out += which & 0x80 ? 'l' : 'h';
            if (which % 4 == 2)
                visibilityComparable = true;
            else if (which % 4 == 3 && (which & 0x80))
                visibilityComparable = false; // a DECRC too
            break;
        }
        default:
            return false;
        }
        return true;
    }

private:
    // A cursor saved outside the scroll region, restored in origin mode: xterm
    // (and we) keep its row unless it is below the region, libvterm does
    // not keep it the same way.
    bool outsideRegion() const {
        return terminal.modes().origin &&
               (savedRow < terminal.scrollTop() || savedRow > terminal.scrollBottom());
    }

    std::string param() {
        static constexpr const char* values[] = {"",  "0", "1", "2",   "3",    "4",
                                                 "5", "7", "8", "13",  "40",   "80",
                                                 "1", "1", "2", "200", "1000", "65535"};
        return values[next() % std::size(values)];
    }
    std::string selector() {
        static constexpr const char* values[] = {"", "0", "1", "2"};
        return values[next() % std::size(values)];
    }
    std::string rendition() {
        static constexpr const char* values[] = {
            "",   "0",  "1",  "3",  "4",  "7",  "9",  "21", "22",  "23",  "24", "27", "29",
            "30", "31", "32", "33", "34", "35", "36", "37", "39",  "40",  "41", "42", "43",
            "44", "45", "46", "47", "49", "90", "91", "97", "100", "101", "107"};
        const uint8_t which = next();
        if (which >= 0xf0) { // 256 colours and direct colours
            const std::string base = which & 1 ? "48" : "38";
            if (which & 2)
                return base + ";5;" + std::to_string(next());
            return base + ";2;" + std::to_string(next()) + ";" + std::to_string(next()) + ";" +
                   std::to_string(next());
        }
        return values[which % std::size(values)];
    }

    const uint8_t* data;
    size_t size;
    const Terminal& terminal;
    int rows;
    size_t at = 0;
};

std::string printable(const std::string& bytes) {
    std::string out;
    for (const char c : bytes) {
        const auto u = uint8_t(c);
        if (u == 0x1b) {
            out += "\\e";
        } else if (u < 0x20 || u == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", u);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

std::u32string ourText(const Line& line, int column) {
    const Cell& cell = line[column];
    if (cell.attrs & WideTail)
        return U"<tail>";
    std::u32string text(1, cell.ch);
    text += line.marksAt(column);
    // libvterm keeps at most six code points in a cell.
    text.resize(std::min<size_t>(text.size(), VTERM_MAX_CHARS_PER_CELL));
    return text;
}

std::u32string theirText(const VTermScreenCell& cell) {
    if (cell.chars[0] == uint32_t(-1))
        return U"<tail>";
    if (cell.chars[0] == 0)
        return U" ";
    std::u32string text;
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i)
        text += char32_t(cell.chars[i]);
    return text;
}

bool sameColor(Color ours, const VTermColor& theirs, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&theirs) : VTERM_COLOR_IS_DEFAULT_BG(&theirs))
        return ours.kind() == Color::Default;
    if (VTERM_COLOR_IS_INDEXED(&theirs))
        return ours.kind() == Color::Indexed && ours.index() == theirs.indexed.idx;
    return ours.kind() == Color::Rgb &&
           ours.rgbValue() ==
               (uint32_t(theirs.rgb.red) << 16 | uint32_t(theirs.rgb.green) << 8 | theirs.rgb.blue);
}

struct Renditions {
    bool bold, underline, italic, reverse, strike;
    bool operator==(const Renditions&) const = default;
};

Renditions ours(const Cell& cell) {
    return {(cell.attrs & Bold) != 0, (cell.attrs & (Underline | DoubleUnderline)) != 0,
            (cell.attrs & Italic) != 0, (cell.attrs & Inverse) != 0, (cell.attrs & Strike) != 0};
}

Renditions theirs(const VTermScreenCell& cell) {
    return {cell.attrs.bold != 0, cell.attrs.underline != 0, cell.attrs.italic != 0,
            cell.attrs.reverse != 0, cell.attrs.strike != 0};
}

std::string utf8(const std::u32string& text) {
    std::string out;
    for (const char32_t ch : text)
        Utf8Decoder::append(out, ch);
    return out;
}

class Comparison {
public:
    Comparison(const Terminal& terminal, const Reference& reference, const std::string& fed,
               bool visibilityComparable)
        : terminal(terminal), reference(reference), fed(fed),
          visibilityComparable(visibilityComparable) {}

    void run() {
        const Terminal::Cursor cursor = terminal.cursor();
        const VTermPos pos = reference.cursor();
        if (cursor.x != pos.col || cursor.y != pos.row)
            differ("cursor at " + std::to_string(cursor.y) + "," + std::to_string(cursor.x) +
                   ", reference at " + std::to_string(pos.row) + "," + std::to_string(pos.col));
        if (visibilityComparable && terminal.modes().cursorVisible != reference.cursorVisible)
            differ("cursor visibility");
        if (terminal.modes().alternateScreen != reference.alternate)
            differ("which screen is shown");
        for (int row = 0; row < terminal.rows(); ++row)
            for (int column = 0; column < terminal.columns(); ++column)
                compareCell(row, column);
    }

private:
    void compareCell(int row, int column) {
        const Line& line = terminal.line(row);
        const Cell& cell = line[column];
        VTermScreenCell their = reference.cell(row, column);
        const std::string where = " at " + std::to_string(row) + "," + std::to_string(column);
        // Where a character overwrote one half of a wide character, libvterm
        // keeps the other half; xterm (and we) erase it. Such a half is taken
        // as the blank it is on our screen.
        const bool tail = their.chars[0] == uint32_t(-1);
        if ((tail && (column == 0 || !isWide(reference.cell(row, column - 1).chars[0]))) ||
            (!tail && isWide(their.chars[0]) && their.width != 2)) {
            if (cell.ch != U' ' || (cell.attrs & (Wide | WideTail)))
                differ("a half of a wide character left" + where);
            return;
        }
        if (tail || (their.width == 2 && !isWide(their.chars[0])))
            their.width = 1;
        const std::u32string text = ourText(line, column);
        if (text != theirText(their))
            differ("text" + where + ": '" + utf8(text) + "', reference '" + utf8(theirText(their)) +
                   "'");
        if (((cell.attrs & Wide) != 0) != (their.width == 2))
            differ("width" + where);
        if (cell.attrs & WideTail)
            return; // libvterm keeps no pen on a wide character's second half
        if (!sameColor(cell.bg, their.bg, false))
            differ("background" + where);
        // A cell that was erased keeps only the pen's background: libvterm
        // keeps the whole pen there, xterm (and we) only the colour.
        if (their.chars[0] == 0)
            return;
        if (!sameColor(cell.fg, their.fg, true))
            differ("foreground" + where);
        if (!(ours(cell) == theirs(their)))
            differ("rendition" + where);
    }

    [[noreturn]] void differ(const std::string& what) {
        std::fprintf(stderr, "screen diff: %s\n", what.c_str());
        std::fprintf(stderr, "size %dx%d, fed (last part): %s\n", terminal.columns(),
                     terminal.rows(),
                     printable(fed.size() > 1500 ? fed.substr(fed.size() - 1500) : fed).c_str());
        for (int row = 0; row < terminal.rows(); ++row) {
            std::u32string their;
            for (int column = 0; column < terminal.columns(); ++column)
                if (const std::u32string text = theirText(reference.cell(row, column));
                    text != U"<tail>")
                    their += text;
            std::fprintf(stderr, "ours %2d |%s|\nlibv %2d |%s|\n", row,
                         terminal.rowText(row).c_str(), row, utf8(their).c_str());
        }
        std::abort();
    }

    const Terminal& terminal;
    const Reference& reference;
    const std::string& fed;
    bool visibilityComparable;
};

} // namespace

int ScreenDiffFuzzer::run(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    // At least two columns: libvterm writes outside its screen when a wide
    // character comes on a screen one column wide.
    const int columns = data[0] < 192 ? 2 + data[0] % 24 : 2 + data[0] % 131;
    const int rows = data[1] < 192 ? 1 + data[1] % 10 : 1 + data[1] % 50;
    // Tab stops every 8 columns, as the reference has them; colours are compared by index.
    const TerminalSettings settings{.tabSize = 8,
                                    .crCrClearsLine = false,
                                    .maxLogLines = 666,
                                    .trace = false,
                                    .allowClipboardWrite = false,
                                    .foreground = 0x808080,
                                    .background = 0x000000,
                                    .colors = {},
                                    .termName = "velmora",
                                    .version = "velmora"};
    Terminal terminal(settings);
    terminal.resize(columns, rows);
    Reference reference(rows, columns);

    // libvterm's DECRC with nothing saved gives a pen of zeros (black on
    // black, not the defaults); xterm and we restore the initial state. A
    // save at the start makes the two the same.
    std::string fed = "\x1b"
                      "7";
    terminal.feed(fed);
    reference.feed(fed);
    // Each token goes to both at once, so the grammar can see where our
    // cursor is; the two are compared where a chunk ends.
    Grammar grammar(data + 2, size - 2, terminal);
    while (!grammar.done()) {
        std::string bytes;
        const bool chunkGoesOn = grammar.token(bytes);
        terminal.feed(bytes);
        reference.feed(bytes);
        fed += bytes;
        if (!chunkGoesOn || grammar.done())
            Comparison(terminal, reference, fed, grammar.visibilityComparable).run();
    }
    return 0;
}
