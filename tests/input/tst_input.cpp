#include "input/Input.h"
#include "tests/support/TestSettings.h"

#include <QTest>
#include <QTimer>

namespace {

// Steps of a case that are not key presses; every other step is one
// suggestChar call with the step as the key's characters.
const QString Timeout = "<timeout>";        // no call until the pending character is final
const QString AcceptLast = "<accept-last>"; // any other action
const QString CaseStep = "<case>";          // the case-state step, called directly
// The case-state step as the script function does it: any other action first.
const QString CaseFunction = "<case-function>";

constexpr int acceptMs = 10;

// The key settings with that accept time, as the options give it.
const Settings::Keys& keys() {
    static const Settings::Keys read =
        readOptions({"--key-accept-ms=" + QString::number(acceptMs)}).settings.keys;
    return read;
}

} // namespace

// Every case is a sequence of steps and the signals it must emit, written
// "?c" for charSuggested(c) and "!c" for charConfirmed(c). Presses that follow
// each other without a Timeout step come within the accept time: the timer
// cannot run out while the test does not return to the event loop.
class InputTest : public QObject {
    Q_OBJECT

    static QStringList run(const QStringList& steps) {
        Input input(keys());
        QStringList events;
        connect(&input, &Input::charSuggested, [&](const QChar& c) { events << "?" + QString(c); });
        connect(&input, &Input::charConfirmed, [&](const QChar& c) { events << "!" + QString(c); });
        QTimer* timer = input.findChild<QTimer*>();
        // Whatever is still pending at the end becomes final by itself, exactly once.
        for (const QString& step : steps + QStringList{Timeout}) {
            if (step == Timeout) {
                if (!QTest::qWaitFor([timer] { return !timer->isActive(); }, 5000))
                    return {"timer never ran out"};
            } else if (step == AcceptLast) {
                input.slotAcceptLast();
            } else if (step == CaseStep) {
                input.shiftLockCapsLock();
            } else if (step == CaseFunction) {
                input.slotAcceptLast();
                input.shiftLockCapsLock();
            } else {
                input.suggestChar(step);
            }
        }
        return events;
    }

private slots:
    void initTestCase() { QCOMPARE(keys().keyAcceptMs, acceptMs); }

    void timerTakesTheConfiguredTime() {
        Input input(keys());
        input.suggestChar("abc");
        QTimer* timer = input.findChild<QTimer*>();
        QVERIFY(timer->isActive());
        QVERIFY(timer->isSingleShot());
        QCOMPARE(timer->interval(), acceptMs);
    }

    void sequences_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("events");

        QTest::newRow("steps, wraps, confirmed once on timeout")
            << QStringList{"abc", "abc", "abc", "abc", Timeout, Timeout}
            << QStringList{"?a", "?b", "?c", "?a", "!a"};
        QTest::newRow("two characters wrap")
            << QStringList{"xy", "xy", "xy"} << QStringList{"?x", "?y", "?x", "!x"};
        QTest::newRow("another key confirms")
            << QStringList{"abc", "abc", "def"} << QStringList{"?a", "?b", "!b", "?d", "!d"};
        QTest::newRow("after the timeout the key starts again")
            << QStringList{"abc", "abc", Timeout, "abc"}
            << QStringList{"?a", "?b", "!b", "?a", "!a"};
        // Two keys bound to the same string are one key.
        QTest::newRow("same characters count as the same key")
            << QStringList{"abc", QString("ab") + "c"} << QStringList{"?a", "?b", "!b"};
        QTest::newRow("same characters in another order are another key")
            << QStringList{"abc", "bca"} << QStringList{"?a", "!a", "?b", "!b"};
        QTest::newRow("a prefix is another key")
            << QStringList{"abc", "ab"} << QStringList{"?a", "!a", "?a", "!a"};

        QTest::newRow("single character confirms at once") << QStringList{"7"} << QStringList{"!7"};
        QTest::newRow("single character repeated")
            << QStringList{"7", "7"} << QStringList{"!7", "!7"};
        QTest::newRow("single character confirms the pending one first")
            << QStringList{"abc", "7"} << QStringList{"?a", "!a", "!7"};
        QTest::newRow("single character, then a multi-press key")
            << QStringList{"7", "abc"} << QStringList{"!7", "?a", "!a"};

        QTest::newRow("empty string alone does nothing")
            << QStringList{"", Timeout} << QStringList{};
        QTest::newRow("empty string confirms the pending one")
            << QStringList{"abc", "abc", ""} << QStringList{"?a", "?b", "!b"};
        QTest::newRow("empty string between presses of one key")
            << QStringList{"abc", "", "abc"} << QStringList{"?a", "!a", "?a", "!a"};

