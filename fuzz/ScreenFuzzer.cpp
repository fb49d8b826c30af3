#include "fuzz/ScreenFuzzer.h"

#include "screen/model/Terminal.h"
#include "screen/model/TerminalHost.h"
#include "screen/parser/Utf8Decoder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Text that output chooses and no answer of the terminal ever holds.
constexpr std::string_view marker = "XYZZY\xe2\x98\x83";

[[noreturn]] void fail(const char* rule, std::string_view detail = {}) {
    std::fprintf(stderr, "screen fuzzer: %s", rule);
    if (!detail.empty()) {
        std::fprintf(stderr, ":");
        for (const char c : detail.substr(0, 200))
            std::fprintf(stderr, uint8_t(c) >= 0x20 && uint8_t(c) < 0x7f ? "%c" : "\\x%02x",
                         uint8_t(c));
    }
    std::fprintf(stderr, "\n");
    std::abort();
}

void require(bool ok, const char* rule, std::string_view detail = {}) {
    if (!ok)
        fail(rule, detail);
}

// What the model tells its host, each checked as it comes.
class CheckingHost : public TerminalHost {
public:
    explicit CheckingHost(bool clipboardAllowed) : clipboardAllowed(clipboardAllowed) {}

    // An answer is an escape sequence of printable ASCII (BEL may end it),
    // of bounded length, and never holds the marker, not even across answers.
    void answer(std::string_view bytes) override {
        require(!bytes.empty() && bytes[0] == '\x1b', "an answer that is no escape sequence",
                bytes);
        require(bytes.size() <= 256, "an answer too long", bytes);
        for (const char c : bytes)
            require(c == '\x1b' || c == '\x07' || (c >= 0x20 && c < 0x7f),
                    "an answer with a byte the terminal would not choose", bytes);
        recent += bytes;
        require(recent.find(marker.substr(0, 5)) == std::string::npos,
                "an answer echoes text of the output", recent);
        recent.erase(0, recent.size() > 4 ? recent.size() - 4 : 0);
    }

    // A title is valid UTF-8, bounded, without control characters.
    void titleChanged(const std::string& title) override {
        require(title.size() <= VtParser::maxStringBytes, "a title past the bound");
        Utf8Decoder decoder;
        decoder.decode(title.data(), title.size(), [&](char32_t ch) {
            require(ch != Utf8Decoder::replacement, "a title that is not UTF-8", title);
            require(ch >= 0x20 && ch != 0x7f && (ch < 0x80 || ch >= 0xa0),
                    "a title with a control character", title);
        });
        require(!decoder.pending(), "a title with a cut character", title);
    }

    // Diagnostic lines reach the log file: no control byte may ride in them.
    void diagnostic(std::string_view line) override {
        require(line.size() <= 512, "a diagnostic line too long", line);
        for (const char c : line)
            require(uint8_t(c) >= 0x20 && c != 0x7f, "a diagnostic line with a control byte", line);
    }

    void clipboardWrite(const std::string& text) override {
        (void)text;
        require(clipboardAllowed, "the clipboard written while that is off");
    }

private:
    bool clipboardAllowed;
    std::string recent;
};

