#include "tests/window/WindowSession.h"

#include "platform/ZOptionsMenu.h"
#include "window/MainWindow.h"

#include <QTest>

// The shipped configuration file: what its keys send.
class DefaultKeysTest : public QObject {
    Q_OBJECT

private slots:
    void keys_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("letters and Return")
            << "dE uE dC uC dH uH dO uO dReturn uReturn" << QByteArray("echo\r");
        QTest::newRow("a held letter still types") << "dL w rL uL" << QByteArray("l");
        QTest::newRow("digits and punctuation")
            << "d1 u1 d# u# d~ u~ d\" u\" d\\ u\\" << QByteArray("1#~\"\\");
        QTest::newRow("caps lock")
            << "dCapsLock uCapsLock dA uA dCapsLock uCapsLock dA uA" << QByteArray("Aa");
        QTest::newRow("a tap on shift") << "dShift uShift dA uA dB uB" << QByteArray("Ab");
        QTest::newRow("a tap on ctrl") << "dControl uControl dC uC dC uC"
                                       << QByteArray("\x03"
                                                     "c");
        QTest::newRow("F3 is ctrl-c") << "dF3 uF3" << QByteArray("\x03");
        QTest::newRow("cursor and editing keys")
            << "dUp uUp dBackspace uBackspace" << QByteArray("\x1b[A\x7f");
        QTest::newRow("keypad letters")
            << "d# w u# d2 u2 d2 u2 d2 u2 d8 u8 dReturn uReturn" << QByteArray("ct\r");
        QTest::newRow("keypad long press gives the digit") << "d# w u# d5 w u5" << QByteArray("5");
        QTest::newRow("keypad space and punctuation")
            << "d# w u# d0 u0 d1 u1 d1 u1 dReturn uReturn" << QByteArray(" ,\r");
        QTest::newRow("keypad digits mode and back")
            << "d# w u# d# u# d2 u2 d# u# d2 u2 dReturn uReturn" << QByteArray("2a\r");
        QTest::newRow("keypad shift")
            << "d# w u# d* u* d4 u4 dReturn uReturn d4 u4 dReturn uReturn" << QByteArray("G\rg\r");
        QTest::newRow("keypad off again") << "d# w u# d# w u# d2 u2" << QByteArray("2");
    }
    void keys() {
        QFETCH(QString, keys);
        QFETCH(QByteArray, sent);
        WindowSession session({"--long-key-ms=150", "--key-accept-ms=5000",
                               "--conf-file=" VELMORA_SOURCE_DIR "/etc/velmora.conf"});
        playKeys(session.window(), keys, 150);
        QVERIFY2(session.childReceived(sent), session.childInput().toHex().constData());
    }

    void menusAreFilled() {
        WindowSession session({"--conf-file=" VELMORA_SOURCE_DIR "/etc/velmora.conf"},
                              WindowSession::NotStarted);
        QStringList names;
        for (const ZOptionsMenu* menu : session.window().findChildren<ZOptionsMenu*>())
            names << menu->objectName();
        names.sort();
        QCOMPARE(names, QStringList({"Keys", "Left", "Right", "Scroll", "View Conf..."}));
        const ZOptionsMenu* left = session.window().findChild<ZOptionsMenu*>("Left");
        QStringList entries;
        for (int i = 0; i < left->count(); ++i)
            entries << left->text(left->idAt(i));
        QCOMPARE(entries,
                 QStringList({"Send string...", "Send character...", "Send hex character...",
                              "Keys", "Scroll", "Save screen...", "Full screen", "Hide", "Quit",
                              "View Conf..."}));
    }
};

QTEST_MAIN(DefaultKeysTest)
#include "tst_default_keys.moc"
