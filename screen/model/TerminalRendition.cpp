// SGR — select graphic rendition, and the pen as a report of it.
#include "screen/model/Terminal.h"

#include <string>

// 38 and 48 (and 58): "5;n" or "2;r;g;b", with semicolons or colons (the
// colon form may carry a colour space before r). Returns how many parameters
// after i it used.
int Terminal::extendedColor(const VtSequence& s, int i, Color& out) {
    // A lone 38 at the end of the sequence uses nothing more and leaves out as it was.
    if (i + 1 >= s.count)
        return 0;
    const bool colons = s.subParam[i + 1];
    const int kind = s.param(i + 1);
    // 38;5 with no index after it falls through to the final return, which still uses up the 5 so
    // that the caller does not take it for blink.
    if (kind == 5 && i + 2 < s.count) {
        out = Color::indexed(unsigned(std::min(255, s.param(i + 2))));
        return 2;
    }
    if (kind == 2) {
        // With colons, four values after the 2 mean a colour space comes first.
        int first = i + 2;
        if (colons) {
            // Counts the values joined by colons after the 2: 38:2:10:20:30 gives 3 and red is the
            // first of them, while 38:2:0:10:20:30 gives 4 and red is one further on.
            int given = 0;
            while (first + given < s.count && s.subParam[first + given])
                ++given;
            if (given >= 4)
                ++first;
        }
        // With too few components the colour stays unchanged and the rest of the sequence is used
        // up: 38;2;10;20 returns 3, so 10 and 20 are not run as attributes.
        if (first + 2 >= s.count)
            return s.count - 1 - i;
        out = Color::rgb(unsigned(std::min(255, s.param(first))),
                         unsigned(std::min(255, s.param(first + 1))),
                         unsigned(std::min(255, s.param(first + 2))));
        return first + 2 - i;
    }
    return 1;
}

// Applies the parameters to the pen from left to right, so later ones win: 1;0 ends with a reset
// pen, 0;1 with a bold one.
void Terminal::selectGraphicRendition(const VtSequence& s) {
    // A sequence without parameters still makes one pass, because CSI m is a request too: it means
    // reset.
    const int count = std::max(1, s.count);
    for (int i = 0; i < count; ++i) {
        const int p = s.param(i);
        // Sub-parameters of one attribute are taken with it.
        const auto skipSubs = [&] {
            // Stops on the last sub-parameter, since the loop's own ++i takes the step past it.
            while (i + 1 < s.count && s.subParam[i + 1])
                ++i;
        };
        switch (p) {
        case 0:
            pen = Pen();
            break;
        case 1:
            pen.attrs |= Bold;
            break;
        case 2:
            pen.attrs |= Faint;
            break;
        case 3:
            pen.attrs |= Italic;
            break;
        case 4: // with a sub-parameter: 0 none, 2 double, others single
            // Only a colon makes the next value a style: 4:2 is a double underline, but 4;2 is
            // underline and then faint.
            if (i + 1 < s.count && s.subParam[i + 1]) {
                const int style = s.param(i + 1);
                // Both bits go first, so the new style replaces the old one and 4:0 leaves
                // neither.
                pen.attrs &= uint16_t(~(Underline | DoubleUnderline));
                if (style == 2)
                    pen.attrs |= DoubleUnderline;
                else if (style != 0)
                    pen.attrs |= Underline;
                skipSubs();
            } else {
                pen.attrs |= Underline;
            }
            break;
        case 5: // kept for the settings reported back, never drawn blinking
            pen.attrs |= Blink;
            trace("Unsupported control sequence: ESC [ " + describe(s) + " m");
            break;
        case 7:
            pen.attrs |= Inverse;
            break;
        case 8:
            pen.attrs |= Invisible;
            break;
        case 9:
            pen.attrs |= Strike;
            break;
        case 21:
            pen.attrs |= DoubleUnderline;
            break;
        case 22:
            // Bold and faint share this one off code, so both are cleared.
            pen.attrs &= uint16_t(~(Bold | Faint));
            break;
        case 23:
            pen.attrs &= uint16_t(~Italic);
            break;
        case 24:
            pen.attrs &= uint16_t(~(Underline | DoubleUnderline));
            break;
        case 25:
            pen.attrs &= uint16_t(~Blink);
            break;
        case 27:
            pen.attrs &= uint16_t(~Inverse);
            break;
        case 28:
            pen.attrs &= uint16_t(~Invisible);
            break;
        case 29:
            pen.attrs &= uint16_t(~Strike);
            break;
        case 38:
            // Skips the colour's own values; otherwise the 5 and 1 of 38;5;1 would also set blink
            // and bold.
            i += extendedColor(s, i, pen.fg);
            break;
        case 39:
            pen.fg = Color();
            break;
        case 48:
            i += extendedColor(s, i, pen.bg);
            break;
        case 49:
            pen.bg = Color();
            break;
        case 58: { // underline colour: accepted, drawn in the text colour
            // Parsed only to learn how many parameters to step over.
            Color ignored;
            i += extendedColor(s, i, ignored);
            break;
        }
        // No underline colour is kept, so there is nothing to reset; the case keeps 59 out of the
        // trace below.
        case 59:
            break;
        default:
            if (p >= 30 && p <= 37)
                pen.fg = Color::indexed(unsigned(p - 30));
            else if (p >= 40 && p <= 47)
                pen.bg = Color::indexed(unsigned(p - 40));
            else if (p >= 90 && p <= 97)
                pen.fg = Color::indexed(unsigned(p - 90 + 8));
            else if (p >= 100 && p <= 107)
                pen.bg = Color::indexed(unsigned(p - 100 + 8));
            else
                trace("Unsupported control sequence: ESC [ " + describe(s) + " m");
            skipSubs();
            break;
        }
    }
}

