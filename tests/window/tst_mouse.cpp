/*
 * Drives the terminal view with synthetic mouse events and checks the text selected, the bytes the
 * child receives, the clipboard and the scroll position. Tests start a WindowSession, call
 * makeRoom for a screen of known size, feed terminal output through printOutput and then hand play
 * a short gesture string. play turns the gestures into Qt events through cellCentre and mouse, so
 * the rows can speak in cells and not in pixels. makeRoom has to come before the output, because
 * the expected texts and wrapping count on 80 columns and 10 rows.
 */
#include "tests/window/WindowSession.h"

#include "screen/TerminalSession.h"
#include "screen/view/TextArea.h"
#include "window/MainWindow.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

namespace {

// Just right of a cell's left edge, half way down: a selection that starts
// or ends there takes the cell in; a report names the cell.
QPointF cellCentre(const TextArea& screen, int column, int row) {
    // With cells of 10 by 20 pixels, column 4 of row 0 lies 41 pixels right of the contents'
    // corner and 10 below it. One pixel past the edge counts as the boundary before the cell: a
    // drag from column 0 to column 4 selects columns 0 to 3.
    const QRect contents = screen.contentsRect();
    return QPointF(contents.left() + column * screen.cellSize().width() + 1,
                   contents.top() + (row + 0.5) * screen.cellSize().height());
}

void mouse(TextArea& screen, QEvent::Type type, QPoint cell, Qt::MouseButton button,
           Qt::MouseButtons held, Qt::KeyboardModifiers modifiers = {}) {
    // "button" is the one that caused the event and "held" those down after it, as Qt defines
    // them: a press has the button in both, a move in "held" alone, a release in "button" alone.
    const QPointF at = cellCentre(screen, cell.x(), cell.y());
    QMouseEvent event(type, at, screen.mapToGlobal(at), button, held, modifiers);
    QCoreApplication::sendEvent(&screen, &event);
}

// Gestures: "pX,Y" press, "mX,Y" move with the button held, "rX,Y"
// release, all of the left button; "P" "M" "R" the same with Shift held;
// "cX,Y" a click of the middle button; "u" "d" a wheel step up or down.
void play(TextArea& screen, const QString& gestures) {
    for (const QString& g : gestures.split(' ', Qt::SkipEmptyParts)) {
        const QStringList xy = g.mid(1).split(',');
        // "m4,0" gives the cell (4, 0). "u" and "d" have nothing after the letter, so the split
        // yields a single empty string and the cell stays (0, 0), unused.
        const QPoint cell = xy.size() == 2 ? QPoint(xy[0].toInt(), xy[1].toInt()) : QPoint();
        const Qt::KeyboardModifiers shift = g[0].isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
        // Case has already been turned into the Shift modifier, so one branch serves "p" and "P".
        // A letter with no branch here does nothing.
        switch (g[0].toLower().unicode()) {
        case 'p':
            mouse(screen, QEvent::MouseButtonPress, cell, Qt::LeftButton, Qt::LeftButton, shift);
            break;
        case 'm':
            mouse(screen, QEvent::MouseMove, cell, Qt::NoButton, Qt::LeftButton, shift);
            break;
        case 'r':
            mouse(screen, QEvent::MouseButtonRelease, cell, Qt::LeftButton, Qt::NoButton, shift);
            break;
        case 'c':
            mouse(screen, QEvent::MouseButtonPress, cell, Qt::MiddleButton, Qt::MiddleButton);
            mouse(screen, QEvent::MouseButtonRelease, cell, Qt::MiddleButton, Qt::NoButton);
            break;
        case 'u':
        case 'd': {
            const QPointF at = cellCentre(screen, 0, 0);
            // The pixel delta is left null, so the step is carried by the angle delta: 120 is one
            // notch of a common wheel, positive away from the user.
            QWheelEvent wheel(at, screen.mapToGlobal(at), QPoint(),
                              QPoint(0, g[0] == 'u' ? 120 : -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(&screen, &wheel);
            break;
        }
        }
    }
}

// A window whose screen has 80 columns and 10 rows.
void makeRoom(WindowSession& session) {
    // The screen is sized by its window, so the window grows by what the screen lacks. The new
    // size may take effect later in the event loop, hence the waiting compare. That macro returns
    // from the function on failure, so the helper has to be void.
    TextArea& screen = *session.window().screen();
    const QSize more = screen.sizeForCells(80, 10) - screen.size();
    session.window().resize(session.window().size() + more);
    QTRY_COMPARE(screen.terminal().columns(), 80);
}

} // namespace

// The mouse on the view: selecting, and reports to a program that asks.
class MouseTest : public QObject {
    Q_OBJECT

private slots:
    void selection_data() {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QString>("gestures");
        QTest::addColumn<QString>("selected");
        // Columns in the first row: "echo" 0 to 3, the path 5 to 18, "now" 20 to 22. The gestures
        // below are aimed at these.
        const QByteArray two = "echo /usr/local/bin now\r\nsecond line\r\n";
        QTest::newRow("press and drag") << two << "p0,0 m4,0 r4,0"
                                        << "echo";
        // The boundaries work the same way backwards: from column 3 to column 0 takes columns 0 to
        // 2, without the "o".
        QTest::newRow("dragged backwards") << two << "p3,0 m0,0 r0,0"
                                           << "ech";
        QTest::newRow("across rows, blanks at the row end left out") << two << "p20,0 m6,1 r6,1"
                                                                     << "now\nsecond";
        QTest::newRow("a click selects nothing") << two << "p2,0 r2,0"
                                                 << "";
        // play sends plain MouseButtonPress events and no MouseButtonDblClick, so the view has to
        // recognise the double click from two quick presses on one cell. Column 8 is inside the
        // path.
        QTest::newRow("double click: a word with its path signs") << two << "p8,0 r8,0 p8,0 r8,0"
                                                                  << "/usr/local/bin";
        // The second press picks "echo" and the move ends inside the path, at column 7, so the
        // selection grows to the path's end at column 18.
        QTest::newRow("double click and drag: whole words") << two << "p1,0 r1,0 p1,0 m7,0 r7,0"
                                                            << "echo /usr/local/bin";
        QTest::newRow("triple click: the line") << two << "p8,1 r8,1 p8,1 r8,1 p8,1 r8,1"
                                                << "second line";
        // At 80 columns the 100 letters fill row 0 and 20 cells of row 1. The clicks are on row 1,
        // yet the text has to come back whole and with no line break in it.
        QTest::newRow("triple click: a wrapped line is one")
            << QByteArray(100, 'w') + "\r\n"
            << "p1,1 r1,1 p1,1 r1,1 p1,1 r1,1" << QString(100, 'w');
        // After 76 blanks "/usr" takes the last four columns of row 0 and "/local/bin" continues
        // on row 1; this click is on the second part, the next row's on the first.
        QTest::newRow("double click: a word that wraps is one")
            << QByteArray(76, ' ') + "/usr/local/bin\r\n"
            << "p2,1 r2,1 p2,1 r2,1"
            << "/usr/local/bin";
        QTest::newRow("double click: a word that wraps, from its first row")
            << QByteArray(76, ' ') + "/usr/local/bin\r\n"
            << "p77,0 r77,0 p77,0 r77,0"
            << "/usr/local/bin";
        // Two characters of two columns each fill columns 0 to 3, so the drag to column 4 takes
        // both.
        QTest::newRow("wide characters")
            << QByteArray("\xe4\xb8\xad\xe6\x96\x87 x\r\n") << "p0,0 m4,0 r4,0"
            << QString::fromUtf8("\xe4\xb8\xad\xe6\x96\x87");
        QTest::newRow("Shift selects while a program takes the mouse")
            << "\x1b[?1000h" + two << "P0,0 M4,0 R4,0"
            << "echo";
        QTest::newRow("without Shift the program gets it")
            << "\x1b[?1000h" + two << "p0,0 m4,0 r4,0"
            << "";
    }
    void selection() {
        QFETCH(QByteArray, output);
        QFETCH(QString, gestures);
        QFETCH(QString, selected);
        WindowSession session;
        makeRoom(session);
        TextArea& screen = *session.window().screen();
        session.window().terminalSession().printOutput(output);
        play(screen, gestures);
        QCOMPARE(screen.selectedText(), selected);
    }

    // Selected back in the scrollback; new output moves the text and drops it.
    void selectionInTheScrollback() {
        WindowSession session;
        makeRoom(session);
        TextArea& screen = *session.window().screen();
        for (int i = 0; i < 30; ++i)
            session.window().terminalSession().printOutput("line " + QByteArray::number(i) +
                                                           "\r\n");
        screen.scrollDelta(-15);
        play(screen, "p0,0 m6,1 r6,1");
        QCOMPARE(screen.selectedText(), QString("line 6\nline 7"));
        // The selection belongs to the text and not to a place on the view, so scrolling alone
        // must keep it.
        screen.scrollHome();
        QCOMPARE(screen.selectedText(), QString("line 6\nline 7"));
        session.window().terminalSession().printOutput("more\r\n");
        QCOMPARE(screen.selectedText(), QString());
    }

    // The selection ends with the text under it: erased (clear, Ctrl-L) or
    // written over; output elsewhere leaves it.
    void selectionEndsWithItsText_data() {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QString>("selected");
        QTest::newRow("the screen cleared as clear does")
            << QByteArray("\x1b[H\x1b[2J\x1b[3J") << "";
        QTest::newRow("the screen erased as Ctrl-L does")
            << QByteArray("\x1b[H\x1b[2Jnew text") << "";
        // Rows and columns count from 1 in these sequences; the four letters land exactly on the
        // selected "echo".
        QTest::newRow("its row written over") << QByteArray("\x1b[1;1Hzzzz") << "";
        QTest::newRow("its row erased") << QByteArray("\x1b[1;1H\x1b[2K") << "";
        // Row 5 is below both lines of text, so this is the one case where the selection survives.
        QTest::newRow("output on another row") << QByteArray("\x1b[5;1Hother") << "echo";
    }
    void selectionEndsWithItsText() {
        QFETCH(QByteArray, output);
        QFETCH(QString, selected);
        WindowSession session;
        makeRoom(session);
        TextArea& screen = *session.window().screen();
        session.window().terminalSession().printOutput(
            "echo /usr/local/bin now\r\nsecond line\r\n");
        QTRY_VERIFY(!screen.terminal().anyDamage()); // shown: its rows are no longer new
        play(screen, "p0,0 m4,0 r4,0");
        QCOMPARE(screen.selectedText(), QString("echo"));
        session.window().terminalSession().printOutput(output);
        QCOMPARE(screen.selectedText(), selected);
        // Nor is it drawn: the second cell's corner shows the background again.
        QTRY_VERIFY(!screen.terminal().anyDamage());
        // Moves from the middle of the cell up to one pixel below its top: with a height of 20,
        // from 10 to 1. So near the corner the letter's own strokes should not be hit, and the
        // pixel shows the cell's background.
        const QPointF corner =
            cellCentre(screen, 1, 0) - QPointF(0, screen.cellSize().height() / 2 - 1);
        const QRgb shown = screen.grab().toImage().pixel(corner.toPoint());
        // The two sides must agree: the corner is black when the selection is gone and some other
        // colour while it stands.
        QCOMPARE(QColor(shown) != QColor(Qt::black), !selected.isEmpty());
    }

    void reports_data() {
        QTest::addColumn<QByteArray>("modes");
        QTest::addColumn<QString>("gestures");
        QTest::addColumn<QByteArray>("sent");
        // Cell (2, 1) is column 3, row 2 when counted from 1. With 32 added these are '#' and a
        // double quote; the left button, 0, becomes a space, and the release, 3, becomes '#'.
        QTest::newRow("clicks, X10")
            << QByteArray("\x1b[?1000h") << "p2,1 r2,1" << QByteArray("\x1b[M #\"\x1b[M##\"");
        // SGR reports use decimal numbers and mark a release by the final "m", so the button
        // number is kept in it.
        QTest::newRow("clicks, SGR") << QByteArray("\x1b[?1000h\x1b[?1006h") << "p2,1 r2,1"
                                     << QByteArray("\x1b[<0;3;2M\x1b[<0;3;2m");
        QTest::newRow("clicks report no drag")
            << QByteArray("\x1b[?1000h\x1b[?1006h") << "p0,0 m1,0 r1,0"
            << QByteArray("\x1b[<0;1;1M\x1b[<0;2;1m");
        // Motion adds 32 to the button number. The second "m1,0" stays in the same cell and sends
        // nothing, so five gestures give four reports.
        QTest::newRow("drags, once per cell")
            << QByteArray("\x1b[?1002h\x1b[?1006h") << "p0,0 m1,0 m1,0 m2,0 r2,0"
            << QByteArray("\x1b[<0;1;1M\x1b[<32;2;1M"
                          "\x1b[<32;3;1M\x1b[<0;3;1m");
        QTest::newRow("the middle button") << QByteArray("\x1b[?1000h\x1b[?1006h") << "c4,2"
                                           << QByteArray("\x1b[<1;5;3M\x1b[<1;5;3m");
        // Wheel steps are buttons 64 and 65; with 32 added they are 96, a backquote, and 97, 'a'.
        // They have no release.
        QTest::newRow("the wheel")
            << QByteArray("\x1b[?1000h") << "u d" << QByteArray("\x1b[M`!!\x1b[Ma!!");
        QTest::newRow("reporting off again")
            << QByteArray("\x1b[?1000h\x1b[?1000l") << "p0,0 r0,0 u" << QByteArray();
    }
    void reports() {
        QFETCH(QByteArray, modes);
        QFETCH(QString, gestures);
        QFETCH(QByteArray, sent);
        WindowSession session;
        makeRoom(session);
        TextArea& screen = *session.window().screen();
        session.window().terminalSession().printOutput(modes);
        play(screen, gestures);
        QVERIFY2(session.childReceived(sent), session.childInput().toPercentEncoding().constData());
    }

    // Ctrl+Shift+C copies the selection to the clipboard; a selection gone
    // with the text it covered copies nothing.
    void copyToTheClipboard() {
        WindowSession session({"--desktop-keys=1"});
        makeRoom(session);
        TextArea& screen = *session.window().screen();
        session.window().terminalSession().printOutput("copy me\r\n");
        play(screen, "p0,0 m7,0 r7,0");
        // Known text is put in first, so that the compare below can succeed only through the copy.
        QGuiApplication::clipboard()->setText("before");
        QTest::keyClick(&session.window(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("copy me"));
        // The cursor is on the second of ten rows: eight line feeds take it to the last one, and
        // the ninth scrolls "copy me" off the screen, which ends the selection.
        session.window().terminalSession().printOutput("\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
        QGuiApplication::clipboard()->setText("after");
        QTest::keyClick(&session.window(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("after"));
        // Neither key press may reach the program, with a selection or without.
        QVERIFY2(session.childReceived(""), session.childInput().constData());
    }

    // The 30 lines overflow the ten rows, so there is scrollback to move through. No mouse mode is
    // set, so the wheel moves the view, three lines a step: two up give 6, one down leaves 3.
    void wheelScrollsTheView() {
        WindowSession session;
        makeRoom(session);
        TextArea& screen = *session.window().screen();
        for (int i = 0; i < 30; ++i)
            session.window().terminalSession().printOutput("line\r\n");
        play(screen, "u u");
        QCOMPARE(screen.scrollBack(), 6);
        play(screen, "d");
        QCOMPARE(screen.scrollBack(), 3);
    }
};

QTEST_MAIN(MouseTest)
#include "tst_mouse.moc"
