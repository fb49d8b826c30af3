// What programs set of the keyboard: xterm's modifyOtherKeys and the CSI u
// protocol's enhancement flags, one stack per screen; the answers to their
// queries; what the key encoder then reads from the modes.
#include "TerminalProbe.h"

#include <QTest>

class KeyboardModesTest : public QObject {
    Q_OBJECT

private slots:
    // The inputs are raw strings, so \e reaches the probe as two characters and is turned into ESC
    // by its feed(). ESC [ ? u asks for the flags and ESC [ ? 4 m for modifyOtherKeys; most rows
    // end with such a query.
    void modes_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("flags");           // keyboardFlags afterwards
        QTest::addColumn<int>("modifyOtherKeys"); // afterwards
        const auto row = [](const char* name, const char* input, const char* answer, int flags,
                            int other) {
            QTest::newRow(name) << QByteArray(input) << QString(answer) << flags << other;
        };
        row("no flags at first", R"(\e[?u)", R"(\e[?0u)", 0, 0);
        row("push", R"(\e[>1u\e[?u)", R"(\e[?1u)", 1, 0);
        row("push without flags", R"(\e[>5u\e[>u\e[?u)", R"(\e[?0u)", 0, 0);
        row("pop back to the entry below", R"(\e[>1u\e[>31u\e[<u\e[?u)", R"(\e[?1u)", 1, 0);
        row("pop two", R"(\e[>1u\e[>3u\e[>31u\e[<2u\e[?u)", R"(\e[?1u)", 1, 0);
        // The 4 was set without a push, yet popping more than the stack holds gives 0, not a
        // return to 4.
        row("popping everything resets the flags", R"(\e[=4u\e[>1u\e[<5u\e[?u)", R"(\e[?0u)", 0, 0);
        row("pop of an empty stack", R"(\e[<u\e[?u)", R"(\e[?0u)", 0, 0);
        row("set exactly", R"(\e[>3u\e[=8u\e[?u)", R"(\e[?8u)", 8, 0);
        // Kind 2 adds bits: 1 | 16 is 17.
        row("set adds", R"(\e[>1u\e[=16;2u\e[?u)", R"(\e[?17u)", 17, 0);
        // Kind 3 clears bits: 31 without 6 (2 and 4) is 25.
        row("set removes", R"(\e[>31u\e[=6;3u\e[?u)", R"(\e[?25u)", 25, 0);
        row("set of another kind changes nothing", R"(\e[>1u\e[=4;7u\e[?u)", R"(\e[?1u)", 1, 0);
        // Five flags are known, so 255 is masked to 31.
        row("unknown flags are dropped", R"(\e[>255u\e[?u)", R"(\e[?31u)", 31, 0);
        row("the alternate screen has a stack of its own", R"(\e[>1u\e[?1049h\e[?u\e[>11u\e[?u)",
            R"(\e[?0u\e[?11u)", 11, 0);
        row("and the main screen's comes back", R"(\e[>1u\e[?1049h\e[>11u\e[?1049l\e[?u)",
            R"(\e[?1u)", 1, 0);
        row("a pop on the alternate screen leaves the main one",
            R"(\e[>3u\e[?1049h\e[<9u\e[?1049l\e[?u)", R"(\e[?3u)", 3, 0);
        // The second query runs after entering the alternate screen again, so both stacks are seen
        // to be empty.
        row("RIS resets both", R"(\e[>1u\e[?1049h\e[>3u\ec\e[?u\e[?1049h\e[?u)", R"(\e[?0u\e[?0u)",
            0, 0);
        row("modifyOtherKeys 2", R"(\e[>4;2m\e[?4m)", R"(\e[>4;2m)", 0, 2);
        row("modifyOtherKeys 1", R"(\e[>4;1m\e[?4m)", R"(\e[>4;1m)", 0, 1);
        row("reset by its resource alone", R"(\e[>4;2m\e[>4m\e[?4m)", R"(\e[>4;0m)", 0, 0);
        row("reset with every resource", R"(\e[>4;2m\e[>m)", "", 0, 0);
        row("disabled", R"(\e[>4;1m\e[>4n)", "", 0, 0);
        row("a level xterm lacks is ignored", R"(\e[>4;2m\e[>4;3m)", "", 0, 2);
        // Setting resource 1 to 0 changes nothing: it still answers 2, and modifyOtherKeys keeps
        // its level.
        row("other resources stay", R"(\e[>4;2m\e[>1;0m\e[?1m\e[?2m\e[?0m)",
            R"(\e[>1;2m\e[>2;2m\e[>0;0m)", 0, 2);
        row("no answer for a resource that does not exist", R"(\e[?3m\e[?9m)", "", 0, 0);
        row("RIS resets modifyOtherKeys", R"(\e[>4;2m\ec)", "", 0, 0);
    }
    void modes() {
        QFETCH(QByteArray, input);
        QFETCH(QString, answer);
        QFETCH(int, flags);
        QFETCH(int, modifyOtherKeys);
        TerminalProbe probe(10, 4);
        probe.feed(input);
        // takeAnswers() returns the test notation, so expected answers are written just like the
        // inputs.
        QCOMPARE(probe.takeAnswers(), answer);
        QCOMPARE(probe.term.modes().keyboardFlags, flags);
        QCOMPARE(probe.term.modes().modifyOtherKeys, modifyOtherKeys);
        QVERIFY2(probe.takeDiagnostics().isEmpty(), "a keyboard sequence was not understood");
    }

    // A program that pushes more than the stack holds loses the oldest
    // entries, never memory without bound.
    void deepPushes() {
        TerminalProbe probe(10, 4);
        for (int i = 0; i < 100000; ++i)
            probe.feed(R"(\e[>1u)");
        // The fifteen pops take the 2 and fourteen of the 1s, which leaves a 1 in force. The
        // single pop after that gives 0, so of 100001 pushes sixteen entries were kept.
        probe.feed(R"(\e[>2u\e[<15u\e[?u)");
        QCOMPARE(probe.takeAnswers(), QString(R"(\e[?1u)"));
        probe.feed(R"(\e[<u\e[?u)");
        QCOMPARE(probe.takeAnswers(), QString(R"(\e[?0u)"));
    }
};

QTEST_MAIN(KeyboardModesTest)
#include "tst_keyboard_modes.moc"
