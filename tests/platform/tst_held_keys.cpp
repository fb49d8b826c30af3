/*
 * Replays short scripts of key events through one HeldKeys object and compares what comes out with
 * an expected script. play() turns each step into a QKeyEvent, passes it to track() and writes
 * down the repeat flag and key of the outcome. Held keys are told apart by scan code, so the order
 * of steps within a script matters.
 */
#include "platform/HeldKeys.h"

#include <QTest>

// Steps: "dSCAN:KEY" a press, "DSCAN:KEY" a press Qt marked as a repeat,
// "uSCAN:KEY" a release, "USCAN:KEY" a release marked as a repeat, "f" the
// window losing the keyboard; KEY is one character. Each event comes out as
// "d" or "u", "+" when a repeat, and its key.
QString play(const QString& steps) {
    // One object per script, so that no held key carries over from row to row.
    HeldKeys held;
    QStringList out;
    for (const QString& step : steps.split(' ', Qt::SkipEmptyParts)) {
        if (step == "f") {
            held.forgetRepeats();
            continue;
        }
        // "d24:q" splits into scan code "24" and key "q"; the case of the first letter carries the
        // repeat mark.
        const QStringList parts = step.mid(1).split(':');
        const bool press = step[0].toLower() == 'd';
        const bool repeat = step[0].isUpper();
        const QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, parts[1][0].unicode(),
                              Qt::NoModifier, parts[0].toUInt(), 0, 0, parts[1], repeat);
        // A null result means that the event stands as it came, so the original is read instead.
        const std::unique_ptr<QKeyEvent> meant = held.track(event);
        const QKeyEvent& got = meant ? *meant : event;
        // The letter comes from the step; the repeat mark and key come from the tracked event.
        out << QString(press ? "d" : "u") + (got.isAutoRepeat() ? "+" : "") + QChar(got.key());
    }
    return out.join(' ');
}

class HeldKeysTest : public QObject {
    Q_OBJECT

private slots:
    void track_data() {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("delivered");
        // The second and third presses find scan code 24 still down and so become repeats.
        QTest::newRow("detectable auto-repeat: repeats unmarked") << "d24:q d24:q d24:q u24:q"
                                                                  << "dq d+q d+q uq";
        // The release arrives as 3 but shares scan code 12 with the press, so it goes out as #.
        QTest::newRow("released as another code: Shift let go first") << "d12:# d12:# u12:3"
                                                                      << "d# d+# u#";
        QTest::newRow("X11's release and press pairs") << "d24:q U24:q D24:q u24:q"
                                                       << "dq u+q d+q uq";
        QTest::newRow("two keys held, each its own") << "d24:q d25:w d24:q u25:w u24:q"
                                                     << "dq dw d+q uw uq";
        QTest::newRow("pressed again after its release: a new press") << "d24:q u24:q d24:q u24:q"
                                                                      << "dq uq dq uq";
        // Forgetting repeats makes the next press new, yet the release still turns from 3 into #.
        QTest::newRow("after the keyboard went elsewhere: a new press, the release kept")
            << "d12:# f d12:# u12:3"
            << "d# d# u#";
        QTest::newRow("the release of a stale key keeps its press's code") << "d12:# f u12:3"
                                                                           << "d# u#";
        // Scan code 0 identifies no key: the second press stays unmarked and the release keeps its
        // 3.
        QTest::newRow("no scan code: passed as it is") << "d0:q d0:q u0:3"
                                                       << "dq dq u3";
    }
    void track() {
        QFETCH(QString, steps);
        QFETCH(QString, delivered);
        QCOMPARE(play(steps), delivered);
    }
};

QTEST_MAIN(HeldKeysTest)
#include "tst_held_keys.moc"
