// The interpreter of the child's output: printable runs, control characters
// and the escape sequences that are carried out.
#include "screen/TextArea.h"

#include "app/utils.h"
#include "options/Options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>

namespace {

int clampToInt(qint64 value) {
    return int(std::clamp<qint64>(value, INT_MIN, INT_MAX));
}

// Parameters beyond int are clamped before they reach the cursor arithmetic.
qint64 clampedArg(unsigned long value) {
    return qint64(std::min<unsigned long>(value, INT_MAX));
}

const QColor& tableColor(unsigned long index) {
    static const std::array<QColor, 8> colors = [] {
        std::array<QColor, 8> table;
        table[0].setRgb(0, 0, 0);       // black
        table[1].setRgb(255, 0, 0);     // red
        table[2].setRgb(0, 255, 0);     // green
        table[3].setRgb(255, 255, 0);   // yellow
        table[4].setRgb(0, 0, 255);     // blue
        table[5].setRgb(255, 0, 255);   // magenta
        table[6].setRgb(0, 255, 255);   // cyan
        table[7].setRgb(255, 255, 255); // white
        return table;
    }();
    return colors[index];
}

// Plain digits are read here; anything else (signs, spaces, numbers beyond
// unsigned long) as QString::toULong reads it, 0 when it is no number.
unsigned long parameterValue(QStringView piece) {
    if (piece.size() <= 18) {
        unsigned long value = 0;
        bool digits = true;
        for (const QChar c : piece) {
            digits = digits && c >= u'0' && c <= u'9';
            value = value * 10 + (c.unicode() - u'0');
        }
        if (digits)
            return value;
    }
    return piece.toULong(nullptr, 10);
}

std::string hexNumber(unsigned value) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value, 16).ptr;
    return std::string(digits, end);
}

// As the log shows a QString: Latin-1, up to the first NUL.
std::string latin1(const QString& text) {
    return std::string(text.toLatin1().constData());
}

bool isIntroducer(char16_t c) {
    return c == '[' || c == ']' || c == '%' || c == '(' || c == ')';
}

} // namespace

void TextArea::print(const QString& text) {
    std::lock_guard lock(stateMutex);
    // Whatever happens, the lines collected so far reach the log.
    struct DiagnosticsFlush {
        TextArea* area;
        ~DiagnosticsFlush() { area->flushDiagnostics(); }
    } flushAtEnd{this};
    if (opts::getVarAs<bool>("log"))
        appendToLog(text);
    if (firstLineNo > lineNumberLimit)
        renumberLines();
    {
        QMutexLocker drawLock(&drawMutex);
        drawing = true;
        cursorEnabled = false;
        printText(text);
        cursorEnabled = true;
        if (!repaintPending)
            showLine(cursor.y);
        drawing = false;
    }
    if (repaintPending)
        showEntireArea();
}

// The character walk. A run of printable characters is drawn as one piece
// when something other than printable text comes, at a wrap and at the end;
// the index one past the end reads as a NUL, which ends the last run.
void TextArea::printText(const QString& text) {
    const QChar* const chars = text.constData();
    const qsizetype length = text.size();
    qsizetype runStart = 0;
    ConPoint runPos = cursor;
    const auto drawRun = [&](qsizetype end) {
        if (runStart < end)
            renderText(runPos, QStringView(chars + runStart, end - runStart));
    };

    showLine(cursor.y);
    for (qsizetype i = 0; i <= length; ++i) {
        const char16_t ch = i < length ? chars[i].unicode() : 0;
        const int lineBefore = cursor.y;
        const bool wrapPending = cursor.x >= lineSize.width;
        if (ch > 31 && ctrlState == Text) {
            // The second half of a surrogate pair belongs to the cell of the first.
            if (QChar::isLowSurrogate(ch) && i > runStart && chars[i - 1].isHighSurrogate())
                continue;
            if (wrapPending) {
                drawRun(i);
                lf();
                goToBounded(cursor.y, 0);
                if (cursor.y != lineBefore)
                    showLine(lineBefore);
                runPos = cursor;
                runStart = i;
            }
            cursor.x += 1;
            continue;
        }
        if (ch > 31 && ctrlState == AfterEscape) {
            ctrlIntro = QChar(ch);
            ctrlState = isIntroducer(ch) ? InSequence : SequenceReady;
        } else if (ch > 31) {
            if (QChar::isLetter(ch)) {
                ctrlFinal = QChar(ch);
                ctrlState = SequenceReady;
            } else if (ctrlArgsText.size() < maxCtrlArgsText) {
                ctrlArgsText += QChar(ch);
            }
        } else {
            drawRun(i);
            controlCharacter(ch);
        }
        if (ctrlState == SequenceReady) {
            ctrlProcess();
            ctrlState = Text;
        }
        if (cursor.y != lineBefore)
            showLine(lineBefore);
        runPos = cursor;
        runStart = i + 1;
    }
}

void TextArea::diagnose(std::string_view text) {
    static const std::string label = levelLabel("INFO");
    diagnostics += label;
    diagnostics += text;
    diagnostics += '\n';
    // Outside print() nothing would flush it; a long text is flushed in pieces.
    constexpr size_t flushSize = 64 * 1024;
    if (!drawing || diagnostics.size() >= flushSize)
        flushDiagnostics();
}

void TextArea::flushDiagnostics() {
    if (diagnostics.empty())
        return;
    diagnostics.pop_back(); // writeLogLine ends the last line
    writeLogLine(diagnostics);
    diagnostics.clear();
}

