// UTF-8 to code points: whole characters, characters split between reads,
// and one U+FFFD for every maximal invalid part.
// Qt's headers come first on purpose: Qt defines "emit" as an empty macro,
// which must not turn the decoder's callback into nothing.
#include <QTest>

#include "screen/parser/Utf8Decoder.h"

#include "TerminalProbe.h"

namespace {

// Lower-case hex without prefix or padding, joined by blanks: U+00E9 becomes "e9".
QString codePoints(const std::u32string& text) {
    QStringList out;
    for (const char32_t ch : text)
        out << QString::number(uint(ch), 16);
    return out.join(' ');
}

// One decoder takes both pieces, so bytes left pending by the first are completed by the second.
// The cut must lie between 0 and the size; at either end one of the pieces is empty.
std::u32string decodeInPieces(const QByteArray& bytes, qsizetype cut) {
    Utf8Decoder decoder;
    std::u32string out;
    const auto keep = [&](char32_t ch) { out += ch; };
    decoder.decode(bytes.constData(), size_t(cut), keep);
    decoder.decode(bytes.constData() + cut, size_t(bytes.size() - cut), keep);
    // A result of 0 means nothing was pending; otherwise it is the replacement for an unfinished
    // character.
    if (const char32_t last = decoder.finish())
        out += last;
    return out;
}

} // namespace

class Utf8DecoderTest : public QObject {
    Q_OBJECT

private slots:
    void decode_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ASCII") << QByteArray("Az~") << "41 7a 7e";
        QTest::newRow("two bytes") << QByteArray("\\xc3\\xa9") << "e9";
        QTest::newRow("three bytes") << QByteArray("\\xe4\\xb8\\xad") << "4e2d";
        QTest::newRow("four bytes") << QByteArray("\\xf0\\x9f\\x98\\x80") << "1f600";
        QTest::newRow("lowest and highest")
            << QByteArray("\\xc2\\x80\\xf4\\x8f\\xbf\\xbf") << "80 10ffff";
        QTest::newRow("lone continuation byte") << QByteArray("a\\x80b") << "61 fffd 62";
        QTest::newRow("C0 and C1 first bytes are never valid")
            << QByteArray("\\xc0\\xaf\\xc1\\xbf") << "fffd fffd fffd fffd";
        // After E0 a second byte below A0 is invalid, so E0 stands alone as bad, and 80 and AF
        // follow as lone continuation bytes.
        QTest::newRow("overlong three bytes: each byte")
            << QByteArray("\\xe0\\x80\\xaf") << "fffd fffd fffd";
        // ED allows a second byte up to 9F, which shuts out the surrogates; A0 therefore can't
        // join it.
        QTest::newRow("surrogate: each byte") << QByteArray("\\xed\\xa0\\x80") << "fffd fffd fffd";
        QTest::newRow("past U+10FFFF: each byte")
            << QByteArray("\\xf4\\x90\\x80\\x80") << "fffd fffd fffd fffd";
        QTest::newRow("F5 and above") << QByteArray("\\xf5\\xff") << "fffd fffd";
        // E4 B8 is a good beginning and gives one replacement together. The A that breaks it off
        // must still come out as itself.
        QTest::newRow("a cut character is one replacement")
            << QByteArray("\\xe4\\xb8A") << "fffd 41";
        QTest::newRow("a cut four-byte character is one replacement")
            << QByteArray("\\xf0\\x9f\\x98\\xe4\\xb8\\xad") << "fffd 4e2d";
        QTest::newRow("a new first byte ends the character")
            << QByteArray("\\xc3\\xc3\\xa9") << "fffd e9";
        QTest::newRow("unfinished at the end") << QByteArray("a\\xf0\\x9f") << "61 fffd";
    }
    void decode() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        // The rows hold escapes as text, since the compiler would read "\xb8A" as a single escape
        // with three hex digits.
        const QByteArray raw = unescape(bytes);
        QCOMPARE(codePoints(decodeInPieces(raw, raw.size())), expected);
    }

    // The same text in two reads, cut at every byte.
    void splitAtEveryByte_data() { decode_data(); }
    void splitAtEveryByte() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        const QByteArray raw = unescape(bytes);
        // The loop includes 0 and the full size, so three bytes are tried with cuts 0, 1, 2 and 3.
        for (qsizetype cut = 0; cut <= raw.size(); ++cut)
            QVERIFY2(codePoints(decodeInPieces(raw, cut)) == expected,
                     qPrintable(QString("cut at %1").arg(cut)));
    }

    void encodeRoundTrip() {
        // One character for each encoded length from one to four bytes, and the highest code
        // point.
        for (const char32_t ch : {U'A', U'\u00e9', U'\u4e2d', U'\U0001f600', U'\U0010ffff'}) {
            std::string utf8;
            Utf8Decoder::append(utf8, ch);
            QCOMPARE(codePoints(decodeInPieces(QByteArray::fromStdString(utf8), 0)),
                     codePoints(std::u32string(1, ch)));
        }
    }

    void finishWithNothingPending() {
        Utf8Decoder decoder;
        QCOMPARE(uint(decoder.finish()), 0u);
        char32_t ch = 0;
        // E4 opens a three-byte character, so the decoder must wait for more. finish() then gives
        // the replacement and also clears the pending state.
        decoder.push(0xe4, ch);
        QVERIFY(decoder.pending());
        QCOMPARE(uint(decoder.finish()), 0xfffdu);
        QVERIFY(!decoder.pending());
    }
};

QTEST_APPLESS_MAIN(Utf8DecoderTest)
#include "tst_utf8_decoder.moc"
