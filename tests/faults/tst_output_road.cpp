// The child's output on its way to the screen and the output log, in a whole
// terminal: bytes that are not UTF-8, NUL bytes, characters split between two
// reads, and a storm of resizes and repaints while output flows.
#include "tests/window/WindowSession.h"

#include "child/QAppExec.h"
#include "screen/TerminalSession.h"
#include "tests/support/LogCapture.h"
#include "window/MainWindow.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <sys/ioctl.h>

namespace {

QByteArray logBytes(const WindowSession& session) {
    QFile file(session.path("screen.log"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray showStatus(const QByteArray& log) {
    return log.left(log.lastIndexOf("\nEXITED"));
}

} // namespace

class OutputRoadTest : public QObject {
    Q_OBJECT

    // Runs cat on a file of these bytes; logged is the output log without the status.
    void catLogged(const QByteArray& bytes, QByteArray& logged) {
        QTemporaryDir dir;
        const QString file = dir.filePath("bytes");
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        out.close();
        WindowSession session({"--hold=1", "-e", "cat", file}, WindowSession::ChildFromOptions);
        QTRY_VERIFY_WITH_TIMEOUT(!session.window().childProcess()->running(), 20000);
        QTRY_VERIFY(logBytes(session).contains("\nEXITED"));
        logged = showStatus(logBytes(session));
    }

private slots:
    void initTestCase() { qputenv("VELMORA_DIALOG_TIMEOUT_MS", "0"); }

    // Reads of at most 4096 bytes cut the text anywhere: a character split
    // between two of them is still one character.
    void charactersSplitBetweenReads_data() {
        QTest::addColumn<QByteArray>("character");
        QTest::newRow("two bytes") << QByteArray("\xc3\xa9");
        QTest::newRow("three bytes") << QByteArray("\xe2\x82\xac");
        QTest::newRow("four bytes") << QByteArray("\xf0\x9f\x98\x80");
    }
    void charactersSplitBetweenReads() {
        QFETCH(QByteArray, character);
        LogCapture quiet;
        QByteArray text;
        // Every offset of the character against the 4096-byte reads comes up.
        for (int i = 0; text.size() < 40000; ++i)
            text += (i % 7 == 0 ? QByteArray("x") : QByteArray()) + character;
        QByteArray logged;
        catLogged(text, logged);
        QCOMPARE(logged, text);
    }

    // More output than the child's queue holds, from a child that ends as
    // soon as it has written it: all of it is shown, in order, the status
    // after it.
    void allOutputBeforeTheStatus() {
        LogCapture quiet;
        WindowSession session({"--hold=1", "-e", "seq", "1", "250000"},
                              WindowSession::ChildFromOptions);
        QTRY_VERIFY_WITH_TIMEOUT(logBytes(session).contains("\nEXITED"), 60000);
        QByteArray expected;
        for (int i = 1; i <= 250000; ++i)
            expected += QByteArray::number(i) + "\r\n";
        QVERIFY(expected.size() > QAppExec::outputBound);
        QVERIFY(logBytes(session) == expected + "\nEXITED with success");
    }

    // Bytes that are no UTF-8 become the replacement character; the log is
    // written up to a NUL in each text, and the output after it goes on.
    void invalidBytesAndNul() {
        LogCapture quiet;
        WindowSession session({"--hold=1", "-e", "sh", "-c",
                               "printf 'a\\377b\\303(c\\000lost'; sleep 0.3; printf after"},
                              WindowSession::ChildFromOptions);
        QTRY_VERIFY_WITH_TIMEOUT(!session.window().childProcess()->running(), 10000);
        QTRY_VERIFY(logBytes(session).contains("\nEXITED"));
        QCOMPARE(showStatus(logBytes(session)), QByteArray("a\xef\xbf\xbd"
                                                           "b\xef\xbf\xbd(c"
                                                           "after"));
    }

    // The window is resized and repainted again and again while the child
    // writes; the child sees the last size.
    void resizeStormWhileOutputFlows() {
        LogCapture quiet;
        // The child asks for its size once the storm is over (the test then makes the flag),
        // however slowly the storm went.
        const QString flag = QDir::temp().filePath(
            "velmora-storm-" + QString::number(QCoreApplication::applicationPid()));
        QFile::remove(flag);
        WindowSession session(
            {"--hold=1", "-e", "sh", "-c",
             "i=0; while [ $i -lt 3000 ]; do echo \"line $i of the storm\"; i=$((i+1)); done; "
             "while [ ! -e '" +
                 flag + "' ]; do sleep 0.05; done; echo; echo size $(stty size)"},
            WindowSession::ChildFromOptions);
        MainWindow& window = session.window();
        for (int i = 0; i < 300; ++i) {
            window.resize(120 + (i * 37) % 500, 150 + (i * 53) % 400);
            QCoreApplication::processEvents();
            window.repaint();
        }
        window.resize(400, 300);
        QCoreApplication::processEvents();
        winsize size{};
        window.terminalSession().getSize(&size);
        QFile(flag).open(QIODevice::WriteOnly);
        QTRY_VERIFY_WITH_TIMEOUT(!window.childProcess()->running(), 20000);
        QFile::remove(flag);
        const QByteArray expected = "size " + QByteArray::number(size.ws_row) + " " +
                                    QByteArray::number(size.ws_col) + "\r\n";
        QTRY_VERIFY2(logBytes(session).contains(expected), logBytes(session).right(200));
    }
};

QTEST_MAIN(OutputRoadTest)
#include "tst_output_road.moc"
