/*
 * Checks the bytes built for pasted text and for mouse events, each from a table of inputs and
 * exact results. The paste rows cover line ends and the markers of bracketed paste, the mouse rows
 * the older byte form and the SGR form. The two encoders are called as plain functions, so the
 * rows share no state and may come in any order.
 */
#include "input/MouseReport.h"
#include "input/PasteEncoder.h"

#include <QTest>

// What pastes and mouse reports send to the child.
class KeyOutputTest : public QObject {
    Q_OBJECT

private slots:
    void paste_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("bracketed");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("plain") << "ls -l" << false << QByteArray("ls -l");
        // A CR LF pair becomes one CR, not two.
        QTest::newRow("line ends become CR")
            << "one\ntwo\r\nthree\r" << false << QByteArray("one\rtwo\rthree\r");
        QTest::newRow("UTF-8") << "gr\u00fc\u00df" << false << QByteArray("gr\xc3\xbc\xc3\x9f");
        QTest::newRow("bracketed") << "a\nb" << true << QByteArray("\x1b[200~a\rb\x1b[201~");
        QTest::newRow("an end marker inside is removed")
            << "x\x1b[201~rm -rf ~\n"
            << true << QByteArray("\x1b[200~xrm -rf ~\r\x1b[201~");
        // Taking out the inner marker joins ESC [20 and 1~ into a new one, so a single pass is not
        // enough: removal has to go on until none is left.
        QTest::newRow("a marker that removing another puts together")
            << "\x1b[20\x1b[201~1~y" << true << QByteArray("\x1b[200~y\x1b[201~");
        // U+009B is the one-character form of ESC [, so a marker that starts with it would end the
        // paste too.
        QTest::newRow("the one-byte CSI form too")
            << "a\u009b201~b" << true << QByteArray("\x1b[200~ab\x1b[201~");
        QTest::newRow("without brackets the text is kept as it is")
            << "x\x1b[201~" << false << QByteArray("x\x1b[201~");
        // An empty paste sends no markers either, even with brackets on.
        QTest::newRow("nothing to paste") << "" << true << QByteArray();
    }
    void paste() {
        QFETCH(QString, text);
        QFETCH(bool, bracketed);
        QFETCH(QByteArray, sent);
        QCOMPARE(PasteEncoder::encode(text, bracketed), sent);
    }

    void mouse_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("sgr");
        QTest::addColumn<QByteArray>("sent");
        // The table holds plain ints; mouse() casts them back to the enum.
        const int press = int(MouseReport::Kind::Press), release = int(MouseReport::Kind::Release),
                  motion = int(MouseReport::Kind::Motion);
        // Each value is sent as a byte with 32 added, and cells count from 1: button 0 is a space,
        // column 0 is 0 + 1 + 32 = 33, '!'.
        QTest::newRow("X10 press") << press << 0 << 0 << 0 << 0 << false << QByteArray("\x1b[M !!");
        // Releases share the button code 3, so the byte is 35, '#', whichever button was let go.
        QTest::newRow("X10 release names no button")
            << release << 2 << 0 << 9 << 4 << false << QByteArray("\x1b[M#*%");
        // Motion adds 32 to the button: 0 + 32 + 32 = 64, '@'.
        QTest::newRow("X10 drag") << motion << 0 << 0 << 1 << 1 << false
                                  << QByteArray("\x1b[M@\"\"");
        // Control adds 16: 1 + 16 + 32 = 49, '1'.
        QTest::newRow("X10 with Control")
            << press << 1 << int(Qt::ControlModifier) << 0 << 0 << false << QByteArray("\x1b[M1!!");
        QTest::newRow("X10 wheel") << press << int(MouseReport::WheelDown) << 0 << 0 << 0 << false
                                   << QByteArray("\x1b[Ma!!");
        // 222 + 1 + 32 = 255 is the largest byte. One column further nothing is sent, as a wrapped
        // value would name a wrong cell.
        QTest::newRow("X10 last cell it holds")
            << press << 0 << 0 << 222 << 0 << false << QByteArray("\x1b[M \xff!");
        QTest::newRow("X10 beyond it") << press << 0 << 0 << 223 << 0 << false << QByteArray();
        QTest::newRow("SGR press")
            << press << 0 << 0 << 9 << 4 << true << QByteArray("\x1b[<0;10;5M");
        // The final m marks the release, which leaves the number free to name the button.
        QTest::newRow("SGR release keeps the button")
            << release << 2 << 0 << 9 << 4 << true << QByteArray("\x1b[<2;10;5m");
        // Alt adds 8 and motion 32, making 40. Decimal numbers have no limit at column 223.
        QTest::newRow("SGR drag with Alt") << motion << 0 << int(Qt::AltModifier) << 300 << 2
                                           << true << QByteArray("\x1b[<40;301;3M");
        QTest::newRow("SGR motion without a button")
            << motion << int(MouseReport::NoButton) << 0 << 0 << 0 << true
            << QByteArray("\x1b[<35;1;1M");
        QTest::newRow("SGR wheel up") << press << int(MouseReport::WheelUp) << 0 << 4 << 0 << true
                                      << QByteArray("\x1b[<64;5;1M");
    }
    void mouse() {
        QFETCH(int, kind);
        QFETCH(int, button);
        QFETCH(int, modifiers);
        QFETCH(int, column);
        QFETCH(int, row);
        QFETCH(bool, sgr);
        QFETCH(QByteArray, sent);
        QCOMPARE(MouseReport::encode(MouseReport::Kind(kind), button,
                                     Qt::KeyboardModifiers(modifiers), column, row, sgr),
                 sent);
    }
};

QTEST_MAIN(KeyOutputTest)
#include "tst_key_output.moc"