void TextArea::controlCharacter(char16_t ch) {
    switch (ch) {
    case 0: // NUL
        break;
    case 8: // BS: one column left, nothing erased
        goToBounded(cursor.y, cursor.x - 1);
        break;
    case 9: { // TAB: the next multiple of tabSize right of the cursor
        const qint64 x = cursor.x;
        goToBounded(cursor.y, clampToInt(x - x % tabSize + tabSize));
        break;
    }
    case 10: // LF, which returns to column 0 as well
        lf();
        goToBounded(cursor.y, 0);
        break;
    case 13: // CR; two in a row may clear the line
        diagnose("<CR><CR> ( \\x0d\\x0d )");
        if (crCrClearsLine && cursor.x == 0)
            eraseInCurLine(WholeLine);
        goToBounded(cursor.y, 0);
        break;
    case 27: // ESC: a sequence being collected is abandoned
        ctrlState = AfterEscape;
        break;
    default:
        diagnose("Unsupported special char: # 0x" + hexNumber(ch));
        break;
    }
}

void TextArea::ctrlProcess() {
    ctrlParseArgs();
    if (ctrlIntro == u'[') {
        switch (ctrlFinal.unicode()) {
        case 'A': // CUU
            ctrlGo(0);
            break;
        case 'B': // CUD
            ctrlGo(1);
            break;
        case 'C': // CUF
            ctrlGo(2);
            break;
        case 'D': // CUB
            ctrlGo(3);
            break;
        case 'H': // CUP
        case 'f': // HVP
            ctrlGo(4);
            break;
        case 'J': // ED
            ctrlEraseScreen();
            break;
        case 'K': // EL
            ctrlEraseLine();
            break;
        case 'm': // SGR
            ctrlSetAttrs();
            break;
        default:
            diagnose("Unsupported control sequence: ESC [ " + std::string(1, ctrlFinal.toLatin1()));
            break;
        }
    }
    ctrlArgsText.resize(0);
}

// Parameters are separated by ";"; empty ones are left out, so later ones
// move forward, and a piece that is not a number counts as 0.
void TextArea::ctrlParseArgs() {
    ctrlArgs.clear();
    const QStringView all(ctrlArgsText);
    qsizetype start = 0;
    while (start <= all.size()) {
        qsizetype end = all.indexOf(u';', start);
        if (end < 0)
            end = all.size();
        if (end > start)
            ctrlArgs.push_back(parameterValue(all.mid(start, end - start)));
        start = end + 1;
    }
}

unsigned long TextArea::ctrlGetArg(unsigned i) const {
    return i < ctrlArgs.size() ? ctrlArgs[i] : 0;
}

void TextArea::ctrlGo(unsigned direction) {
    const auto countOrOne = [](unsigned long value) {
        return value == 0 ? qint64(1) : clampedArg(value);
    };
    const qint64 n = countOrOne(ctrlGetArg(0));
    switch (direction) {
    case 0:
        goToBounded(clampToInt(cursor.y - n), cursor.x);
        break;
    case 1:
        goToBounded(clampToInt(cursor.y + n), cursor.x);
        break;
    case 2:
        goToBounded(cursor.y, clampToInt(cursor.x + n));
        break;
    case 3:
        goToBounded(cursor.y, clampToInt(cursor.x - n));
        break;
    case 4: // rows count from the top of the live screen, not of the view
        goToBounded(clampToInt(screenOrigin.y + n - 1),
                    clampToInt(screenOrigin.x + countOrOne(ctrlGetArg(1)) - 1));
        break;
    default:
        break;
    }
}

void TextArea::ctrlSetAttrs() {
    if (ctrlArgs.empty())
        ctrlArgs.push_back(0);
    for (const unsigned long p : ctrlArgs) {
        if (p == 0) {
            attrs = defaultAttrs;
        } else if (p == 1 || (p >= 40 && p <= 47)) {
            // bold and background colours are accepted and not shown
        } else if (p == 7) {
            const QColor text = attrs.pen.color();
            attrs.pen.setColor(attrs.textBackground);
            attrs.textBackground = text;
        } else if (p >= 30 && p <= 37) {
            attrs.pen.setColor(tableColor(p - 30));
        } else {
            diagnose("Unsupported control sequence: ESC [ " + latin1(ctrlArgsText) + " m");
        }
    }
}

void TextArea::ctrlEraseScreen() {
    switch (ctrlGetArg(0)) {
    case 0:
        eraseInCurLine(CursorToLineEnd);
        eraseLines(cursor.y + 1, screenBottom());
        break;
    case 1:
        eraseInCurLine(LineStartToCursor);
        eraseLines(screenOrigin.y, cursor.y - 1);
        break;
    case 2:
        eraseLines(screenOrigin.y, screenBottom());
        break;
    default:
        break;
    }
    showEntireArea();
}

void TextArea::ctrlEraseLine() {
    if (ctrlGetArg(0) == 0)
        eraseInCurLine(WholeLine);
    else
        diagnose("Unsupported control sequence: ESC [ " + latin1(ctrlArgsText) + " K");
}

// Only the whole line is erased; erasing part of it is reported.
void TextArea::eraseInCurLine(EraseType type) {
    if (type != WholeLine) {
        diagnose("Unsupported erasing type: " + std::to_string(int(type)));
        return;
    }
    storedLine(cursor.y).fill(attrs.eraseColor);
    showEntireArea();
}
