#pragma once

#include "input/MouseReport.h"
#include "options/Settings.h"
#include "screen/model/Terminal.h"
#include "screen/model/TextSearch.h"
#include "screen/view/Selection.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QFont>
#include <QFrame>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class RowPainter;
class TerminalSession;

// The terminal's view: a widget that shows a session's terminal model (the
// live screen, or a part of the scrollback when scrolled back), the cursor
// and the multi-press suggestion. The session, which outlives the view,
// feeds the model; the view is told around every step it feeds.
//
// Threads: the view lives on the session's thread, the GUI thread; painting
// reads the model directly. Output marks rows damaged; at most once per frame
// the damaged rows are repainted from the cells.
class TextArea : public QFrame {
    Q_OBJECT

public:
    TextArea(QWidget* parent, TerminalSession& session, const Settings::View& view,
             const char* name = nullptr);
    ~TextArea() override;

    // Recomputes the screen from the widget's size: the session takes the
    // cells that fit, then consoleResized() is emitted.
    void doResize();
    // The pixel size of a content area that holds exactly that many cells.
    QSize sizeForCells(int columns, int rows) const;
    QSize cellSize() const { return cell; }
    // The face steps points larger (negative: smaller), or back to the
    // configured face-size with 0. The widget keeps its size; the screen
    // takes the cells that now fit and emits consoleResized().
    void zoom(int steps);
    int faceSize() const { return facePoints; }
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
    // Shows a proposed word from the cursor's cell on, as far as the row
    // reaches; an empty text removes it.
    void showSuggestedText(const QString& text);

    // Moves the view so that the previous (-1) or next (1) line where a
    // shell's prompt starts is the top row; nothing when there is none.
    void scrollToPrompt(int direction);
    // The links on the rows shown, top to bottom, each once.
    QStringList linksShown() const;
    // Opens a URL with the desktop's opener, if its scheme is one that may be
    // opened; false otherwise.
    static bool openLink(const QString& url);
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

    // The model shown.
    const Terminal& terminal() const { return *model; }
    // The text selected with the mouse; empty when none is shown.
    QString selectedText() const;

signals:
    void consoleResized();
    // A mouse event for a program that asked for mouse reports.
    void mouseReport(const QByteArray& bytes);
    // The middle button: paste the primary selection.
    void pasteRequested(QClipboard::Mode mode);
    // A notification the child asked for (OSC 9, OSC 777), while the window
    // is not active.
    void notificationRequested(const QString& title, const QString& body);
    // The view went to another distance from the live screen (0: at it).
    void viewScrolled(int linesBack);
    // Ctrl and the wheel: steps of the face's size (negative: smaller).
    void zoomRequested(int steps);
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
    void leaveEvent(QEvent* event) override;
    // Blinking stops while the window is not active (the window passes its
    // activation on to its children).
    bool event(QEvent* event) override;
    // One step of blinking: shown, hidden.
    void blinkStep();
    bool blinkingPaused() const { return !active; }
    void setActive(bool on);

private:
    // Around each step the session feeds: what the selection covers before
    // it, what the step changed after it.
    void stepStarting();
    void stepFed();
    void bell();
    void notify(const QString& title, const QString& body);

    void setFace(int points);
    void scheduleFrame(bool paintNow = false);
    void frame(bool paintNow = false);
    void quietCheck();
    bool movePixels();
    void repaintAll();
    // Tells the window when the view's distance from the live screen changed.
    void noteViewMoved();
    // The line shown in a row of the view, from the scrollback or the screen.
    const Line& viewLine(int row, Line& storage) const;
    bool reportsMouse(Qt::KeyboardModifiers modifiers) const;
    void reportMouse(MouseReport::Kind kind, int button, Qt::KeyboardModifiers modifiers,
                     QPointF at);
    QPoint cellAt(QPointF at) const;
    void hoverAt(QPointF at);
    void paintCursor(QPainter& painter, QPoint at, const Line& line, int column);
    void updateBlinking();
    // Scrolls the view to show row, in the middle when it was out of view.
    void reveal(int row);
    bool showMatch(const std::optional<TextSearch::Match>& match);
    Selection::Point selectionPoint(QPointF at) const;

    QString family;
    int configuredPoints = 0;
    int facePoints = 0;
    QFont font;
    QSize cell{1, 1};
    int ascent = 0;
    QChar cursorChar;
    QString suggested;
    QColor suggestionColor;
    // Bold in the colours 0-7 is painted in their bright forms.
    bool boldIsBright = false;
    TerminalSession& session;
    Terminal* const model;
    std::unique_ptr<RowPainter> rowPainter;
    int viewBack = 0;
    int reportedBack = 0;
    Selection selection;
    // The selection shown and its rows the step about to be fed has not yet
    // damaged.
    bool selectionShown = false;
    std::vector<int> selectedRows;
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
    // A frame waiting for its time is painted early once the output has
    // been quiet for quietMs (a burst ended: a prompt after Ctrl-C), but
    // never sooner than quietFrameIntervalMs after the last frame, so output
    // that trickles is not painted read by read.
    static constexpr int quietMs = 1;
    static constexpr int quietFrameIntervalMs = 4;
    QElapsedTimer outputClock;
    QTimer quietTimer;
    // How long the last paint took.
    qint64 paintMs = 0;
    // How long synchronized output may hold frames back.
    static constexpr int maxHoldMs = 200;

    // Blinking text and cursors: half a period shown, half hidden, while
    // the window is active.
    static constexpr int blinkMs = 500;
    QTimer blinkTimer;
    bool blinkHidden = false;
    bool textBlinks = false;
    bool active = false;
    // The bell: a short flash, no more often than flashMs apart.
    bool visualBell = false;
    static constexpr int flashMs = 120;
    QElapsedTimer flashClock;
    bool flashing = false;
    bool notifications = false;
    // What the mouse points at: a hyperlink's number, or a URL's columns on
    // one row of the view.
    uint32_t hoverLink = 0;
    int hoverRow = -1;
    int hoverFrom = 0;
    int hoverTo = 0;
};
