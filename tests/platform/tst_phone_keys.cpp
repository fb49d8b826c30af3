/*
 * Checks how Qt key codes and key events are turned into the ones the phone used. A table drives
 * the number mapping through phoneKeyCode, where -1 marks a key that has no phone code. The event
 * tests pass hand-made QKeyEvents through phoneEvent, which gives back either an event carrying
 * the mapped code or a null pointer when nothing is to be delivered. Single events are tried
 * first, then the whole sequence of a held key, then a key without a code.
 */
#include "platform/PhoneKeys.h"

#include <QTest>

class PhoneKeysTest : public QObject {
    Q_OBJECT

private slots:
    void codes_data() {
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<int>("code");
        // Qt numbers its special keys from 0x01000000, and this block keeps the low bits on top of
        // 0x1000: Key_F12 is 0x0100003b and becomes 0x103b.
        QTest::newRow("Escape") << int(Qt::Key_Escape) << 0x1000;
        QTest::newRow("Tab") << int(Qt::Key_Tab) << 0x1001;
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << 0x1003;
        QTest::newRow("Return") << int(Qt::Key_Return) << 0x1004;
        QTest::newRow("Enter") << int(Qt::Key_Enter) << 0x1005;
        QTest::newRow("Delete") << int(Qt::Key_Delete) << 0x1007;
        QTest::newRow("Home") << int(Qt::Key_Home) << 0x1010;
        QTest::newRow("End") << int(Qt::Key_End) << 0x1011;
        QTest::newRow("Left") << int(Qt::Key_Left) << 0x1012;
        QTest::newRow("Up") << int(Qt::Key_Up) << 0x1013;
        QTest::newRow("Right") << int(Qt::Key_Right) << 0x1014;
        QTest::newRow("Down") << int(Qt::Key_Down) << 0x1015;
        QTest::newRow("PageUp") << int(Qt::Key_PageUp) << 0x1016;
        QTest::newRow("PageDown") << int(Qt::Key_PageDown) << 0x1017;
        QTest::newRow("Shift") << int(Qt::Key_Shift) << 0x1020;
        QTest::newRow("Control") << int(Qt::Key_Control) << 0x1021;
        QTest::newRow("F1") << int(Qt::Key_F1) << 0x1030;
        QTest::newRow("F12") << int(Qt::Key_F12) << 0x103b;
        QTest::newRow("Back") << int(Qt::Key_Back) << 0x1061;
        QTest::newRow("VolumeDown") << int(Qt::Key_VolumeDown) << 0x1070;
        QTest::newRow("VolumeUp") << int(Qt::Key_VolumeUp) << 0x1072;
        // The phone's keys beyond 16 bits get codes of their own from 0x1100 on.
        QTest::newRow("Select") << int(Qt::Key_Select) << 0x1100;
        // Qt's 0x0101 block keeps its offset above 0x1100, so Key_No, 0x01010002, becomes 0x1102.
        QTest::newRow("No") << int(Qt::Key_No) << 0x1102;
        // The 0x0102 block moves to 0x1120: Key_Exit is 0x0102000a and becomes 0x112a.
        QTest::newRow("Cancel") << int(Qt::Key_Cancel) << 0x1121;
        QTest::newRow("Exit") << int(Qt::Key_Exit) << 0x112a;
        // The 0x0110 block moves to 0x1140: Key_CameraFocus is 0x01100021 and becomes 0x1161.
        QTest::newRow("Context1") << int(Qt::Key_Context1) << 0x1140;
        QTest::newRow("Call") << int(Qt::Key_Call) << 0x1144;
        QTest::newRow("Hangup") << int(Qt::Key_Hangup) << 0x1145;
        QTest::newRow("Camera") << int(Qt::Key_Camera) << 0x1160;
        QTest::newRow("CameraFocus") << int(Qt::Key_CameraFocus) << 0x1161;
        // Keys that stand for a printable 16-bit character keep their number.
        QTest::newRow("digit") << int(Qt::Key_1) << 0x31;
        QTest::newRow("letter") << int(Qt::Key_A) << 0x41;
        QTest::newRow("star") << int(Qt::Key_Asterisk) << 0x2a;
        QTest::newRow("hash") << int(Qt::Key_NumberSign) << 0x23;
        QTest::newRow("space") << int(Qt::Key_Space) << 0x20;
        QTest::newRow("Latin-1") << int(Qt::Key_ydiaeresis) << 0xff;
        QTest::newRow("Cyrillic") << 0x416 << 0x416;
        QTest::newRow("largest printable") << 0xffff << 0xffff;
        QTest::newRow("zero") << 0 << 0;
        // No 16-bit form: these keys reach nobody.
        QTest::newRow("beyond the plane") << 0x1f600 << -1;
        // Play does have a code, unlike the rows around it: 0x01020005 lies in the Cancel block
        // and gives 0x1125.
        QTest::newRow("Play") << int(Qt::Key_Play) << 0x1125;
        // Offset 0x20 would land on 0x1120, where the Cancel block begins, so it must be refused
        // or two keys would share a code.
        QTest::newRow("past the Select block") << 0x01010020 << -1;
        QTest::newRow("past the Call block") << 0x01100040 << -1;
        QTest::newRow("unknown") << int(Qt::Key_unknown) << -1;
        QTest::newRow("negative") << -5 << -1;
    }
    void codes() {
        QFETCH(int, qtKey);
        QFETCH(int, code);
        QCOMPARE(PhoneKeys::phoneKeyCode(qtKey), code);
    }

