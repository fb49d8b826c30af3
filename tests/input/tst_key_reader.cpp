/*
 * Plays written key events through the key reader and compares the bindings that ran and the bytes
 * typed, in one output string. A table row gives the events, such as "dA w uA" for press, wait and
 * release, and a fresh KeyPlayer handles each row, so held keys and toggled modes do not carry
 * over. The binding options are parsed once before the tests and shared by them. The same events
 * are read in two ways, the phone's and the desktop's, chosen by a flag.
 */
#include "tests/input/KeyPlayer.h"

#include <QTest>

namespace {

// The rows depend on which keys are bound here and how: A has a short and a long binding, B a
// short one, L a long one, and H none. Adding a binding for a key that a row types as text, or a
// long one for B, changes when that row's output appears.
const QStringList bindings = {
    "--long-key-ms=500",
    "--set-key.keycode-0x41=a",
    "--set-key.long_keycode-0x41=A",
    "--set-key.keycode-0x42=b",
    "--set-key.mode-m_keycode-0x41=ma",
    "--set-key.mode-m_mode-n_keycode-0x41=mna",
    "--set-key.mode-n_keycode-0x42=nil",
    "--set-key.keycode-0x1020=shift-tap",
    "--set-key.mode-Control_keycode-0x4b=ctrl-k",
    "--set-key.long_keycode-0x4c=long-l",
    "--set-key.mode-keypad_keycode-0x23=digits",
    "--set-key.mode-Alt_mode-Shift_mode-keypad_keycode-0x23=alt-digits",
    "--set-key.mode-Shift_keycode-0x1016=scroll",
    "--set-key.mode-Control_mode-Shift_mode-m_keycode-0x56=bound-paste",
};

} // namespace

// Key events in, bindings run and bytes typed out: the phone's way of reading
// keys, then a desktop keyboard's.
class KeyReaderTest : public QObject {
    Q_OBJECT

    ReadOptions options;

    static void columns() {
        // The names here must match those fetched in check(). Modes are toggled in list order, so
        // naming one twice switches it off again.
        QTest::addColumn<QStringList>("modes"); // toggled before the keys
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QByteArray>("out");
    }
    void check(bool desktop, ProgramKeyModes programModes = {}) {
        QFETCH(QStringList, modes);
        QFETCH(QString, keys);
        QFETCH(QByteArray, out);
        // Modes have to be toggled before play(), since they decide which binding the keys find.
        KeyPlayer player(options, desktop, programModes);
        for (const QString& mode : modes)
            player.reader().toggleMode(mode);
        const QByteArray got = player.play(keys);
        // The characters listed stay unescaped, so binding names such as {keycode-0x41} can be
        // read in the log while control bytes are encoded.
        QVERIFY2(got == out, got.toPercentEncoding(" {}_-").constData());
    }

private slots:
    // Qt Test calls this slot once before the others; the tests that use options need it filled.
    void initTestCase() { options = readOptions(bindings); }