namespace {

// Reverses the colour cases of selectGraphicRendition; base is 30 for the text and 40 for the
// background, and base + 8 is the extended form.
void appendColor(std::string& out, Color color, int base) {
    switch (color.kind()) {
    case Color::Indexed:
        // With base 30, index 1 gives 31, index 9 gives 91 and index 200 gives 38;5;200.
        if (color.index() < 8)
            out += ";" + std::to_string(base + int(color.index()));
        else if (color.index() < 16)
            out += ";" + std::to_string(base + 60 + int(color.index()) - 8);
        else
            out += ";" + std::to_string(base + 8) + ";5;" + std::to_string(color.index());
        break;
    case Color::Rgb:
        out += ";" + std::to_string(base + 8) + ";2;" + std::to_string(color.rgbValue() >> 16) +
               ";" + std::to_string(color.rgbValue() >> 8 & 0xff) + ";" +
               std::to_string(color.rgbValue() & 0xff);
        break;
    // A default colour needs no code, because the report starts with a reset.
    default:
        break;
    }
}

} // namespace

// The pen as the parameters of an SGR that sets it: numbers only.
std::string Terminal::sgrReport() const {
    // The leading 0 clears whatever was set before, so only what differs from a fresh pen has to
    // follow: bold text in colour 1 gives 0;1;31.
    std::string out = "0";
    // Each code must be one that selectGraphicRendition turns into the same bit, or the report
    // would not restore the pen.
    static constexpr struct {
        uint16_t attr;
        const char* code;
    } flags[] = {{Bold, ";1"},      {Faint, ";2"},  {Italic, ";3"},
                 {Underline, ";4"}, {Blink, ";5"},  {Inverse, ";7"},
                 {Invisible, ";8"}, {Strike, ";9"}, {DoubleUnderline, ";21"}};
    for (const auto& flag : flags)
        if (pen.attrs & flag.attr)
            out += flag.code;
    appendColor(out, pen.fg, 30);
    appendColor(out, pen.bg, 40);
    return out;
}
