// Bytes to structure: what the parser hands on for text, controls, ESC, CSI,
// OSC and DCS, with bounds, cancels and any split between reads.
#include "TerminalProbe.h"

#include "screen/parser/VtParser.h"
#include "screen/parser/VtSink.h"

#include <QTest>

namespace {

// Writes every event as one line: "text ab", "exec 0d", "esc (B",
// "csi ? [1;;3:4] $ p", "osc bel 0;title", "dcs [1] $ q m". Text of
// consecutive prints is joined, so a split read gives the same lines.
class RecordingSink : public VtSink {
public:
    // Read directly by the tests once the input has been fed.
    QStringList events;

    // Joins a piece to the last event only if that is text as well, so any control or sequence in
    // between starts a new line. The prefix is a sure sign, since the other events begin with
    // words of their own.
    void print(const char32_t* text, int length) override {
        const QString piece = QString::fromUcs4(text, length);
        if (!events.isEmpty() && events.last().startsWith("text "))
            events.last() += piece;
        else
            events << "text " + piece;
    }
    // Two hex digits with a leading zero: a line feed becomes "exec 0a".
    void execute(char32_t control) override {
        events << QString("exec %1").arg(uint(control), 2, 16, QChar('0'));
    }
    // Intermediates and final stand together without a space, as in "esc (B"; describe() separates
    // them.
    void escape(const VtSequence& s) override {
        events << "esc " +
                      QString::fromLatin1(s.intermediate().data(),
                                          qsizetype(s.intermediate().size())) +
                      QChar(s.final);
    }
    void csi(const VtSequence& s) override { events << "csi " + describe(s); }
    // Records which terminator ended the string and whether it was cut for its length, so "osc st
    // 2;title" and "osc bel 2;title" are different events.
    void osc(std::string_view text, bool cut, bool bel) override {
        events << QString("osc %1%2 ").arg(bel ? "bel" : "st", cut ? " cut" : "") +
                      QString::fromUtf8(text.data(), qsizetype(text.size()));
    }
    void dcs(const VtSequence& s, std::string_view data) override {
        events << "dcs " + describe(s) + " " +
                      QString::fromUtf8(data.data(), qsizetype(data.size()));
    }

    // Keeps an omitted value apart from zero: a negative value is printed as nothing. In
    // "38:2::10" the third value is omitted and subParam is set for the last three, which gives
    // the colons back. With count 0 the brackets are empty, while "5;" has count 2 and gives
    // "[5;]".
    static QString describe(const VtSequence& s) {
        QString out;
        if (s.marker)
            out += QString(QChar(s.marker)) + " ";
        out += "[";
        for (int i = 0; i < s.count; ++i) {
            if (i > 0)
                out += s.subParam[i] ? ':' : ';';
            if (s.values[i] >= 0)
                out += QString::number(s.values[i]);
        }
        out += "]";
        if (s.intermediateCount)
            out += " " +
                   QString::fromLatin1(s.intermediate().data(), qsizetype(s.intermediate().size()));
        return out + " " + QChar(s.final);
    }
};

// One parser takes all pieces, so whatever it holds at the end of a piece has to carry over to the
// next. Nothing is flushed at the end: an unfinished sequence or character leaves no event.
QStringList parse(const QList<QByteArray>& pieces) {
    RecordingSink sink;
    VtParser parser(sink);
    for (const QByteArray& piece : pieces)
        parser.feed(piece.constData(), size_t(piece.size()));
    return sink.events;
}

} // namespace

