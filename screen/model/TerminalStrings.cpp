// OSC and DCS strings: the title, colour queries, the clipboard and status
// requests. Output can come from anywhere (a file, a remote host), so no
// answer carries text that output chose.
#include "screen/model/Terminal.h"

#include "screen/model/TerminalHost.h"
#include "screen/parser/Utf8Decoder.h"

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
    case 4: // palette entries: only queries are answered
        while (!rest.empty()) {
            int index = -1;
            const bool valid = toNumber(field(rest), index) && index >= 0 && index < 256;
            if (field(rest) == "?" && valid)
                colorQuery(4, unsigned(index), bel);
        }
        break;
    case 10: // the text colour, then (with more "?") background and cursor
    case 11:
    case 12:
        for (int which = command; !rest.empty() && which <= 12; ++which)
            if (field(rest) == "?")
                colorQuery(which, 0, bel);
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
    } else {
        rgb = colors.foreground();
    }
    reply(head + rgbSpec(rgb) + (bel ? "\x07" : "\x1b\\"));
}

// The title reaches the window system cut to the bound (at a character's
// end) and without control characters.
void Terminal::setTitle(std::string_view text, bool cut) {
    (void)cut;
    std::string clean;
    Utf8Decoder decoder;
    decoder.decode(text.data(), text.size(), [&](char32_t ch) {
        if (ch >= 0x20 && ch != 0x7f && (ch < 0x80 || ch >= 0xa0) && ch != 0xfffd)
            Utf8Decoder::append(clean, ch);
    });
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
        reply("\x1bP0+r\x1b\\"); // XTGETTCAP: no capability is reported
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
        answer = "4 q";
    if (answer.empty())
        reply("\x1bP0$r\x1b\\");
    else
        reply("\x1bP1$r" + answer + "\x1b\\");
}
