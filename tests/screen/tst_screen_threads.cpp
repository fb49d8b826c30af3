// The listener thread prints while the GUI thread paints, scrolls and shows
// suggestions: the screen's locks keep the two apart.
#include "ScreenProbe.h"

#include <QTest>

#include <atomic>
#include <thread>

class ScreenThreadsTest : public QObject {
    Q_OBJECT

private slots:
    void init() { useDefaultOptions(); }

    void printWhilePainting() {
        // The limit is 40 just while the probe is constructed and 666 afterwards, so the order of
        // these three lines matters: the listener's 3000 lines are meant to run far past the small
        // log while the GUI thread reads it.
        setOption("max-screen-log-size", 40ul);
        ScreenProbe s(20, 6);
        setOption("max-screen-log-size", 666ul);
        s.frameIntervalMs = 0;
        s.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s));

        std::atomic<bool> done = false;
        std::thread listener([&] {
            for (int i = 0; i < 3000; ++i)
                s.feed(QByteArray::number(i) + " \x1b[3" + QByteArray::number(i % 8) +
                       "mcoloured words of output\x1b[0m\n" +
                       (i % 500 == 0 ? "\x1b[H\x1b[2J" : ""));
            done = true;
        });
        int turn = 0;
        while (!done) {
            QCoreApplication::processEvents();
            // Three turns move the view by -2, 1 and 1, which adds up to nothing, so it swings
            // between scrolled back and home instead of drifting to one end.
            s.scrollDelta(turn % 3 == 0 ? -2 : 1);
            s.showSuggestedChar(turn % 2 ? QChar('a') : QChar());
            if (++turn % 16 == 0)
                s.grab();
        }
        // From here on one thread uses the screen, so the checks see a settled state. A
        // std::thread that is still joinable when destroyed ends the program.
        listener.join();
        s.scrollHome();
        s.showSuggestedChar(QChar());
        // The bytes e2 96 88 are U+2588, the full block, printed in SGR 32, green. The row must
        // then read g for that cell and a dot for the blank after it.
        s.feed("\x1b[32m\xe2\x96\x88");
        QCOMPARE(s.row(s.cursor.y).left(2), "g.");
        QCOMPARE(s.viewOrigin.y, s.screenOrigin.y);
        QVERIFY(!s.grab().isNull());
    }
};

QTEST_MAIN(ScreenThreadsTest)
#include "tst_screen_threads.moc"
