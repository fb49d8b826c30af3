/*
 * Checks how a codec is looked up by name and how bytes and QString convert into each other. Each
 * data table feeds the slot of the same name row by row through QFETCH. The conversion rows hold
 * well-formed UTF-8, so one row serves both directions; malformed input goes through toUnicode
 * alone, in the last test.
 */
#include "platform/TextCodec.h"

#include <QTest>

class TextCodecTest : public QObject {
    Q_OBJECT

private slots:
    void names_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("known");
        QTest::newRow("utf-8") << QByteArray("utf-8") << true;
        QTest::newRow("UTF-8") << QByteArray("UTF-8") << true;
        QTest::newRow("utf8") << QByteArray("utf8") << true;
        QTest::newRow("latin1") << QByteArray("latin1") << false;
        QTest::newRow("empty") << QByteArray("") << false;
    }
    void names() {
        QFETCH(QByteArray, name);
        QFETCH(bool, known);
        // constData() of an empty array still points to a terminating NUL, so the "empty" row
        // passes an empty string here; the null pointer is tried separately below.
        QCOMPARE(TextCodec::codecForName(name.constData(), 0) != nullptr, known);
        QVERIFY(!TextCodec::codecForName(nullptr));
    }

    void conversions_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << QByteArray("ls -l\n") << QString("ls -l\n");
        QTest::newRow("two-byte") << QByteArray("gr\xc3\xbc\xc3\x9f") << QStringLiteral(u"grüß");
        QTest::newRow("outside the basic plane")
            << QByteArray("\xf0\x9f\x98\x80") << QString::fromUcs4(U"\U0001F600");
        // The length 3 is needed: without it the literal would end at the NUL and only "a" would
        // be compared.
        QTest::newRow("NUL kept") << QByteArray("a\0b", 3) << QStringView(u"a\0b", 3).toString();
    }
    void conversions() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        const TextCodec* codec = TextCodec::codecForName("utf-8");
        QCOMPARE(codec->toUnicode(bytes), text);
        QCOMPARE(codec->toUnicode(bytes.constData(), bytes.size()), text);
        QCOMPARE(codec->fromUnicode(text), bytes);
    }

    // Each call stands alone: a character split over two calls is not joined.
    void noStateBetweenCalls() {
        const TextCodec* codec = TextCodec::codecForName("utf-8");
        const QByteArray u = "\xc3\xbc";
        // left(1) is the lead byte C3 and mid(1) the continuation byte BC; neither is a character
        // alone, so each gives one U+FFFD.
        const QString first = codec->toUnicode(u.left(1));
        const QString second = codec->toUnicode(u.mid(1));
        QCOMPARE(first, QString(QChar::ReplacementCharacter));
        QCOMPARE(second, QString(QChar::ReplacementCharacter));
        QCOMPARE(codec->toUnicode(u), QStringLiteral(u"ü"));
        // The literal is in two pieces because "\xffa" would be read as a single hex escape.
        QCOMPARE(codec->toUnicode("\xff"
                                  "a"),
                 QStringLiteral(u"\uFFFDa"));
    }
};

QTEST_GUILESS_MAIN(TextCodecTest)
#include "tst_text_codec.moc"
