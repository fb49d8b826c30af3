/*
 * Splits a terminal's byte stream into text, controls, sequences and strings, and hands each to
 * the sink in input order. feed() takes plain text and CSI parameters in fast loops and sends
 * other bytes through handle(), which switches on the state. Sequence parts gather in `sequence`
 * and string bytes in `string`, both cleared when a new sequence starts. Decoded characters wait
 * in `text`, which must be flushed before anything else reaches the sink. State, sequence and
 * decoder carry over between feeds, so input may be split at any byte.
 */
#include "screen/parser/VtParser.h"

#include "screen/parser/VtSink.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr unsigned char ESC = 0x1b;
constexpr unsigned char CAN = 0x18;
constexpr unsigned char SUB = 0x1a;
constexpr unsigned char BEL = 0x07;

bool isFinal(unsigned char b) {
    return b >= 0x40 && b <= 0x7e;
}
bool isIntermediate(unsigned char b) {
    return b >= 0x20 && b <= 0x2f;
}
// These lie just above ":" and ";", so markers, parameter bytes, intermediates and finals do not
// overlap.
bool isMarker(unsigned char b) {
    return b >= 0x3c && b <= 0x3f;
}

} // namespace

size_t VtParser::feed(const char* bytes, size_t size) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const auto* end = p + size;
    // A stop asked for in an earlier feed must not hold up this one.
    stopping = false;
    while (p < end && !stopping) {
        // With a character half decoded, the next byte belongs to the decoder, so both shortcuts
        // are passed over.
        if (state == State::Ground && !decoder.pending()) {
            // Plain ASCII text is the bulk of most output: take it in one sweep.
            const auto* start = p;
            while (p < end && *p >= 0x20 && *p < 0x7f)
                ++p;
            if (p > start) {
                // Characters decoded earlier are still in the buffer and come before this run;
                // printAscii() bypasses that buffer.
                flushText();
                sink.printAscii(reinterpret_cast<const char*>(start), int(p - start));
            }
            p = decodeWhole(p, end);
            if (p == end || stopping)
                break;
        }
        // handle() accepts the same bytes with the same effect; markers, intermediates and
        // controls inside the sequence are left to it.
        if (state == State::CsiEntry || state == State::CsiParam) {
            // Parameters and the final byte of a CSI sequence, without a
            // trip through the state machine for each byte.
            while (p < end && ((*p >= '0' && *p <= '9') || *p == ';' || *p == ':')) {
                paramByte(*p++);
                state = State::CsiParam;
            }
            if (p == end)
                break;
            if (isFinal(*p)) {
                dispatchCsi(*p++);
                continue;
            }
        }
        handle(*p++);
    }
    // No text is held back between feeds; only an unfinished character or sequence is.
    flushText();
    return size_t(p - reinterpret_cast<const unsigned char*>(bytes));
}

// Two- and three-byte characters that lie whole in the input are decoded
// here at once; everything else goes through the decoder a byte at a time.
const unsigned char* VtParser::decodeWhole(const unsigned char* p, const unsigned char* end) {
    while (p < end) {
        const unsigned char lead = *p;
        // The lead and range tests match those in Utf8Decoder::push(), so overlong forms and
        // surrogates do not get through here. Where a test fails, p stays on the lead byte and the
        // decoder deals with it. An E2 as the last byte of the input, for example, goes to the
        // decoder and waits there for the next feed.
        if (lead >= 0xc2 && lead <= 0xdf && end - p >= 2 && (p[1] & 0xc0) == 0x80) {
            const char32_t ch = char32_t(lead & 0x1f) << 6 | (p[1] & 0x3f);
            if (ch >= 0xa0) // C1 controls encoded as UTF-8 are not acted on
                printChar(ch);
            p += 2;
        } else if (lead >= 0xe0 && lead <= 0xef && end - p >= 3 && (p[1] & 0xc0) == 0x80 &&
                   (p[2] & 0xc0) == 0x80 && (lead != 0xe0 || p[1] >= 0xa0) &&
                   (lead != 0xed || p[1] <= 0x9f)) {
            printChar(char32_t(lead & 0x0f) << 12 | char32_t(p[1] & 0x3f) << 6 | (p[2] & 0x3f));
            p += 3;
        } else {
            break;
        }
    }
    return p;
}