        QTest::newRow("other action confirms once")
            << QStringList{"abc", AcceptLast, AcceptLast} << QStringList{"?a", "!a"};
        QTest::newRow("other action when idle does nothing")
            << QStringList{AcceptLast} << QStringList{};
        QTest::newRow("same key after another action starts again")
            << QStringList{"abc", "abc", AcceptLast, "abc"}
            << QStringList{"?a", "?b", "!b", "?a", "!a"};

        QTest::newRow("shift for one character, ended by the timeout")
            << QStringList{CaseStep, "abc", Timeout, "abc"} << QStringList{"?A", "!A", "?a", "!a"};
        QTest::newRow("shift applies while stepping")
            << QStringList{CaseStep, "abc", "abc"} << QStringList{"?A", "?B", "!B"};
        QTest::newRow("shift ended by another key")
            << QStringList{CaseStep, "abc", "def"} << QStringList{"?A", "!A", "?d", "!d"};
        QTest::newRow("shift ended by a single character")
            << QStringList{CaseStep, "x", "y"} << QStringList{"!X", "!y"};
        QTest::newRow("shift ended by another action")
            << QStringList{CaseStep, "abc", AcceptLast, "abc"}
            << QStringList{"?A", "!A", "?a", "!a"};
        QTest::newRow("shift kept over an empty press")
            << QStringList{CaseStep, "", "abc"} << QStringList{"?A", "!A"};
        QTest::newRow("shift lowers capitals")
            << QStringList{CaseStep, "ABC"} << QStringList{"?a", "!a"};
        QTest::newRow("shift used up by a digit")
            << QStringList{CaseStep, "1", "a"} << QStringList{"!1", "!a"};

        QTest::newRow("caps lock lowers capitals")
            << QStringList{CaseStep, CaseStep, "ABC"} << QStringList{"?a", "!a"};
        QTest::newRow("caps lock lasts")
            << QStringList{CaseStep, CaseStep, "abc", Timeout, "abc", "x"}
            << QStringList{"?A", "!A", "?A", "!A", "!X"};
        QTest::newRow("third step turns case off")
            << QStringList{CaseStep, CaseStep, CaseStep, "abc", "X"}
            << QStringList{"?a", "!a", "!X"};
        QTest::newRow("fourth step is shift again")
            << QStringList{CaseStep, CaseStep, CaseStep, CaseStep, "a", "b"}
            << QStringList{"!A", "!b"};

        QTest::newRow("case function confirms the pending character unchanged")
            << QStringList{"abc", "abc", CaseFunction, "abc"}
            << QStringList{"?a", "?b", "!b", "?A", "!A"};
        QTest::newRow("direct case step leaves the tentative character as it is")
            << QStringList{"abc", CaseStep, Timeout} << QStringList{"?a", "!a"};

        QTest::newRow("digits and punctuation unchanged by shift")
            << QStringList{CaseStep, ".,!?1", ".,!?1", ".,!?1"}
            << QStringList{"?.", "?,", "?!", "!!"};
        QTest::newRow("digits and punctuation unchanged by caps lock")
            << QStringList{CaseStep, CaseStep, "2#", "2#", "@"}
            << QStringList{"?2", "?#", "!#", "!@"};
        QTest::newRow("letters beyond ASCII") << QStringList{CaseStep, "\u00e4\u00f6", "\u00e9"}
                                              << QStringList{"?\u00c4", "!\u00c4", "!\u00e9"};
        QTest::newRow("letter without a single upper-case form unchanged")
            << QStringList{CaseStep, CaseStep, "\u00df"} << QStringList{"!\u00df"};
    }

    void sequences() {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, events);
        QCOMPARE(run(steps), events);
    }

    // The main window sends the confirmed character from its slot; a slot
    // that triggers another action meanwhile must not confirm it twice.
    void reentrantAcceptInSlot() {
        Input input(keys());
        QStringList events;
        connect(&input, &Input::charConfirmed, [&](const QChar& c) {
            events << "!" + QString(c);
            input.slotAcceptLast();
        });
        input.suggestChar("abc");
        input.suggestChar("def");
        input.slotAcceptLast();
        QCOMPARE(events, (QStringList{"!a", "!d"}));
    }
};

QTEST_GUILESS_MAIN(InputTest)
#include "tst_input.moc"