class ParserTest : public QObject {
    Q_OBJECT

private slots:
    // In the raw strings, escapes such as \e and \x9b are still plain text, which unescape() turns
    // into bytes in the tests. Rows with ordinary literals contain the bytes already.
    void structure_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QStringList>("events");
        // QByteArray(input) ends at the first zero byte, so a row can't contain one.
        const auto row = [](const char* name, const char* input, const QStringList& events) {
            QTest::newRow(name) << QByteArray(input) << events;
        };
        row("text", "ab c", {"text ab c"});
        row("UTF-8 text", R"(a\xc3\xa9\xe4\xb8\xad)", {"text a\u00e9\u4e2d"});
        // 0x80 can't follow 0xe0, so each of the two is invalid alone and gives its own U+FFFD.
        // 0xe4 0xb8 is a proper beginning of a three-byte character, so both together give one.
        row("invalid UTF-8 per maximal part", R"(a\xe0\x80b\xe4\xb8c)",
            {"text a\ufffd\ufffdb\ufffdc"});
        row("C0 controls", R"(a\r\nb\a)", {"text a", "exec 0d", "exec 0a", "text b", "exec 07"});
        // The literal is split because a hex escape takes all hex digits that follow: "\x7fb"
        // would be read as one character.
        row("DEL is ignored",
            "a\x7f"
            "b",
            {"text ab"});
        // The two bytes encode U+009B, the one-character form of CSI. It is dropped, and "5A"
        // stays ordinary text.
        row("C1 written in UTF-8 is not acted on", R"(\xc2\x9b5A)", {"text 5A"});
        row("CSI without parameters", R"(\e[H)", {"csi [] H"});
        row("CSI parameters", R"(\e[12;34H)", {"csi [12;34] H"});
        row("CSI empty first parameter", R"(\e[;5H)", {"csi [;5] H"});
        row("CSI empty last parameter", R"(\e[5;H)", {"csi [5;] H"});
        row("CSI empty middle parameter", R"(\e[1;;3m)", {"csi [1;;3] m"});
        row("CSI sub-parameters", R"(\e[38:2::10:20:30;1m)", {"csi [38:2::10:20:30;1] m"});
        row("CSI private marker ?", R"(\e[?25h)", {"csi ? [25] h"});
        row("CSI private marker >", R"(\e[>c)", {"csi > [] c"});
        row("CSI private marker =", R"(\e[=1c)", {"csi = [1] c"});
        row("CSI private marker <", R"(\e[<u)", {"csi < [] u"});
        // The faulty sequence is still read up to its final h and then dropped, so its remainder
        // doesn't appear as text.
        row("CSI marker after a parameter is ignored", R"(\e[1?hx)", {"text x"});
        row("CSI intermediate", R"(\e[!p)", {"csi [] ! p"});
        row("CSI marker and intermediate", R"(\e[?1049$p)", {"csi ? [1049] $ p"});
        // Three spaces in a row are right: the middle one is the intermediate itself, the others
        // are separators.
        row("CSI space intermediate", R"(\e[2 q)", {"csi [2]   q"});
        row("CSI parameter after intermediate is ignored", R"(\e[ 1qx)", {"text x"});
        row("CSI three intermediates are dropped", R"(\e[!!!px)", {"text x"});
        row("CSI value clamped", R"(\e[99999999999999999999A)", {"csi [65535] A"});
        // The line feed is reported before the sequence, as it is carried out at once. It doesn't
        // end the number either: 1 and 2 make 12.
        row("CSI controls inside are carried out", "\x1b[1\n2A", {"exec 0a", "csi [12] A"});
        row("CSI DEL inside is ignored",
            "\x1b[1\x7f"
            "2A",
            {"csi [12] A"});
        row("ESC inside a sequence starts anew", R"(\e[12\e[3A)", {"csi [3] A"});
        // Inside a sequence CAN just cancels, without an exec event; outside, it is reported like
        // other controls.
        row("CAN cancels a sequence", R"(\e[12\x18A)", {"text A"});
        row("SUB cancels a sequence", R"(\e[12\x1aA)", {"text A"});
        row("CAN outside a sequence is a control", R"(a\x18b)", {"text a", "exec 18", "text b"});
        row("ESC final", R"(\e7\eD)", {"esc 7", "esc D"});
        row("ESC intermediate", R"(\e(0\e#8)", {"esc (0", "esc #8"});
        row("ESC controls inside are carried out", "\x1b\nD", {"exec 0a", "esc D"});
        row("OSC ended by BEL", R"(\e]0;title\a)", {"osc bel 0;title"});
        // ST is ESC followed by a backslash. The ESC ends the string, and the backslash then
        // completes an escape sequence of its own, so an "esc \" event follows.
        row("OSC ended by ST", R"(\e]2;title\e\x5c)", {"osc st 2;title", "esc \\"});
        row("OSC keeps UTF-8", R"(\e]2;caf\xc3\xa9\a)", {"osc bel 2;caf\u00e9"});
        // Unlike in a CSI sequence, controls inside the string are neither carried out nor kept.
        row("OSC drops controls inside", R"(\e]2;a\r\nb\a)", {"osc bel 2;ab"});
        row("OSC cancelled by CAN", R"(\e]2;ab\x18x)", {"text x"});
        row("OSC then text", R"(\e]0;t\ax)", {"osc bel 0;t", "text x"});
        row("DCS", R"(\eP1$qm\e\x5c)", {"dcs [1] $ q m", "esc \\"});
        row("DCS with marker", R"(\eP>|x\e\x5c)", {"dcs > [] | x", "esc \\"});
        row("DCS cancelled by CAN", R"(\eP$qm\x18x)", {"text x"});
        row("SOS consumed", R"(\eXab\e\x5cx)", {"esc \\", "text x"});
        row("PM consumed", R"(\e^ab\e\x5cx)", {"esc \\", "text x"});
        // BEL ends an OSC but not an APC: the b after it is still swallowed.
        row("APC consumed", R"(\e_a\ab\e\x5cx)", {"esc \\", "text x"});
        // The unfinished character is given out as U+FFFD before the sequence, so the order of the
        // input is kept.
        row("split UTF-8 before ESC", R"(\xe4\xb8\e[A)", {"text \ufffd", "csi [] A"});
    }
    void structure() {
        QFETCH(QByteArray, input);
        QFETCH(QStringList, events);
        QCOMPARE(parse({unescape(input)}), events);
    }

    // The same bytes in two reads, cut at every byte, and one byte a read.
    void splitAtEveryByte_data() { structure_data(); }
    void splitAtEveryByte() {
        QFETCH(QByteArray, input);
        QFETCH(QStringList, events);
        const QByteArray raw = unescape(input);
        // The cut runs from 1 to size - 1, so neither piece is empty. It falls inside UTF-8
        // characters, numbers and terminators alike, and the events must not change.
        for (qsizetype cut = 1; cut < raw.size(); ++cut)
            QVERIFY2(parse({raw.left(cut), raw.mid(cut)}) == events,
                     qPrintable(QString("cut at %1: %2")
                                    .arg(cut)
                                    .arg(parse({raw.left(cut), raw.mid(cut)}).join(" | "))));
        QList<QByteArray> bytes;
        for (const char c : raw)
            bytes << QByteArray(1, c);
        QCOMPARE(parse(bytes), events);
    }

    // Each value equals its position, so the result shows that the first maxParams values are kept
    // and the later ones ignored, while the sequence itself is still handed on.
    void tooManyParameters() {
        QByteArray input = "\x1b[";
        for (int i = 0; i < 40; ++i)
            input += QByteArray::number(i) + ";";
        input += "m";
        const QStringList events = parse({input});
        QCOMPARE(events.size(), 1);
        QStringList kept;
        for (int i = 0; i < VtSequence::maxParams; ++i)
            kept << QString::number(i);
        QCOMPARE(events[0], "csi [" + kept.join(';') + "] m");
    }

    void longStringsAreBounded_data() {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("end");
        QTest::addColumn<QStringList>("events");
        // The bound includes the "2;" in front, hence two fewer x.
        const QString kept = "osc bel cut 2;" + QString(int(VtParser::maxStringBytes) - 2, 'x');
        // An OSC that is too long arrives shortened and marked as cut, whereas a DCS is left out
        // whole and just its terminator is seen.
        QTest::newRow("OSC is cut")
            << QByteArray("\x1b]2;") << QByteArray("\a") << QStringList{kept, "text after"};
        QTest::newRow("DCS is dropped")
            << QByteArray("\x1bP$q") << QByteArray("\x1b\\") << QStringList{"esc \\", "text after"};
        QTest::newRow("APC is consumed")
            << QByteArray("\x1b_") << QByteArray("\x1b\\") << QStringList{"esc \\", "text after"};
    }
    void longStringsAreBounded() {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, end);
        QFETCH(QStringList, events);
        // A megabyte in reads of 4 KiB, as the child's output arrives.
        QList<QByteArray> pieces{head};
        for (int i = 0; i < 256; ++i)
            pieces << QByteArray(4096, 'x');
        // "after" shows that the parser finds the end of the string although it stopped storing
        // long before, and returns to plain text.
        pieces << end + "after";
        QCOMPARE(parse(pieces), events);
    }

    // The first reset finds two bytes of a three-byte character and prints U+FFFD for them. The
    // second finds an unfinished CSI and drops it silently, so "A" is text and not the final of a
    // sequence. As no other event comes between, all of it is one text line.
    void resetPrintsAPartialCharacter() {
        RecordingSink sink;
        VtParser parser(sink);
        parser.feed("a\xe4\xb8", 3);
        parser.reset();
        parser.feed("\x1b[", 2);
        parser.reset();
        parser.feed("A", 1);
        QCOMPARE(sink.events, QStringList{"text a\ufffdA"});
    }
};

// The parser needs neither a GUI nor an event loop, so the tests run without an application
// object.
QTEST_APPLESS_MAIN(ParserTest)
#include "tst_parser.moc"