void VtParser::reset() {
    // The replacement character has to enter the buffer before the flush below, or it would wait
    // for later text.
    if (const char32_t ch = decoder.finish())
        printChar(ch);
    flushText();
    enter(State::Ground);
}

void VtParser::handle(unsigned char byte) {
    if (state == State::Ground) {
        ground(byte);
        return;
    }
    // These three act the same in every state but ground.
    if (byte == CAN || byte == SUB) {
        if (state == State::OscString || state == State::DcsPassthrough)
            string.clear();
        enter(State::Ground);
        return;
    }
    // ST is ESC followed by a backslash, so a string already ends at the ESC; the backslash then
    // arrives at the sink as an escape sequence of its own. endString() must run before enter(),
    // which clears the string and the sequence that it hands on.
    if (byte == ESC) {
        if (state == State::OscString)
            endString(false);
        else if (state == State::DcsPassthrough)
            endString(false);
        enter(State::Escape);
        return;
    }
    switch (state) {
    case State::Ground:
        break;
    case State::Escape:
        // Controls act at once in the middle of an ESC or CSI sequence, and the sequence then goes
        // on where it was. The introducers tested below lie within 0x30-0x7e, so they must come
        // before the general dispatch.
        if (byte < 0x20)
            execute(byte);
        else if (isIntermediate(byte)) {
            collect(byte);
            state = State::EscapeIntermediate;
        } else if (byte == '[')
            enter(State::CsiEntry);
        else if (byte == ']')
            enter(State::OscString);
        else if (byte == 'P')
            enter(State::DcsEntry);
        else if (byte == 'X' || byte == '^' || byte == '_')
            enter(State::IgnoredString);
        else if (byte >= 0x30 && byte <= 0x7e)
            dispatchEscape(byte);
        break;
    case State::EscapeIntermediate:
        if (byte < 0x20)
            execute(byte);
        else if (isIntermediate(byte))
            collect(byte);
        else if (byte >= 0x30 && byte <= 0x7e)
            dispatchEscape(byte);
        break;
    case State::CsiEntry:
    case State::CsiParam:
        if (byte < 0x20)
            execute(byte);
        else if (paramByte(byte))
            state = State::CsiParam;
        else if (isMarker(byte)) {
            // A marker counts only as the first byte: "CSI ? 25 h" keeps it, while "CSI 25 ? h" is
            // consumed up to the "h" and not dispatched.
            if (state == State::CsiEntry) {
                sequence.marker = char(byte);
                state = State::CsiParam;
            } else {
                state = State::CsiIgnore;
            }
        } else if (isIntermediate(byte)) {
            collect(byte);
            state = State::CsiIntermediate;
        } else if (isFinal(byte))
            dispatchCsi(byte);
        break;
    case State::CsiIntermediate:
        if (byte < 0x20)
            execute(byte);
        else if (isIntermediate(byte))
            collect(byte);
        else if (isFinal(byte))
            dispatchCsi(byte);
        else if (byte >= 0x30 && byte <= 0x3f)
            state = State::CsiIgnore;
        break;
    case State::CsiIgnore:
        if (byte < 0x20)
            execute(byte);
        else if (isFinal(byte))
            enter(State::Ground);
        break;
    case State::DcsEntry:
    case State::DcsParam:
        // Unlike in CSI sequences, controls in the head of a DCS sequence are swallowed.
        if (byte < 0x20)
            break;
        if (paramByte(byte))
            state = State::DcsParam;
        else if (isMarker(byte)) {
            if (state == State::DcsEntry) {
                sequence.marker = char(byte);
                state = State::DcsParam;
            } else {
                state = State::DcsIgnore;
            }
        } else if (isIntermediate(byte)) {
            collect(byte);
            state = State::DcsIntermediate;
        } else if (isFinal(byte)) {
            // The final byte of a DCS sequence opens its data. The finished sequence has to stay
            // untouched until endString() passes it on together with that data.
            endParams();
            sequence.final = char(byte);
            state = tooManyIntermediates ? State::DcsIgnore : State::DcsPassthrough;
        }
        break;
    case State::DcsIntermediate:
        if (byte < 0x20)
            break;
        if (isIntermediate(byte))
            collect(byte);
        else if (isFinal(byte)) {
            endParams();
            sequence.final = char(byte);
            state = tooManyIntermediates ? State::DcsIgnore : State::DcsPassthrough;
        } else if (byte >= 0x30 && byte <= 0x3f)
            state = State::DcsIgnore;
        break;
    case State::DcsPassthrough:
        // Control bytes, BEL included, are kept as data here; only ESC, CAN and SUB, caught above,
        // leave this state.
        if (byte != 0x7f)
            stringByte(byte);
        break;
    case State::DcsIgnore:
    case State::IgnoredString:
        break;
    case State::OscString:
        // endString() tells OSC from DCS by the state, so Ground is set after it. Other controls
        // inside an OSC string are dropped.
        if (byte == BEL) {
            endString(true);
            state = State::Ground;
        } else if (byte >= 0x20)
            stringByte(byte);
        break;
    }
}

