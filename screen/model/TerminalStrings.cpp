// OSC and DCS strings: the title, colour queries, the clipboard and status
// requests. Output can come from anywhere (a file, a remote host), so no
// answer carries text that output chose.
#include "screen/model/Terminal.h"

#include "screen/model/Capabilities.h"
#include "screen/model/TerminalHost.h"
#include "screen/parser/Utf8Decoder.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace {

std::string_view field(std::string_view& text) {
    const size_t semicolon = text.find(';');
    const std::string_view head = text.substr(0, semicolon);
    text = semicolon == std::string_view::npos ? std::string_view() : text.substr(semicolon + 1);
    return head;
}

bool toNumber(std::string_view text, int& out) {
    if (text.empty())
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

std::string rgbSpec(uint32_t rgb) {
    char text[32];
    std::snprintf(text, sizeof text, "rgb:%02x%02x/%02x%02x/%02x%02x", rgb >> 16, rgb >> 16,
                  rgb >> 8 & 0xff, rgb >> 8 & 0xff, rgb & 0xff, rgb & 0xff);
    return text;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A colour as X11 names it by numbers: "rgb:R/G/B" with one to four hex
// digits each (scaled), or "#RGB", "#RRGGBB", "#RRRGGGBBB", "#RRRRGGGGBBBB"
// (the high bits). Names are not known here.
bool parseColor(std::string_view text, uint32_t& rgb) {
    const auto digits = [](std::string_view text, unsigned& value) {
        value = 0;
        for (const char c : text) {
            const int v = hexValue(c);
            if (v < 0)
                return false;
            value = value << 4 | unsigned(v);
        }
        return !text.empty() && text.size() <= 4;
    };
    unsigned parts[3];
    if (text.substr(0, 4) == "rgb:") {
        std::string_view rest = text.substr(4);
        for (int i = 0; i < 3; ++i) {
            const size_t slash = rest.find('/');
            const std::string_view part = rest.substr(0, slash);
            if ((slash == std::string_view::npos) != (i == 2) || !digits(part, parts[i]))
                return false;
            const unsigned max = (1u << (4 * part.size())) - 1;
            parts[i] = (parts[i] * 255 + max / 2) / max;
            rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        }
    } else if (!text.empty() && text[0] == '#' && (text.size() - 1) % 3 == 0 && text.size() > 1) {
        const size_t n = (text.size() - 1) / 3;
        for (size_t i = 0; i < 3; ++i) {
            if (!digits(text.substr(1 + i * n, n), parts[i]))
                return false;
            parts[i] = n == 1 ? parts[i] << 4 : parts[i] >> (4 * (n - 2));
        }
    } else {
        return false;
    }
    rgb = parts[0] << 16 | parts[1] << 8 | parts[2];
    return true;
}

// Text from output for the window system: cut by the caller's bound, valid
// UTF-8, no control characters.
std::string cleanText(std::string_view text) {
    std::string clean;
    Utf8Decoder decoder;
    decoder.decode(text.data(), text.size(), [&](char32_t ch) {
        if (ch >= 0x20 && ch != 0x7f && (ch < 0x80 || ch >= 0xa0) && ch != 0xfffd)
            Utf8Decoder::append(clean, ch);
    });
    return clean;
}

std::string hexOf(std::string_view text) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        out += digits[uint8_t(c) >> 4];
        out += digits[uint8_t(c) & 15];
    }
    return out;
}

bool fromHex(std::string_view hex, std::string& out) {
    out.clear();
    if (hex.size() % 2 != 0 || hex.empty())
        return false;
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = hexValue(hex[i]);
        const int low = hexValue(hex[i + 1]);
        if (high < 0 || low < 0)
            return false;
        out += char(high << 4 | low);
    }
    return true;
}