    void events_data() {
        QTest::addColumn<bool>("press");
        QTest::addColumn<bool>("autoRepeat");
        QTest::addColumn<bool>("delivered");
        QTest::newRow("press") << true << false << true;
        QTest::newRow("repeated press") << true << true << true;
        // Of the four combinations this is the one that is swallowed; a repeated press still goes
        // through.
        QTest::newRow("repeat release") << false << true << false;
        QTest::newRow("final release") << false << false << true;
    }
    void events() {
        QFETCH(bool, press);
        QFETCH(bool, autoRepeat);
        QFETCH(bool, delivered);
        const QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Down,
                              Qt::ShiftModifier, "x", autoRepeat);
        const std::unique_ptr<QKeyEvent> phone = PhoneKeys::phoneEvent(event);
        QCOMPARE(bool(phone), delivered);
        // For a swallowed event the null pointer was the whole result, and reading on would
        // dereference it.
        if (!phone)
            return;
        QCOMPARE(phone->type(), event.type());
        // The key is the one field that changes: Key_Down is 0x01000015 in Qt and 0x1015 here.
        QCOMPARE(phone->key(), 0x1015);
        QCOMPARE(phone->modifiers(), Qt::ShiftModifier);
        QCOMPARE(phone->text(), QString("x"));
        QCOMPARE(phone->isAutoRepeat(), autoRepeat);
    }

    // A key held on X11 arrives as press, (release, press) repeats, release;
    // the phone saw presses only, then one release.
    void heldKeyBecomesPressesThenOneRelease() {
        const QList<std::pair<QEvent::Type, bool>> x11 = {
            {QEvent::KeyPress, false},  {QEvent::KeyRelease, true}, {QEvent::KeyPress, true},
            {QEvent::KeyRelease, true}, {QEvent::KeyPress, true},   {QEvent::KeyRelease, false}};
        QList<QEvent::Type> seen;
        for (const auto& [type, repeat] : x11) {
            const QKeyEvent event(type, Qt::Key_5, Qt::NoModifier, "5", repeat);
            if (const std::unique_ptr<QKeyEvent> phone = PhoneKeys::phoneEvent(event))
                seen << phone->type();
        }
        // Six events go in and four come out: the two releases marked as repeats vanish, and the
        // last release stays because its flag is false.
        QCOMPARE(seen, (QList<QEvent::Type>{QEvent::KeyPress, QEvent::KeyPress, QEvent::KeyPress,
                                            QEvent::KeyRelease}));
    }

    void unmappedKeyIsNotDelivered() {
        // A plain press would be delivered, so the null pointer here can come only from the key
        // mapping to -1.
        const QKeyEvent event(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier);
        QVERIFY(!PhoneKeys::phoneEvent(event));
    }
};

QTEST_GUILESS_MAIN(PhoneKeysTest)
#include "tst_phone_keys.moc"