void VtParser::ground(unsigned char byte) {
    if (decoder.pending() || byte >= 0x80) {
        char32_t ch = 0;
        switch (decoder.push(byte, ch)) {
        case Utf8Decoder::NeedMore:
            return;
        case Utf8Decoder::Invalid:
            // The byte that broke the character is handled afresh. The decoder has been reset by
            // then, so this goes only one level deep, and an ESC here still starts a sequence.
            printChar(ch);
            handle(byte);
            return;
        case Utf8Decoder::Decoded:
        case Utf8Decoder::InvalidByte:
            if (ch >= 0x80) {
                // C1 controls encoded as UTF-8 are not acted on.
                if (ch >= 0xa0)
                    printChar(ch);
                return;
            }
            break; // an ASCII byte after a completed character: below
        }
    }
    if (byte < 0x20) {
        if (byte == ESC) {
            // Text is flushed on leaving Ground, which is why the dispatch methods can call the
            // sink without flushing first.
            flushText();
            enter(State::Escape);
        } else {
            execute(byte);
        }
    } else if (byte < 0x7f) {
        printChar(byte);
    }
}

void VtParser::printChar(char32_t ch) {
    text[textLength++] = ch;
    // Flushing as soon as the buffer is full leaves room for the next character, so the write
    // above needs no check.
    if (textLength == textCapacity)
        flushText();
}

void VtParser::flushText() {
    if (textLength == 0)
        return;
    const int n = textLength;
    // Cleared before the call, so a flush made from within the sink does not print the same text
    // again.
    textLength = 0;
    sink.print(text, n);
}

void VtParser::execute(unsigned char byte) {
    // Keeps a line feed, say, behind the text that came before it.
    flushText();
    sink.execute(byte);
}

// States that begin something new must be entered through here, so that nothing of the last
// sequence is left. Assigning `state` directly keeps what has been collected, as the steps within
// one sequence need.
void VtParser::enter(State next) {
    state = next;
    switch (next) {
    case State::Escape:
    case State::CsiEntry:
    case State::DcsEntry:
        clearSequence();
        break;
    case State::OscString:
        string.clear();
        stringCut = false;
        break;
    default:
        break;
    }
}

void VtParser::clearSequence() {
    // Only what says how much of the arrays is in use: values beyond count
    // are never read.
    sequence.marker = 0;
    sequence.intermediateCount = 0;
    // The array has one element more than can be collected, so it stays zero-terminated.
    std::fill(std::begin(sequence.intermediates), std::end(sequence.intermediates), 0);
    sequence.final = 0;
    sequence.count = 0;
    tooManyIntermediates = false;
    paramStarted = false;
    paramDropped = false;
    nextIsSub = false;
    lastWasSeparator = false;
    string.clear();
    // A long clipboard string leaves no megabyte behind.
    if (string.capacity() > 4 * maxStringBytes)
        string.shrink_to_fit();
    stringCut = false;
}