int base64Value(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

void Terminal::osc(std::string_view text, bool cut, bool bel) {
    std::string_view rest = text;
    int command = -1;
    if (!toNumber(field(rest), command))
        return;
    switch (command) {
    case 0: // the icon name and the window title
    case 2: // the window title
        setTitle(rest, cut);
        return;
    case 1: // the icon name: the window has no icon to name, and the title stays
        return;
    default:
        break;
    }
    if (cut)
        return; // a string past the bound is not acted on
    switch (command) {
    case 4: // palette entries: set, or queried with "?"
        paletteEntries(rest, bel);
        break;
    case 8: // a hyperlink starts, or (with no target) ends
        hyperlink(rest);
        break;
    case 9: // a notification
    case 777:
        notification(command, rest);
        break;
    case 10: // the text colour, then (with more values) background and cursor
    case 11:
    case 12:
        dynamicColors(command, rest, bel);
        break;
    case 104: // palette entries back to their configured colours
    case 110: // the text colour, the background, the cursor
    case 111:
    case 112:
        resetColors(command, rest);
        break;
    case 133: // the shell's prompt marks
        promptMark(rest);
        break;
    case 52: // the clipboard
        clipboard(rest);
        break;
    default: // everything else is consumed silently
        break;
    }
}

void Terminal::colorQuery(int which, unsigned index, bool bel) {
    uint32_t rgb = 0;
    std::string head = "\x1b]" + std::to_string(which) + ";";
    if (which == 4) {
        rgb = colors.entry(index);
        head += std::to_string(index) + ";";
    } else if (which == 11) {
        rgb = colors.background();
    } else if (which == 12 && colors.cursor() != Palette::noCursorColor) {
        rgb = colors.cursor();
    } else {
        rgb = colors.foreground();
    }
    reply(head + rgbSpec(rgb) + (bel ? "\x07" : "\x1b\\"));
}

// A colour by numbers, or by a name of letters, digits and spaces that the
// program around knows.
bool Terminal::colorSpec(std::string_view text, uint32_t& rgb) {
    if (parseColor(text, rgb))
        return true;
    const bool name =
        !text.empty() && text.size() <= 64 && std::all_of(text.begin(), text.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                   c == ' ';
        });
    return name && host && host->colorNamed(std::string(text), rgb);
}

void Terminal::paletteEntries(std::string_view rest, bool bel) {
    while (!rest.empty()) {
        int index = -1;
        const bool valid = toNumber(field(rest), index) && index >= 0 && index < 256;
        const std::string_view text = field(rest);
        uint32_t rgb = 0;
        if (!valid)
            continue;
        if (text == "?") {
            colorQuery(4, unsigned(index), bel);
        } else if (colorSpec(text, rgb)) {
            colors.setEntry(unsigned(index), rgb);
            markAllDirty();
        }
    }
}

// Each value goes to the next of 10, 11 and 12, as xterm takes them.
void Terminal::dynamicColors(int first, std::string_view rest, bool bel) {
    for (int which = first; !rest.empty() && which <= 12; ++which) {
        const std::string_view text = field(rest);
        uint32_t rgb = 0;
        if (text == "?") {
            colorQuery(which, 0, bel);
        } else if (colorSpec(text, rgb)) {
            colors.setDynamic(which, rgb);
            markAllDirty();
        }
    }
}

void Terminal::resetColors(int command, std::string_view rest) {
    if (command != 104) {
        colors.resetDynamic(command - 100);
    } else if (rest.empty()) {
        colors.resetEntries();
    } else {
        while (!rest.empty()) {
            int index = -1;
            if (toNumber(field(rest), index) && index >= 0 && index < 256)
                colors.resetEntry(unsigned(index));
        }
    }
    markAllDirty();
}