    void phone_data() {
        columns();
        const QStringList none;
        QTest::newRow("nothing before the release") << none << "dA" << QByteArray();
        QTest::newRow("short at the release") << none << "dA uA" << QByteArray("{keycode-0x41}");
        QTest::newRow("released after the threshold")
            << none << "dA w uA" << QByteArray("{long_keycode-0x41}");
        // However many repeats arrive after the threshold, one hold gives one long press.
        QTest::newRow("repeats past the threshold fire once")
            << none << "dA rA w rA rA uA" << QByteArray("{long_keycode-0x41}");
        QTest::newRow("repeats before the threshold")
            << none << "dA rA uA" << QByteArray("{keycode-0x41}");
        // The release of A does not match B, the last key pressed, so it fires nothing and also
        // spoils B's own release. In the next row B is let go first and fires, and A's later
        // release does not.
        QTest::newRow("A B A B fires nothing") << none << "dA dB uA uB" << QByteArray();
        QTest::newRow("A B B A fires B") << none << "dA dB uB uA" << QByteArray("{keycode-0x42}");
        // mode-Control_keycode-0x4b is bound, but on the phone holding Control does not count as
        // that mode, and K by itself has no binding.
        QTest::newRow("held modifiers are no modes")
            << none << "dControl dK uK uControl" << QByteArray();
        QTest::newRow("a modifier is a key like others")
            << none << "dShift uShift" << QByteArray("{keycode-0x1020}");
        QTest::newRow("unbound keys send nothing") << none << "dZ uZ dUp uUp" << QByteArray();
        // The modes are toggled as n, then m, yet the binding is found as mode-m_mode-n: names are
        // put in order before the lookup.
        QTest::newRow("modes in name order")
            << QStringList{"n", "m"} << "dA uA" << QByteArray("{mode-m_mode-n_keycode-0x41}");
        QTest::newRow("a mode toggled off again")
            << QStringList{"m", "m"} << "dA uA" << QByteArray("{keycode-0x41}");
        QTest::newRow("unbound in a mode falls back")
            << QStringList{"m"} << "dB uB" << QByteArray("{keycode-0x42}");
        // A nil binding is still a match, so the search ends there and the plain binding of B is
        // not reached. The player writes down its name like any other.
        QTest::newRow("nil in a mode stops the fallback")
            << QStringList{"n"} << "dB uB" << QByteArray("{mode-n_keycode-0x42}");
        // Mode m has a short binding for A but no long one. A long press goes on to the long
        // binding without the mode and does not settle for the mode's short one.
        QTest::newRow("long in a mode falls back to the long name")
            << QStringList{"m"} << "dA w uA" << QByteArray("{long_keycode-0x41}");
    }
    void phone() { check(false); }

    // The threshold is long-key-ms as configured, read either way: a press
    // held past 40 ms, far below the default, is long.
    void longPressTakesTheConfiguredTime_data() {
        QTest::addColumn<bool>("desktop");
        QTest::newRow("phone") << false;
        QTest::newRow("desktop") << true;
    }
    void longPressTakesTheConfiguredTime() {
        QFETCH(bool, desktop);
        // The second --long-key-ms comes after the 500 in bindings and has to win. The comparison
        // below checks that first, so a parsing failure is not mistaken for one of timing.
        const ReadOptions quick = readOptions(bindings + QStringList{"--long-key-ms=40"});
        QCOMPARE(quick.settings.keys.longKeyMs, 40);
        KeyPlayer player(quick, desktop);
        QCOMPARE(player.play("dA w uA"), QByteArray("{long_keycode-0x41}"));
    }

    void desktopTyping_data() {
        columns();
        const QStringList none;
        QTest::newRow("a letter at its press") << none << "dH" << QByteArray("h");
        QTest::newRow("Shift held gives the capital")
            << none << "dShift dH uH uShift dI uI" << QByteArray("Hi");
        QTest::newRow("Shift up before the key")
            << none << "dShift d! uShift u!" << QByteArray("!");
        // Caps Lock and Shift cancel out: H alone gives the capital, H with Shift the small
        // letter.
        QTest::newRow("Caps Lock")
            << none << "dCapsLock uCapsLock dH uH dShift dH uH uShift" << QByteArray("Hh");
        QTest::newRow("Ctrl with a letter")
            << none << "dControl dC uC uControl" << QByteArray("\x03");
        QTest::newRow("Ctrl with space is NUL") << none << "dControl dSpace" << QByteArray(1, '\0');
        QTest::newRow("Alt with a letter") << none << "dAlt dX uX uAlt" << QByteArray("\x1bx");
        QTest::newRow("Ctrl and Alt") << none << "dControl dAlt dC" << QByteArray("\x1b\x03");
        QTest::newRow("beyond ASCII") << none << "d\u00e9 u\u00e9" << QByteArray("\xc3\xa9");
        // Unbound keys act at the press, so overlapping presses come out in the order typed. The
        // phone's reading drops keys that overlap this way.
        QTest::newRow("a fast roll loses nothing")
            << none << "dT dH uT uH dE uE" << QByteArray("the");
        QTest::newRow("a held key repeats")
            << none << "dBackspace rBackspace rBackspace uBackspace" << QByteArray("\x7f\x7f\x7f");
        // The second Right is sent with Shift, modifier 1 + 1 = 2, although the key went down
        // without it.
        QTest::newRow("a repeat takes the modifiers held now")
            << none << "dRight dShift rRight" << QByteArray("\x1b[C\x1b[1;2C");
        // The Shift key has a binding that fires at its release, so this also shows that such a
        // release needs its press first.
        QTest::newRow("a release with no press") << none << "uH uShift" << QByteArray();
        QTest::newRow("a modifier alone sends nothing")
            << none << "dControl uControl dAlt uAlt" << QByteArray();
    }
    void desktopTyping() { check(true); }