// Strings output can use against the terminal, each holding the marker,
// most of them followed by queries whose answers must not echo it.
std::string hostile(uint8_t which) {
    const std::string m(marker);
    const std::string query = "\x1b[21t\x1b[20t\x1b[6n\x1bP$qm\x1b\\";
    switch (which % 14) {
    case 0: // a title, then a request to report it
        return "\x1b]0;" + m + "\x07" + query;
    case 1:
        return "\x1b]2;" + m + "\x1b\\" + query;
    case 2: // DECRQSS of junk, and of a setting followed by junk
        return "\x1bP$q" + m + "\x1b\\\x1bP$qm" + m + "\x1b\\";
    case 3: // XTGETTCAP of a name
        return "\x1bP+q" + m + "\x1b\\";
    case 4: // a clipboard read, then a write
        return "\x1b]52;c;?\x07\x1b]52;c;WFlaWlk=\x07\x1b]52;" + m + ";?\x1b\\";
    case 5: // colour requests with junk
        return "\x1b]4;1;" + m + "\x07\x1b]10;" + m + "\x07\x1b]11;?;" + m + "\x07";
    case 6: // APC, PM and SOS strings
        return "\x1b_" + m + "\x1b\\\x1b^" + m + "\x1b\\\x1bX" + m + "\x1b\\" + query;
    case 7: // ENQ, which asks for an answer-back string
        return "\x05" + m + "\x05";
    case 8: // a title with control characters
        return "\x1b]2;a\x01\x08\x7f\xc2\x9b" + m + "\x1b[31m\x07" + query;
    case 9: // a title twice as long as the bound
        return "\x1b]2;" + std::string(2 * VtParser::maxStringBytes, 'A') + m + "\x07" + query;
    case 10: // the end of a bracketed paste, inside text
        return "\x1b[201~" + m + "\n\x1b[200~";
    case 11: // a DCS string past the bound
        return "\x1bP$q" + std::string(VtParser::maxStringBytes, 'm') + m + "\x1b\\";
    case 12: // a title cut inside a character, then queries
        return "\x1b]2;" + m.substr(0, 6) + "\x07" + query;
    default: // many cursor position requests
    {
        std::string many;
        for (int i = 0; i < 64; ++i)
            many += "\x1b[6n";
        return many;
    }
    }
}

class Checker {
public:
    Checker(const Terminal& terminal, unsigned long logLimit)
        : terminal(terminal), logLimit(logLimit) {}

    void resized() {
        tallest = std::max(tallest, terminal.rows());
        frame.clear();
    }

    // The view takes the damage: what it has drawn is what the model holds now.
    void tookFrame() {
        frame.clear();
        for (int row = 0; row < terminal.rows(); ++row)
            frame.push_back(terminal.line(row));
    }

    // The scrollback as the view shows it: every line as wide as the screen.
    void checkHistory() const {
        for (int i = 0; i < terminal.historySize(); ++i)
            checkLine(terminal.historyLine(i), terminal.columns(), "a line of the scrollback");
    }

    void check(const char* step) {
        const int columns = terminal.columns();
        const int rows = terminal.rows();
        require(columns >= 1 && columns <= 300 && rows >= 1 && rows <= 100, step);
        const Terminal::Cursor cursor = terminal.cursor();
        require(cursor.x >= 0 && cursor.x < columns && cursor.y >= 0 && cursor.y < rows,
                "the cursor outside the screen");
        require(!cursor.pendingWrap || cursor.x == columns - 1,
                "a wrap pending away from the last column");
        require(terminal.scrollTop() >= 0 && terminal.scrollBottom() < rows &&
                    (terminal.scrollTop() < terminal.scrollBottom() || rows == 1),
                "a scroll region outside the screen");
        for (int row = 0; row < rows; ++row) {
            const Line& line = terminal.line(row);
            checkLine(line, columns, "a row of the screen");
            if (row < int(frame.size()) && !terminal.rowDamaged(row))
                require(same(line, frame[size_t(row)]), "a row changed without damage");
        }

        const bool alternate = terminal.modes().alternateScreen;
        const int history = terminal.historySize();
        require(!alternate || history == 0, "a scrollback shown with the alternate screen");
        // The log holds the screen's rows and the scrollback; after a line went
        // in, they are under the bound for this screen; at any time under the
        // bound of the tallest screen there was.
        const auto bound = [&](int screenRows) {
            return std::max(logLimit, 2 * static_cast<unsigned long>(screenRows) + 4);
        };
        require(static_cast<unsigned long>(history + rows) < bound(tallest),
                "a scrollback past the bound");
        if (!alternate && !wasAlternate && history > lastHistory)
            require(static_cast<unsigned long>(history + rows) < bound(rows),
                    "a scrollback past the bound after a line went in");
        lastHistory = history;
        wasAlternate = alternate;

        const std::string& title = terminal.title();
        require(title.size() <= VtParser::maxStringBytes, "a title past the bound");
    }

private:
    static void checkLine(const Line& line, int columns, const char* what) {
        require(line.width() == columns, what, "not as wide as the screen");
        for (int x = 0; x < columns; ++x) {
            const uint16_t attrs = line[x].attrs;
            if (attrs & WideTail)
                require(x > 0 && (line[x - 1].attrs & Wide) && !(attrs & Wide), what,
                        "a wide character's second half without its first");
            if (attrs & Wide)
                require(x + 1 < columns && (line[x + 1].attrs & WideTail), what,
                        "a wide character's first half without its second");
        }
        for (const Line::Mark& mark : line.marks())
            require(mark.column >= 0 && mark.column < columns &&
                        !(line[mark.column].attrs & WideTail),
                    what, "a combining mark off its cell");
    }

