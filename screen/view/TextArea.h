#pragma once

#include "input/MouseReport.h"
#include "screen/OutputLog.h"
#include "screen/model/Terminal.h"
#include "screen/model/TerminalHost.h"
#include "screen/model/TextSearch.h"
#include "screen/view/Selection.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QFont>
#include <QFrame>
#include <QTimer>

#include <memory>
#include <optional>
#include <string>

class RowPainter;
struct winsize;

// The terminal's view: a widget that shows the terminal model (the live
// screen, or a part of the scrollback when scrolled back), the cursor and the
// multi-press suggestion, and keeps the output log.
//
// Threads: the model is read and written on the GUI thread only. The child's
// output reaches it from the listener thread through a queued call (the
// window's slotReadData), so nothing here takes a lock; painting reads the
// model directly. Output marks rows damaged; at most once per frame the
// damaged rows are repainted from the cells.
class TextArea : public QFrame, private TerminalHost {
    Q_OBJECT

public:
    explicit TextArea(QWidget* parent, const char* name = nullptr);
    ~TextArea() override;

    // The window's own text (an exit status, a file shown).
    void print(const QString& text);
    // The child's output as it came: UTF-8 bytes, split anywhere.
    void printOutput(const QByteArray& bytes);
    // Recomputes the screen from the widget's size and emits consoleResized().
    void doResize();
    void getSize(winsize* ws);
    // The pixel size of a content area that holds exactly that many cells.
    QSize sizeForCells(int columns, int rows) const;
    QSize cellSize() const { return cell; }
    // Moves the view by delta lines (positive: towards newer lines), bounded
    // by the oldest stored line and the live screen.
    void scrollDelta(int delta);
    // A page is one row less than the screen.
    void scrollDeltaPages(int pages);
    void scrollHome();
    // How many lines the view is scrolled back from the live screen.
    int scrollBack() const { return viewBack; }
    // Shows c in the cursor's cell; a null character removes the suggestion.
    void showSuggestedChar(QChar c);

    // Searching the scrollback and the screen (UTF-8 text, letters case
    // folded): every match on view is highlighted, the current one in its
    // own colour, and the view scrolls to it. search() starts at the bottom
    // of the view going back (the same text again goes on from the current
    // match), searchNext() goes on towards older (-1) or newer (1) lines,
    // round past either end. An empty text ends the search.
    // Both return whether a match was found.
    bool search(const std::string& text);
    bool searchNext(int direction);
    std::string searchText() const { return finder ? finder->text() : std::string(); }
    // The current match, in rows counted as the view does (0 the live
    // screen's top row, -1 the scrollback's newest line).
    std::optional<TextSearch::Match> currentMatch() const;

    const Terminal& terminal() const { return *model; }
    // The text selected with the mouse; empty when none is shown.
    QString selectedText() const;

signals:
    void consoleResized();
    // Bytes for the child: the terminal's answers to queries.
    void answerReady(const QByteArray& bytes);
    void titleSet(const QString& title);
    void clipboardWriteRequested(const QString& text);
    // A mouse event for a program that asked for mouse reports.
    void mouseReport(const QByteArray& bytes);
    // The middle button: paste the primary selection.
    void pasteRequested(QClipboard::Mode mode);
    // The right button, where no program takes the mouse: at this place on the screen.
    void contextMenuRequested(const QPoint& global);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // The mouse selects and pastes, or is reported when the program asked
    // for it (Shift still selects); the wheel scrolls or is reported.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // TerminalHost
    void answer(std::string_view bytes) override;
    void titleChanged(const std::string& title) override;
    void diagnostic(std::string_view line) override;
    void clipboardWrite(const std::string& text) override;

    void feed(const QByteArray& bytes);
    void flushDiagnostics();
    void scheduleFrame();
    void frame();
    void repaintAll();
    // The line shown in a row of the view, from the scrollback or the screen.
    const Line& viewLine(int row, Line& storage) const;
    bool reportsMouse(Qt::KeyboardModifiers modifiers) const;
    void reportMouse(MouseReport::Kind kind, int button, Qt::KeyboardModifiers modifiers,
                     QPointF at);
    QPoint cellAt(QPointF at) const;
    // Scrolls the view to show row, in the middle when it was out of view.
    void reveal(int row);
    bool showMatch(const std::optional<TextSearch::Match>& match);
    Selection::Point selectionPoint(QPointF at) const;

    QFont font;
    QSize cell{1, 1};
    int ascent = 0;
    QChar cursorChar;
    QChar suggestedChar;
    QColor suggestionColor;
    QColor marginColor;
    std::unique_ptr<Terminal> model;
    std::unique_ptr<RowPainter> rowPainter;
    OutputLog outputLog;
    bool logging = false;
    std::string diagnostics;
    int viewBack = 0;
    Selection selection;
    std::optional<TextSearch> finder;
    // The current match, its rows numbered as Terminal::screenTopNumber
    // counts them, so that it stays put while new lines scroll in.
    struct NumberedMatch {
        int64_t startRow = 0;
        int startColumn = 0;
        int64_t endRow = 0;
        int endColumn = 0;
    };
    std::optional<NumberedMatch> current;
    // Matches of a search, and the current one, in colours of their own.
    static constexpr QRgb matchForeground = 0xff000000;
    static constexpr QRgb matchBackground = 0xffffd75f;
    static constexpr QRgb currentMatchBackground = 0xffff8700;
    bool selecting = false;
    // Clicks in a row on one cell: one selects characters, two words, three lines.
    int clicks = 0;
    QElapsedTimer clickClock;
    QPoint clickCell;
    QPoint reportedCell{-1, -1};
    // What the last frame showed, to know which rows the next one repaints.
    uint64_t shownScrolls = 0;
    Terminal::Cursor shownCursor;
    int shownHistory = 0;
    bool everythingDamaged = true;
    QElapsedTimer frameClock;
    QElapsedTimer holdClock;
    QTimer frameTimer;
    // The shortest time between two frames, and the longest a slow paint
    // may stretch it to.
    static constexpr int frameIntervalMs = 16;
    static constexpr int slowFrameIntervalMs = 100;
    // How long the last paint took.
    qint64 paintMs = 0;
    // How long synchronized output may hold frames back.
    static constexpr int maxHoldMs = 200;
};