    void desktopBindings_data() {
        columns();
        const QStringList none;
        // B has no long binding, so there is nothing to wait for and it need not be held back
        // until the release.
        QTest::newRow("a bound key fires at its press")
            << none << "dB" << QByteArray("{keycode-0x42}");
        QTest::newRow("and at every repeat")
            << none << "dB rB rB uB" << QByteArray("{keycode-0x42}{keycode-0x42}{keycode-0x42}");
        // A has a long binding, so at the press it is not yet known which one is meant. Repeats
        // before the threshold add nothing, and the release settles on the short one.
        QTest::newRow("a long binding keeps the short one at the release")
            << none << "dA rA uA" << QByteArray("{keycode-0x41}");
        QTest::newRow("a long binding past the threshold")
            << none << "dA rA w rA rA uA" << QByteArray("{long_keycode-0x41}");
        // No repeat arrives after the wait, so the release itself has to notice that the threshold
        // has passed.
        QTest::newRow("the long one at a late release")
            << none << "dA w uA" << QByteArray("{long_keycode-0x41}");
        // A is still undecided when H goes down. It has to be settled first, or its output would
        // follow the h; its own release then adds nothing.
        QTest::newRow("a timed key overtaken by the next key fires first")
            << none << "dA dH uA uH" << QByteArray("{keycode-0x41}h");
        QTest::newRow("overtaken past the threshold: the long one, once")
            << none << "dA w dH uH uA" << QByteArray("{long_keycode-0x41}h");
        // L has a long binding alone, so a short press falls back to its text. Shift is already up
        // by then, and the capital shows that the modifiers were kept from the press.
        QTest::newRow("timed and unbound: its text at the release, the modifiers of the press")
            << none << "dShift dL uShift uL" << QByteArray("L");
        QTest::newRow("a chord binding")
            << none << "dControl dK uK uControl" << QByteArray("{mode-Control_keycode-0x4b}");
        QTest::newRow("a tapped modifier fires at its release")
            << none << "dShift uShift" << QByteArray("{keycode-0x1020}");
        // Shift waits for its release to learn whether it was tapped or used with another key; H
        // in between cancels its binding.
        QTest::newRow("a modifier used with a key fires nothing")
            << none << "dShift dH uH uShift" << QByteArray("H");
        QTest::newRow("a modifier used with another modifier fires nothing")
            << none << "dShift dControl uControl uShift" << QByteArray();
        // The binding names keypad but not Shift, yet it is found with Shift held. Toggled modes
        // may match without the held modifiers, which '#' needs in order to be typed at all.
        QTest::newRow("a toggled mode with Shift held")
            << QStringList{"keypad"} << "dShift d# u# uShift"
            << QByteArray("{mode-keypad_keycode-0x23}");
        // The other way round: the binding names the held Shift and not the toggled keypad mode.
        QTest::newRow("a chord in a toggled mode") << QStringList{"keypad"} << "dShift dPageUp"
                                                   << QByteArray("{mode-Shift_keycode-0x1016}");
        // mode-keypad_keycode-0x23 would match as well, but the binding naming both the toggled
        // mode and the held modifiers comes first.
        QTest::newRow("a binding naming both kinds wins")
            << QStringList{"keypad"} << "dShift dAlt d#"
            << QByteArray("{mode-Alt_mode-Shift_mode-keypad_keycode-0x23}");
        QTest::newRow("unbound in a mode: the text")
            << QStringList{"m"} << "dH uH" << QByteArray("h");
        QTest::newRow("nil sends nothing")
            << QStringList{"n"} << "dB" << QByteArray("{mode-n_keycode-0x42}");
        // No binding names this chord; copying is what the terminal itself does with it.
        QTest::newRow("copy") << none << "dControl dShift dC uC" << QByteArray("{copy}");
        QTest::newRow("paste the clipboard")
            << none << "dShift dControl dV" << QByteArray("{paste clipboard}");
        // Bindings are looked up before the terminal's own chords, so mode m takes Ctrl+Shift+V
        // from pasting.
        QTest::newRow("a binding before the terminal's chord")
            << QStringList{"m"} << "dShift dControl dV"
            << QByteArray("{mode-Control_mode-Shift_mode-m_keycode-0x56}");
        QTest::newRow("paste the primary selection")
            << none << "dShift dInsert" << QByteArray("{paste primary}");
        // X is not one of the terminal's chords, so the control character is sent: 0x58 - 0x40 =
        // 0x18.
        QTest::newRow("Ctrl and Shift with another letter")
            << none << "dShift dControl dX" << QByteArray("\x18");
    }
    void desktopBindings() { check(true); }