// A third intermediate is not stored, only noted. The sequence is still read to its end, but the
// sink does not get it.
void VtParser::collect(unsigned char byte) {
    if (sequence.intermediateCount < VtSequence::maxIntermediates)
        sequence.intermediates[sequence.intermediateCount++] = char(byte);
    else
        tooManyIntermediates = true;
}

// For "38:2;5" the values become 38, 2 and 5, with subParam set for the 2 alone. The first digit
// opens an entry, later digits extend it, and a separator closes it and decides whether the next
// one is a sub-parameter.
bool VtParser::paramByte(unsigned char byte) {
    if (byte >= '0' && byte <= '9') {
        if (!paramStarted) {
            paramStarted = true;
            // With all 32 places taken, a further number is read and thrown away. Without this
            // flag its digits would be added to the last stored value.
            paramDropped = sequence.count == VtSequence::maxParams;
            if (!paramDropped) {
                sequence.subParam[sequence.count] = nextIsSub;
                sequence.values[sequence.count++] = 0;
            }
        }
        if (!paramDropped) {
            int& v = sequence.values[sequence.count - 1];
            // Clamping at each digit keeps the product small: at most 65535 * 10 + 9, far inside
            // an int.
            v = std::min(VtSequence::maxValue, v * 10 + (byte - '0'));
        }
        lastWasSeparator = false;
        return true;
    }
    if (byte == ';' || byte == ':') {
        if (!paramStarted)
            pushEmptyParam();
        paramStarted = false;
        nextIsSub = byte == ':';
        lastWasSeparator = true;
        return true;
    }
    return false;
}

// A separator with nothing before it, or nothing after it at the end, leaves
// an empty parameter: "CSI ; 5 H" is row default, column 5.
void VtParser::pushEmptyParam() {
    // The -1 marks the entry as empty, so that param() gives the fallback, while a written 0 stays
    // 0.
    if (sequence.count < VtSequence::maxParams) {
        sequence.subParam[sequence.count] = nextIsSub;
        sequence.values[sequence.count++] = -1;
    }
}

void VtParser::endParams() {
    // "CSI 5 ; H" ends with the values 5 and -1; "CSI H" has no separator and keeps a count of 0.
    // Clearing the flag keeps a second call from adding another entry.
    if (lastWasSeparator)
        pushEmptyParam();
    lastWasSeparator = false;
}

void VtParser::dispatchEscape(unsigned char final) {
    // Set before the early return, so a sequence that is dropped also ends here and the next byte
    // is text again.
    state = State::Ground;
    if (tooManyIntermediates)
        return;
    sequence.final = char(final);
    sink.escape(sequence);
}

void VtParser::dispatchCsi(unsigned char final) {
    state = State::Ground;
    if (tooManyIntermediates)
        return;
    // Must come before the sink call, or a trailing empty parameter would be missing from the
    // count.
    endParams();
    sequence.final = char(final);
    sink.csi(sequence);
}

void VtParser::stringByte(unsigned char byte) {
    // The prefix is complete after three bytes, long before the smaller bound matters, so the
    // larger one applies in time. Bytes past the bound are still consumed but only set stringCut.
    const bool clipboard =
        state == State::OscString && string.size() >= 3 && string.compare(0, 3, "52;") == 0;
    if (string.size() < (clipboard ? maxClipboardBytes : maxStringBytes))
        string += char(byte);
    else
        stringCut = true;
}

void VtParser::endString(bool bel) {
    // An OSC string that was cut is handed on with its flag, a DCS string that was cut is not
    // handed on at all. The sink gets a view of `string`, which is cleared below, so it must copy
    // whatever it wants to keep.
    if (state == State::OscString) {
        sink.osc(string, stringCut, bel);
    } else if (!stringCut) {
        sink.dcs(sequence, string);
    }
    string.clear();
    // A long clipboard string leaves no megabyte behind.
    if (string.capacity() > 4 * maxStringBytes)
        string.shrink_to_fit();
    stringCut = false;
}
