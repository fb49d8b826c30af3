#pragma once

#include "screen/LineImage.h"
#include "screen/LineStore.h"
#include "screen/RunPainter.h"

#include <QChar>
#include <QColor>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QFrame>
#include <QMutex>
#include <QPen>
#include <QString>
#include <QTimer>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class QFontMetrics;
class QPainter;
class TextCodec;
struct winsize;

// The terminal screen: a log of line images one cell high, a live screen at
// its end, a view into it that can be scrolled back, the cursor, the
// interpreter of the child's output, and the output log file.
//
// print() runs on the listener thread as well as on the GUI thread; painting
// runs on the GUI thread. Every public operation holds stateMutex. Operations
// never touch the widget: they mark rows of the view damaged, and one
// coalesced, queued request asks the GUI thread to repaint them, at most once
// per display frame.
class TextArea : public QFrame {
    Q_OBJECT

public:
    // A size in character cells: columns, rows.
    struct ConSize {
        int width = 0;
        int height = 0;
    };
    // A position in the screen log: column, absolute line number.
    struct ConPoint {
        int x = 0;
        int y = 0;
    };
    // A position on the widget in cells: column, row from the top visible row.
    struct ConScrPoint {
        int x = 0;
        int y = 0;
    };
    struct CharAttrs {
        QPen pen;              // its colour is the text colour
        QColor eraseColor;     // new and erased lines, and the margins
        QColor textBackground; // under drawn text and under the suggested character
    };
    enum EraseType { WholeLine = 0, LineStartToCursor = 1, CursorToLineEnd = 2 };

    explicit TextArea(QWidget* parent, const char* name = nullptr);
    ~TextArea() override;

    // Interprets and shows the child's output (or the window's own text).
    void print(const QString& text);
    // Recomputes the screen from the widget's size and emits consoleResized().
    void doResize();
    void getSize(winsize* ws);
    // The pixel size of a content area that holds exactly that many cells.
    QSize sizeForCells(int columns, int rows) const;
    // Moves the view by delta lines (positive: towards newer lines), bounded
    // by the oldest stored line and the live screen.
    void scrollDelta(int delta);
    // A page is one row less than the screen.
    void scrollDeltaPages(int pages);
    void scrollHome();
    // Shows c in the cursor's cell; a null character removes the suggestion.
    void showSuggestedChar(QChar c);

signals:
    void consoleResized();

protected:
    enum CtrlState { Text = 0, AfterEscape = 1, InSequence = 2, SequenceReady = 3 };

    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // Composes the view with painter p: the rows from their line images, the
    // suggestion and the cursor, then the margins.
    virtual void drawContents(QPainter* p);

    // Drawing and cursor primitives; the caller holds stateMutex.
    void renderText(const ConPoint& pos, QStringView text);
    void drawCursor(const ConScrPoint& p);
    void drawSuggestion(const ConScrPoint& p);
    void showLine(int line);
    void showLine() { showLine(cursor.y); }
    void showEntireArea();
    void eraseLines(int from, int to);
    void goToBounded(int line, int col);
    void cr() { goToBounded(cursor.y, 0); }
    void lf();
    void pushLine();
    QSize toPixSize(const ConSize& s) const {
        return QSize(s.width * cellSize.width(), s.height * cellSize.height());
    }
    QPoint toPixPoint(const ConScrPoint& p) const {
        return QPoint(p.x * cellSize.width(), p.y * cellSize.height());
    }
    QPoint toPixLinePoint(const ConPoint& p) const { return QPoint(p.x * cellSize.width(), 0); }

    // The interpreter.
    void ctrlProcess();
    void ctrlParseArgs();
    unsigned long ctrlGetArg(unsigned i) const;
    void ctrlGo(unsigned direction);
    void ctrlSetAttrs();
    void ctrlEraseScreen();
    void ctrlEraseLine();
    void eraseInCurLine(EraseType type);

    // The image of absolute line `line`, drawn if it was only recorded.
    const QImage& lineImage(int line);
    LineImage& storedLine(int line);
    int lineCount() const { return int(lines.size()); }
    int screenBottom() const { return screenOrigin.y + screenSize.height - 1; }

    QFont font;
    CharAttrs defaultAttrs;
    CharAttrs suggestionAttrs;
    bool crCrClearsLine = false;
    QChar cursorChar;
    int tabSize = 1;
    QFile logFile;
    unsigned long maxScreenLogSize = 0;
    QMutex drawMutex;
    // A standard recursive mutex: its locking, unlike QRecursiveMutex's, is
    // visible to ThreadSanitizer.
    std::recursive_mutex stateMutex;
    QFontMetrics* fontMetrics = nullptr;
    QSize cellSize;
    ConSize screenSize;
    ConSize lineSize{0, 1};
    ConPoint cursor;
    ConPoint screenOrigin;
    ConPoint viewOrigin;
    int firstLineNo = 0;
    QPainter* painter = nullptr;
    QChar suggestedChar;
    CharAttrs attrs;
    bool repaintPending = true;
    bool cursorEnabled = true;
    LineStore lines;
    QString ctrlArgsText;
    int ctrlState = Text;
    std::vector<unsigned long> ctrlArgs;
    QChar ctrlIntro;
    QChar ctrlFinal;

    // What a sequence collects between its introducer and its letter is kept
    // up to this many characters: every unsupported attribute repeats it on
    // the diagnostic log, so endless parameters from the child would make
    // that log grow with their square.
    static constexpr qsizetype maxCtrlArgsText = 256;
    // Set while print() holds drawMutex: damage is then merged until it ends.
    bool drawing = false;
    // Absolute line numbers are counted down by the oldest line's number once
    // it passes this, so they never overflow however long the child writes.
    int lineNumberLimit = 1 << 30;
    // The shortest time between two repaints.
    int frameIntervalMs = 16;
    // Whether a repaint request is on its way to the GUI thread.
    std::atomic<bool> repaintRequested = false;

private:
    void openLogFile();
    bool openLogForAppend();
    void appendToLog(const QString& text);
    void reportLogFailure(const std::string& message);
    void printText(const QString& text);
    void controlCharacter(char16_t ch);
    // Diagnostic lines of one print() are handed to the log together at its
    // end: a child's output can carry a CR on every line, and a write per
    // line would cost more than showing the text.
    void diagnose(std::string_view text);
    void flushDiagnostics();
    void renumberLines();
    unsigned long screenLogLimit() const;
    void boundView();
    void markRowsDamaged(int firstRow, int lastRow);
    void requestRepaint();
    void deliverRepaint();
    void flushRepaint();
    void composeRow(int line, int row);

    TextCodec* codec = nullptr;
    std::unique_ptr<RunPainter> runPainter;
    bool logFailureReported = false;
    std::string diagnostics;
    // A row of the view converted to the frame's 32 bits, once per paint.
    QImage rowBuffer;
    // Rows of the view to repaint (view rows), and whether the margins are.
    int damageFirstRow = 0;
    int damageLastRow = -1;
    bool damageAll = false;
    QElapsedTimer frameClock;
    QTimer frameTimer;
};