    // The special keys as the terminfo entry names them.
    void specialKeys_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("application"); // DECCKM and DECKPAM set
        QTest::addColumn<QByteArray>("out");
        QTest::newRow("Up") << "dUp" << false << QByteArray("\x1b[A");
        QTest::newRow("Up, application") << "dUp" << true << QByteArray("\x1bOA");
        QTest::newRow("Down Right Left, application")
            << "dDown dRight dLeft" << true << QByteArray("\x1bOB\x1bOC\x1bOD");
        // A modifier needs a parameter, which the short ESC O form has no place for, so
        // application mode makes no difference here.
        QTest::newRow("Ctrl+Up in both modes")
            << "dControl dUp uUp" << true << QByteArray("\x1b[1;5A");
        // The modifier is 1 + 1 for Shift + 2 for Alt = 4.
        QTest::newRow("Shift+Alt+Left") << "dShift dAlt dLeft" << false << QByteArray("\x1b[1;4D");
        QTest::newRow("Home End") << "dHome dEnd" << false << QByteArray("\x1b[H\x1b[F");
        QTest::newRow("Home End, application")
            << "dHome dEnd" << true << QByteArray("\x1bOH\x1bOF");
        QTest::newRow("Shift+Home") << "dShift dHome" << true << QByteArray("\x1b[1;2H");
        QTest::newRow("Insert Delete")
            << "dInsert dDelete" << false << QByteArray("\x1b[2~\x1b[3~");
        QTest::newRow("Page Up and Down go to the program")
            << "dPageUp dPageDown" << false << QByteArray("\x1b[5~\x1b[6~");
        QTest::newRow("Ctrl+Page Down") << "dControl dPageDown" << false << QByteArray("\x1b[6;5~");
        QTest::newRow("F3 F4") << "dF3 dF4" << false << QByteArray("\x1bOR\x1bOS");
        QTest::newRow("Ctrl+F3") << "dControl dF3" << false << QByteArray("\x1b[1;5R");
        // The numbers are not consecutive: 16 and 22 are left out, so they cannot be worked out
        // from the number of the F key.
        QTest::newRow("F5 to F12") << "dF5 dF6 dF7 dF8 dF9 dF10 dF11 dF12" << false
                                   << QByteArray("\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~"
                                                 "\x1b[23~\x1b[24~");
        QTest::newRow("Shift+F5") << "dShift dF5" << false << QByteArray("\x1b[15;2~");
        // Application mode changes the keypad's Enter but not Return, though both send CR
        // otherwise.
        QTest::newRow("Return") << "dReturn" << true << QByteArray("\r");
        QTest::newRow("Alt+Return") << "dAlt dReturn" << false << QByteArray("\x1b\r");
        QTest::newRow("keypad Enter") << "dEnter" << false << QByteArray("\r");
        QTest::newRow("keypad Enter, application") << "dEnter" << true << QByteArray("\x1bOM");
        QTest::newRow("Backspace") << "dBackspace" << false << QByteArray("\x7f");
        QTest::newRow("Ctrl+Backspace") << "dControl dBackspace" << false << QByteArray("\x08");
        QTest::newRow("Alt+Backspace") << "dAlt dBackspace" << false << QByteArray("\x1b\x7f");
        QTest::newRow("Tab Escape") << "dTab dEscape" << false << QByteArray("\t\x1b");
        QTest::newRow("Shift+Tab") << "dShift dBacktab" << false << QByteArray("\x1b[Z");
    }
    void specialKeys() {
        QFETCH(QString, keys);
        QFETCH(bool, application);
        QFETCH(QByteArray, out);
        // Both values come from one column, so the rows test cursor keys and keypad in application
        // mode together, not one without the other.
        KeyPlayer player(options, true, {application, application});
        const QByteArray got = player.play(keys);
        QVERIFY2(got == out, got.toPercentEncoding().constData());
    }

    // A program that asked for event types (the CSI u protocol's flags 1 and
    // 2, or with 8 every key) gets repeats and releases through the reader.
    void eventTypes_data() {
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QByteArray>("out");
        // 3 is flags 1 + 2. The press is still plain text, and the release names the key by its
        // code, 104 for h.
        QTest::newRow("a letter's release") << 3 << "dH uH" << QByteArray("h\x1b[104;1:3u");
        QTest::newRow("a held arrow")
            << 3 << "dUp rUp uUp" << QByteArray("\x1b[A\x1b[1;1:2A\x1b[1;1:3A");
        // The press reports 5 for Ctrl, the release 1, as Ctrl is up by then. This differs from a
        // timed key's text, which keeps the modifiers of its press.
        QTest::newRow("the release with the modifiers held then")
            << 3 << "dControl dH uControl uH" << QByteArray("\x1b[104;5u\x1b[104;1:3u");
        // 10 is flags 2 + 8; flag 8 is what makes a modifier report itself. Control counts itself
        // at the press, 1 + 4 = 5, and no longer at the release.
        QTest::newRow("a modifier's own press and release")
            << 10 << "dControl uControl" << QByteArray("\x1b[57442;5u\x1b[57442;1:3u");
        QTest::newRow("without event types no release") << 1 << "dH uH" << QByteArray("h");
        // The program was not sent the press, so a release would refer to a key it knows nothing
        // of. The reader has to remember which presses it used up itself.
        QTest::newRow("a bound key's release is not reported")
            << 3 << "dB uB" << QByteArray("{keycode-0x42}");
        QTest::newRow("nor the terminal's chord's")
            << 3 << "dControl dShift dC uC" << QByteArray("{copy}");
    }
    void eventTypes() {
        QFETCH(int, flags);
        QFETCH(QString, keys);
        QFETCH(QByteArray, out);
        ProgramKeyModes modes;
        // Only the protocol's flags are set here; the other modes keep their defaults.
        modes.keyboardFlags = flags;
        KeyPlayer player(options, true, modes);
        const QByteArray got = player.play(keys);
        QVERIFY2(got == out, got.toPercentEncoding().constData());
    }
};

QTEST_MAIN(KeyReaderTest)
#include "tst_key_reader.moc"
