#pragma once

#include <cstdint>

// A colour as the child chose it: the terminal's default, an entry of the
// 256-colour palette, or a direct RGB value. The palette resolves it.
class Color {
public:
    enum Kind : uint32_t { Default = 0, Indexed = 1, Rgb = 2 };

    constexpr Color() = default;
    static constexpr Color indexed(unsigned index) { return Color(Indexed << 24 | (index & 0xff)); }
    static constexpr Color rgb(unsigned r, unsigned g, unsigned b) {
        return Color(Rgb << 24 | (r & 0xff) << 16 | (g & 0xff) << 8 | (b & 0xff));
    }

    constexpr Kind kind() const { return Kind(bits >> 24); }
    constexpr unsigned index() const { return bits & 0xff; }
    constexpr uint32_t rgbValue() const { return bits & 0xffffff; }
    constexpr uint32_t raw() const { return bits; }
    constexpr bool operator==(const Color&) const = default;

private:
    constexpr explicit Color(uint32_t bits) : bits(bits) {}
    uint32_t bits = 0;
};

// Rendition flags of a cell. Wide marks the first cell of a character two
// cells wide, WideTail its second cell, which holds no character of its own.
enum CellAttr : uint16_t {
    Bold = 1 << 0,
    Faint = 1 << 1,
    Italic = 1 << 2,
    Underline = 1 << 3,
    Blink = 1 << 4,
    Inverse = 1 << 5,
    Invisible = 1 << 6,
    Strike = 1 << 7,
    DoubleUnderline = 1 << 8,
    // With Underline: the line's style (4:3, 4:4, 4:5); none of them is straight.
    CurlyUnderline = 1 << 9,
    DottedUnderline = 2 << 9,
    DashedUnderline = 3 << 9,
    Overline = 1 << 11,
    Wide = 1 << 14,
    WideTail = 1 << 15,
};
constexpr uint16_t underlineStyleMask = 3 << 9;
constexpr uint16_t anyUnderline = Underline | DoubleUnderline;
constexpr uint16_t renditionMask = 0x0fff;

// What printed text is drawn with. `decoration` numbers an entry of the
// terminal's Decorations (underline colour, hyperlink); 0 is none.
struct Pen {
    Color fg;
    Color bg;
    uint16_t attrs = 0;
    uint16_t decoration = 0;
    bool operator==(const Pen&) const = default;
};

// One character cell: the character (a space when blank), its colours and
// rendition. Combining marks live beside the cells, in their line.
struct Cell {
    char32_t ch = U' ';
    Color fg;
    Color bg;
    uint16_t attrs = 0;
    uint16_t decoration = 0;

    Pen pen() const { return {fg, bg, uint16_t(attrs & renditionMask), decoration}; }
    static Cell blank(const Pen& pen) { return {U' ', pen.fg, pen.bg, 0, 0}; }
    // A blank with only the background of the pen: what erasing leaves.
    static Cell erased(const Pen& pen) { return {U' ', Color(), pen.bg, 0, 0}; }
    bool isDefaultBlank() const {
        return ch == U' ' && attrs == 0 && fg == Color() && bg == Color() && decoration == 0;
    }
    bool operator==(const Cell&) const = default;
};
// The screen and every scrollback line expanded for the view are arrays of
// these: the decoration took the padding, the size must stay.
static_assert(sizeof(Cell) == 16);