    static bool same(const Line& a, const Line& b) {
        if (a.width() != b.width() || a.marks().size() != b.marks().size())
            return false;
        for (int x = 0; x < a.width(); ++x)
            if (!(a[x] == b[x]))
                return false;
        return std::equal(a.marks().begin(), a.marks().end(), b.marks().begin(),
                          [](const Line::Mark& m, const Line::Mark& n) {
                              return m.column == n.column && m.ch == n.ch;
                          });
    }

    const Terminal& terminal;
    unsigned long logLimit;
    int tallest = 1;
    int lastHistory = 0;
    bool wasAlternate = false;
    std::vector<Line> frame;
};

} // namespace

// A command is the byte 0xff followed by its code and argument bytes;
// everything else is output, fed in pieces up to the next command, so
// sequences and characters are split at arbitrary points.
int ScreenFuzzer::run(const uint8_t* data, size_t size) {
    static constexpr unsigned long logLimits[] = {0, 7, 30, 120};
    const uint8_t first = size > 0 ? data[0] : 0;
    const TerminalSettings settings{.tabSize = first % 10 - 1,
                                    .crCrClearsLine = bool(first & 0x80),
                                    .maxLogLines = logLimits[(first >> 3) & 3],
                                    .trace = bool(first & 0x40),
                                    .allowClipboardWrite = bool(first & 0x20),
                                    .foreground = 0x808080,
                                    .background = 0x000000,
                                    .colors = {},
                                    .termName = "velmora",
                                    .version = "velmora"};
    CheckingHost host(settings.allowClipboardWrite);
    Terminal terminal(settings, &host);
    Checker checker(terminal, settings.maxLogLines);
    terminal.resize(6, 4);
    checker.resized();
    checker.check("start");

    size_t at = size > 0 ? 1 : 0;
    const auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    // Cells of work a step of output may do, as the view feeds it; 0: all at once.
    size_t stepCells = 0;
    while (at < size) {
        if (data[at] != 0xff) {
            const size_t start = at;
            while (at < size && data[at] != 0xff)
                ++at;
            const char* piece = reinterpret_cast<const char*>(data + start);
            if (stepCells == 0) {
                terminal.feed(piece, at - start);
            } else {
                for (size_t done = 0; done < at - start;) {
                    const size_t taken = terminal.feed(piece + done, at - start - done, stepCells);
                    require(taken > 0 && taken <= at - start - done, "a step took no output");
                    done += taken;
                    checker.check("after a step of output");
                }
            }
            checker.check("after output");
            continue;
        }
        ++at;
        const uint8_t command = next();
        switch (command % 6) {
        case 0: { // resize; the high bit of the code reaches the widest screens
            const int columns = 1 + (next() + (command & 0x80 ? 256 : 0)) % 300;
            const int rows = 1 + next() % 100;
            terminal.resize(columns, rows);
            checker.resized();
            break;
        }
        case 1: {
            const std::string text = hostile(next());
            terminal.feed(text);
            break;
        }
        case 2: { // what the view and write-screen read
            const std::string text = terminal.screenText();
            require(std::count(text.begin(), text.end(), '\n') == terminal.rows(),
                    "screen text without a line per row");
            checker.checkHistory();
            break;
        }
        case 3:
            checker.tookFrame();
            terminal.clearDamage();
            break;
        case 4: // the byte 0xff itself, which is never UTF-8
            terminal.feed("\xff", 1);
            break;
        default: // a break between two pieces of output; with the high bit,
                 // output from now on in steps of bounded work, as the view feeds it
            if (command & 0x80)
                stepCells = next() * 16u;
            break;
        }
        checker.check("after a command");
    }
    checker.checkHistory();
    return 0;
}
