#pragma once

#include "screen/parser/Utf8Decoder.h"
#include "screen/parser/VtSequence.h"

#include <cstddef>
#include <string>

class VtSink;

// The child's bytes to structure: printable text (UTF-8 decoded), C0
// controls, ESC sequences, CSI sequences with parameters and intermediates,
// OSC and DCS strings up to BEL or ST; SOS, PM and APC strings are consumed.
// It follows the state diagram of DEC's parsers (VT500 series): unknown input
// is consumed, never an error, and the state survives from one feed to the
// next. Strings and parameters are bounded, so no input grows memory.
class VtParser {
public:
    // OSC and DCS strings are kept up to this many bytes.
    static constexpr size_t maxStringBytes = 4096;
    // OSC 52 carries a clipboard's text: it may be longer.
    static constexpr size_t maxClipboardBytes = 1024 * 1024;

    explicit VtParser(VtSink& sink) : sink(sink) {}

    // Returns how many bytes were taken: all of them, unless the sink called
    // stop() meanwhile; then the parser stops after the sequence or text run
    // it was handing on, and the rest is for a later feed.
    size_t feed(const char* bytes, size_t size);
    // Called by the sink during feed().
    void stop() { stopping = true; }
    // Whatever the parser holds is abandoned: a partial character is printed
    // as U+FFFD, a partial sequence is dropped.
    void reset();

private:
    enum class State {
        Ground,
        Escape,
        EscapeIntermediate,
        CsiEntry,
        CsiParam,
        CsiIntermediate,
        CsiIgnore,
        DcsEntry,
        DcsParam,
        DcsIntermediate,
        DcsPassthrough,
        DcsIgnore,
        OscString,
        IgnoredString, // SOS, PM, APC
    };

    void ground(unsigned char byte);
    const unsigned char* decodeWhole(const unsigned char* p, const unsigned char* end);
    void printChar(char32_t ch);
    void flushText();
    void execute(unsigned char byte);
    void enter(State next);
    void clearSequence();
    void collect(unsigned char byte);
    void param(unsigned char byte);
    // Returns whether the byte was a parameter byte (digits, ";", ":").
    bool paramByte(unsigned char byte);
    void pushEmptyParam();
    void endParams();
    void dispatchEscape(unsigned char final);
    void dispatchCsi(unsigned char final);
    void endString(bool bel);
    void stringByte(unsigned char byte);
    void handle(unsigned char byte);

    VtSink& sink;
    State state = State::Ground;
    Utf8Decoder decoder;
    VtSequence sequence;
    bool tooManyIntermediates = false;
    bool paramStarted = false;
    bool paramDropped = false;
    bool nextIsSub = false;
    bool lastWasSeparator = false;
    std::string string;
    bool stringCut = false;
    bool stopping = false;

    static constexpr int textCapacity = 1024;
    char32_t text[textCapacity];
    int textLength = 0;
};