// OSC 8 ; params ; URI. The target must be a URI's printable ASCII; the view
// decides which schemes it opens. Cells printed while a link is open carry it.
void Terminal::hyperlink(std::string_view rest) {
    const std::string_view params = field(rest);
    const std::string_view uri = rest;
    std::string id;
    for (std::string_view list = params; !list.empty();) {
        const size_t colon = list.find(':');
        const std::string_view param = list.substr(0, colon);
        if (param.substr(0, 3) == "id=")
            id = param.substr(3);
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
    const bool printable =
        std::all_of(uri.begin(), uri.end(), [](char c) { return c > 0x20 && c < 0x7f; });
    link = uri.empty() || !printable ? 0 : deco.link(std::string(uri), id);
    updateDecoration();
}

// A: a prompt starts on the cursor's line. B, C and D (the command, its
// output, its end) need nothing kept.
void Terminal::promptMark(std::string_view rest) {
    if (field(rest) == "A") {
        current().prompt = true;
        markDirty(cy);
    }
}

// OSC 9 ; text, and OSC 777 ; notify ; title ; text. OSC 9 followed by a
// number and a semicolon is another terminal's progress report, not text.
void Terminal::notification(int command, std::string_view rest) {
    if (!host)
        return;
    if (command == 777) {
        if (field(rest) != "notify")
            return;
        const std::string_view title = field(rest);
        host->notify(cleanText(title), cleanText(rest));
        return;
    }
    const size_t digits = rest.find_first_not_of("0123456789");
    if (digits != 0 && (digits == std::string_view::npos || rest[digits] == ';'))
        return;
    host->notify(std::string(), cleanText(rest));
}

// The title reaches the window system cut to the bound (at a character's
// end) and without control characters.
void Terminal::setTitle(std::string_view text, bool cut) {
    (void)cut;
    std::string clean = cleanText(text);
    if (clean == windowTitle)
        return;
    windowTitle = std::move(clean);
    if (host)
        host->titleChanged(windowTitle);
}

// Reading the clipboard is never answered: any program (or file) could read
// it. Writing is off unless the option allows it.
void Terminal::clipboard(std::string_view text) {
    field(text); // the selection names: all go to the clipboard
    if (text == "?" || !settings.allowClipboardWrite || !host)
        return;
    std::string decoded;
    unsigned bits = 0;
    int count = 0;
    for (const char c : text) {
        const int value = base64Value(c);
        if (value < 0)
            continue;
        bits = bits << 6 | unsigned(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            decoded += char(bits >> count & 0xff);
        }
    }
    host->clipboardWrite(decoded);
}

void Terminal::dcs(const VtSequence& s, std::string_view data) {
    if (s.marker == 0 && s.intermediate() == "$" && s.final == 'q') {
        requestStatusString(data); // DECRQSS
        return;
    }
    if (s.marker == 0 && s.intermediate() == "+" && s.final == 'q') {
        capabilityQuery(data); // XTGETTCAP
        return;
    }
    // Everything else is consumed silently.
}

// Only settings the terminal keeps are reported, from its own state; the
// request itself is never echoed.
void Terminal::requestStatusString(std::string_view request) {
    std::string answer;
    if (request == "m")
        answer = sgrReport() + "m";
    else if (request == "r")
        answer = std::to_string(top + 1) + ";" + std::to_string(bottom + 1) + "r";
    else if (request == " q")
        answer = cursorStyleReport();
    if (answer.empty())
        reply("\x1bP0$r\x1b\\");
    else
        reply("\x1bP1$r" + answer + "\x1b\\");
}

// Names in hex, separated by semicolons. A known name is answered with the
// terminal's own spelling of it and its value; the first unknown one ends
// the answer with "not found", without the name.
void Terminal::capabilityQuery(std::string_view request) {
    while (!request.empty()) {
        std::string name;
        std::string_view spelled;
        std::string value;
        if (fromHex(field(request), name)) {
            if (name == "TN") {
                spelled = "TN";
                value = settings.termName;
            } else if (const Capability* known = findCapability(name)) {
                spelled = known->name;
                value = known->value;
            }
        }
        if (spelled.empty()) {
            reply("\x1bP0+r\x1b\\");
            return;
        }
        reply("\x1bP1+r" + hexOf(spelled) + (value.empty() ? "" : "=" + hexOf(value)) + "\x1b\\");
    }
}
