#include "screen/view/TextArea.h"

#include "app/diagnostics/utils.h"
#include "platform/DiskFont.h"
#include "screen/TerminalSession.h"
#include "screen/view/LinkFinder.h"
#include "screen/view/RowPainter.h"
#include "screen/view/ScrollIndicator.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <vector>

TextArea::TextArea(QWidget* parent, TerminalSession& session, const Settings::View& view,
                   const char* name)
    : QFrame(parent), session(session), model(&session.terminal()) {
    if (name)
        setObjectName(QString::fromLatin1(name));
    // Every pixel is painted by paintEvent: the widget is never erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // Programs may ask for every motion of the mouse (1003).
    setMouseTracking(true);

    family = QString::fromStdString(view.font);
    DiskFont::registerFile(family, QString::fromStdString(view.fontFileName));
    configuredPoints = view.faceSize;

    cursorChar = view.cursorChar.empty() ? QChar() : QChar(uchar(view.cursorChar[0]));
    suggestionColor = QColor(QString::fromStdString(view.suggestionColor));

    boldIsBright = view.boldIsBright;
    setFace(configuredPoints);
    visualBell = view.visualBell;
    notifications = view.notifications;

    frameTimer.setSingleShot(true);
    connect(&frameTimer, &QTimer::timeout, this, [this] { frame(); });
    quietTimer.setSingleShot(true);
    quietTimer.setTimerType(Qt::PreciseTimer);
    connect(&quietTimer, &QTimer::timeout, this, &TextArea::quietCheck);
    connect(&session, &TerminalSession::stepStarting, this, &TextArea::stepStarting);
    connect(&session, &TerminalSession::stepFed, this, &TextArea::stepFed);
    connect(&session, &TerminalSession::bellRang, this, &TextArea::bell);
    connect(&session, &TerminalSession::notificationRequested, this, &TextArea::notify);
    blinkTimer.setInterval(blinkMs);
    connect(&blinkTimer, &QTimer::timeout, this, &TextArea::blinkStep);
}

TextArea::~TextArea() = default;

void TextArea::setFace(int points) {
    facePoints = points;
    font = DiskFont::font(family, points);
    // Cells are as wide as the fixed-pitch face's advance, so every character
    // lands on a cell boundary; a font without metrics still gets one pixel.
    const QFontMetrics metrics(font);
    cell = QSize(std::max(1, metrics.horizontalAdvance(QLatin1Char('M'))),
                 std::max(1, metrics.height()));
    ascent = metrics.ascent();
    // A new painter for the new face, told what the old one was.
    rowPainter = std::make_unique<RowPainter>(font, cell, ascent);
    rowPainter->setBoldIsBright(boldIsBright);
    rowPainter->setDecorations(&model->decorations());
}

void TextArea::zoom(int steps) {
    // Below 4 points no glyph can be read; far above it one cell fills a phone's screen.
    constexpr int smallest = 4;
    constexpr int largest = 96;
    // A face-size of 0 or less left the size to the platform: zoom from that.
    const int from = facePoints > 0 ? facePoints : std::max(1, font.pointSize());
    const int points = steps == 0
                           ? configuredPoints
                           : int(std::clamp<qint64>(qint64(from) + steps, std::min(smallest, from),
                                                    std::max(largest, from)));
    if (points == facePoints)
        return;
    setFace(points);
    doResize();
}

// A selection ends when the text under it is erased or written over, or
// scrolled away (also when outside the rows a region scrolled).
void TextArea::stepStarting() {
    selectedRows.clear();
    selectionShown = selection.isCurrent(*model);
    if (selectionShown) {
        for (int row = 0; row < model->rows(); ++row) {
            const auto [from, to] = selection.columns(row, model->columns());
            if (to > from && !model->rowDamaged(row))
                selectedRows.push_back(row);
        }
    }
}

void TextArea::stepFed() {
    // A cursor that moves is shown at once, as a typist expects.
    if (blinkHidden && model->modes().cursorBlink) {
        blinkHidden = false;
        blinkTimer.start();
    }
    const bool selectionMoved = selectionShown && !selection.isCurrent(*model);
    for (const int row : selectedRows) {
        if (selectionMoved || (row < model->rows() && model->rowDamaged(row))) {
            selection.clear();
            everythingDamaged = true; // its highlight on the other rows too
            break;
        }
    }
    outputClock.start();
    scheduleFrame(true);
}

// A flash of the whole view, and a request for attention when the window is
// not the active one: at most one per flash time however many bells come.
void TextArea::bell() {
    if (!visualBell || (flashClock.isValid() && flashClock.elapsed() < 2 * flashMs))
        return;
    if (!window()->isActiveWindow())
        QApplication::alert(window());
    flashing = true;
    flashClock.start();
    update();
    QTimer::singleShot(flashMs, this, [this] {
        flashing = false;
        update();
    });
}

// Only while the window is not active: the user is looking elsewhere.
void TextArea::notify(const QString& title, const QString& body) {
    if (notifications && !window()->isActiveWindow())
        emit notificationRequested(title, body);
}

bool TextArea::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
        setActive(event->type() == QEvent::WindowActivate);
    return QFrame::event(event);
}

void TextArea::setActive(bool on) {
    active = on;
    if (!active && blinkHidden) {
        blinkHidden = false;
        update();
    }
    updateBlinking();
}

// The timer runs only while something blinks and the window is active.
void TextArea::updateBlinking() {
    const bool wanted = active && (textBlinks || model->modes().cursorBlink);
    if (wanted && !blinkTimer.isActive())
        blinkTimer.start();
    else if (!wanted && blinkTimer.isActive())
        blinkTimer.stop();
}

// Only the cursor's row is repainted when only the cursor blinks.
void TextArea::blinkStep() {
    blinkHidden = !blinkHidden && active;
    const int row = model->cursor().y + viewBack;
    const QRect contents = contentsRect();
    if (textBlinks || row >= model->rows())
        update();
    else
        update(contents.left(), contents.top() + row * cell.height(), contents.width(),
               cell.height());
    updateBlinking();
}

void TextArea::scrollToPrompt(int direction) {
    const int stored = model->historySize();
    const int found = model->findPrompt(stored - viewBack, direction < 0 ? -1 : 1);
    if (found < 0)
        return;
    viewBack = std::max(0, stored - found);
    repaintAll();
}

QStringList TextArea::linksShown() const {
    QStringList links;
    Line storage;
    for (int row = 0; row < model->rows(); ++row)
        for (const LinkFinder::Link& link :
             LinkFinder::all(viewLine(row, storage), model->decorations()))
            if (!links.contains(link.url))
                links.append(link.url);
    return links;
}

bool TextArea::openLink(const QString& url) {
    if (!LinkFinder::opensSafely(url)) {
        writeLogLine(levelLabel("WARN") + "Link not opened: its scheme is not one of http, https, "
                                          "ftp, file, mailto");
        return false;
    }
    return QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode));
}

void TextArea::resizeEvent(QResizeEvent*) {
    doResize();
}

void TextArea::doResize() {
    const QRect contents = contentsRect();
    // A widget too small for one cell still gets one row and one column.
    // The view's top row and the current match stay on their text while it
    // is wrapped again.
    const std::optional<TextSearch::Match> match = currentMatch();
    std::vector<Terminal::Spot> spots{{-viewBack, 0}};
    if (match)
        spots.insert(spots.end(), {{match->start.row, match->start.column},
                                   {match->end.row, std::max(0, match->end.column - 1)}});
    session.resize(std::max(1, contents.width() / cell.width()),
                   std::max(1, contents.height() / cell.height()), contents.size(), spots);
    viewBack = viewBack > 0 ? std::clamp(-spots[0].row, 0, model->historySize()) : 0;
    current.reset();
    if (match && spots[1].row >= -model->historySize())
        showMatch(TextSearch::Match{{spots[1].row, spots[1].column},
                                    {spots[2].row, spots[2].column + 1}});
    repaintAll();
    noteViewMoved();
    emit consoleResized();
}

QSize TextArea::sizeForCells(int columns, int rows) const {
    const QMargins frame = contentsMargins();
    return QSize(columns * cell.width() + frame.left() + frame.right(),
                 rows * cell.height() + frame.top() + frame.bottom());
}

void TextArea::scrollDelta(int delta) {
    const qint64 back = std::clamp<qint64>(qint64(viewBack) - delta, 0, model->historySize());
    if (back == viewBack)
        return;
    viewBack = int(back);
    repaintAll();
    noteViewMoved();
}

void TextArea::scrollDeltaPages(int pages) {
    const qint64 lines = qint64(pages) * (model->rows() - 1);
    scrollDelta(int(std::clamp<qint64>(lines, INT_MIN, INT_MAX)));
}

void TextArea::scrollHome() {
    viewBack = 0;
    repaintAll();
    noteViewMoved();
}

void TextArea::noteViewMoved() {
    if (viewBack == reportedBack)
        return;
    reportedBack = viewBack;
    everythingDamaged = true; // the indicator comes or goes
    scheduleFrame();
    emit viewScrolled(viewBack);
}

void TextArea::showSuggestedChar(QChar c) {
    showSuggestedText(c.isNull() ? QString() : QString(c));
}

void TextArea::showSuggestedText(const QString& text) {
    suggested = text;
    everythingDamaged = true; // the cursor's row, wherever it is shown
    scheduleFrame();
}

void TextArea::repaintAll() {
    everythingDamaged = true;
    scheduleFrame();
}

// At most one frame per interval; while a program asks for synchronized
// output, frames wait until it is done (or for a bounded time). Output that
// comes when a frame is due is painted at once: an echoed key shows without
// waiting for two turns of the event loop.
void TextArea::scheduleFrame(bool paintNow) {
    if (frameTimer.isActive()) {
        if (paintNow && !quietTimer.isActive())
            quietTimer.start(quietMs);
        return;
    }
    // A paint that takes long (glyphs rasterised for the first time: a page of
    // ideographs) spaces the frames out, so output is not held up by frames
    // nobody can read.
    const qint64 interval = std::clamp<qint64>(2 * paintMs, frameIntervalMs, slowFrameIntervalMs);
    qint64 wait = frameClock.isValid() ? interval - frameClock.elapsed() : 0;
    if (model->modes().synchronizedOutput) {
        if (!holdClock.isValid())
            holdClock.start();
        wait = std::max<qint64>(wait, maxHoldMs - holdClock.elapsed());
    }
    if (paintNow && wait <= 0) {
        frame(true);
        return;
    }
    frameTimer.start(int(std::max<qint64>(0, wait)));
    if (paintNow && wait > quietMs && !quietTimer.isActive())
        quietTimer.start(quietMs);
}

// While output keeps coming, the frame keeps its time; the check comes back
// until the output is quiet or the frame was painted.
void TextArea::quietCheck() {
    if (!frameTimer.isActive() || model->modes().synchronizedOutput)
        return;
    const qint64 sinceOutput = outputClock.isValid() ? outputClock.elapsed() : quietMs;
    const qint64 sinceFrame = frameClock.isValid() ? frameClock.elapsed() : quietFrameIntervalMs;
    const qint64 wait = std::max(quietMs - sinceOutput, quietFrameIntervalMs - sinceFrame);
    if (session.hasBacklog() || wait > 0) {
        if (frameTimer.remainingTime() > std::max<qint64>(wait, quietMs))
            quietTimer.start(int(std::max<qint64>(wait, quietMs)));
        return;
    }
    frameTimer.stop();
    frame(true);
}

void TextArea::frame(bool paintNow) {
    if (model->modes().synchronizedOutput && holdClock.isValid() &&
        holdClock.elapsed() < maxHoldMs) {
        scheduleFrame();
        return;
    }
    holdClock.invalidate();
    frameClock.start();
    viewBack = std::min(viewBack, model->historySize());
    noteViewMoved();
    const int rows = model->rows();
    const Terminal::Cursor cursor = model->cursor();
    // Scrolled back, new lines move what the view shows: all of it changes.
    const bool all = everythingDamaged || (viewBack > 0 && (model->scrolled() != shownScrolls ||
                                                            model->historySize() != shownHistory));
    const QRect contents = contentsRect();
    QRegion region;
    if (all) {
        region = rect();
    } else {
        const auto addRow = [&](int screenRow) {
            const int row = screenRow + viewBack;
            if (row >= 0 && row < rows)
                region += QRect(contents.left(), contents.top() + row * cell.height(),
                                contents.width(), cell.height());
        };
        const bool moved = movePixels();
        for (int row = 0; row < rows; ++row)
            if (moved ? model->rowStale(row) : model->rowDamaged(row))
                addRow(row);
        if (moved) {
            // The cursor's pixels went with the text: where they went is repainted.
            int from = shownCursor.y;
            for (const Terminal::RowMove& m : model->moves())
                if (from >= m.first && from <= m.last)
                    from = from - m.by >= m.first && from - m.by <= m.last ? from - m.by : -1;
            addRow(from);
            addRow(cursor.y);
        } else if (cursor.x != shownCursor.x || cursor.y != shownCursor.y) {
            addRow(shownCursor.y);
            addRow(cursor.y);
        }
    }
    model->clearDamage();
    everythingDamaged = false;
    shownScrolls = model->scrolled();
    shownHistory = model->historySize();
    shownCursor = cursor;
    if (region.isEmpty())
        return;
    if (paintNow)
        repaint(region);
    else
        update(region);
}

// Scrolls of the screen move the pixels already shown, as the text moved,
// so only the rows scrolled in are painted. Only plain text moves so: a
// highlight, a hover, a proposed character, blinking text or the scrolled-back
// view are not where their rows went, and those frames repaint the rows.
bool TextArea::movePixels() {
    if (model->moves().empty() || model->rowMovesLost() || viewBack != 0 || finder ||
        hoverLink != 0 || !suggested.isEmpty() || textBlinks || flashing || !selection.isEmpty())
        return false;
    const QRect contents = contentsRect();
    for (const Terminal::RowMove& m : model->moves()) {
        const int height = m.last - m.first + 1;
        if (std::abs(m.by) >= height)
            continue; // every row of it is stale
        scroll(0, -m.by * cell.height(),
               QRect(contents.left(), contents.top() + m.first * cell.height(), contents.width(),
                     height * cell.height()));
    }
    return true;
}

const Line& TextArea::viewLine(int row, Line& storage) const {
    const int screenRow = row - viewBack;
    if (screenRow >= 0)
        return model->line(screenRow);
    storage = model->historyLine(model->historySize() + screenRow);
    return storage;
}

void TextArea::paintEvent(QPaintEvent* event) {
    QElapsedTimer paintClock;
    paintClock.start();
    struct PaintTime {
        QElapsedTimer& clock;
        qint64& ms;
        ~PaintTime() { ms = clock.elapsed(); }
    } measured{paintClock, paintMs};
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect contents = contentsRect();
    painter.setClipRegion(event->region());
    painter.translate(contents.topLeft());
    const int rows = model->rows();
    const QRect dirty = event->rect().translated(-contents.topLeft());
    const int firstRow = std::max(0, dirty.top() / cell.height());
    const int lastRow = std::min(rows - 1, dirty.bottom() / cell.height());
    const Palette& palette = model->palette();
    const Terminal::Cursor cursor = model->cursor();
    const int cursorRow = cursor.y + viewBack;
    bool everyRow = firstRow == 0 && lastRow == rows - 1;
    rowPainter->setBlinkOff(blinkHidden);
    Line storage;
    const std::vector<TextSearch::Match> matches =
        finder ? finder->within(*model, firstRow - viewBack, lastRow - viewBack)
               : std::vector<TextSearch::Match>();
    const std::optional<TextSearch::Match> currentOne = currentMatch();
    std::vector<RowPainter::Marked> marked;
    for (int row = firstRow; row <= lastRow; ++row) {
        const int y = row * cell.height();
        // A new line at the bottom and a status line at the top: the rows
        // between them are left as they are.
        if (!event->region().intersects(
                QRect(contents.left(), contents.top() + y, contents.width(), cell.height()))) {
            everyRow = false;
            continue;
        }
        const auto [selectFrom, selectTo] =
            selection.isCurrent(*model) ? selection.columns(row - viewBack, model->columns())
                                        : std::pair(0, 0);
        marked.clear();
        const int line = row - viewBack;
        for (const TextSearch::Match& m : matches)
            if (m.start.row <= line && m.end.row >= line)
                marked.push_back({m.start.row == line ? m.start.column : 0,
                                  m.end.row == line ? m.end.column : model->columns(),
                                  matchForeground,
                                  m == currentOne ? currentMatchBackground : matchBackground});
        rowPainter->setHover(hoverLink, row == hoverRow ? hoverFrom : 0,
                             row == hoverRow ? hoverTo : 0);
        const Line& shown = viewLine(row, storage);
        rowPainter->paint(painter, shown, y, palette, selectFrom, selectTo, marked);
        if (row != cursorRow)
            continue;
        const QPoint at(cursor.x * cell.width(), y);
        const int proposed = std::min<int>(suggested.size(), model->columns() - cursor.x);
        for (int i = 0; i < proposed; ++i) {
            const QPoint in(at.x() + i * cell.width(), y);
            const Cell& under = model->cell(cursor.x + i, cursor.y);
            painter.fillRect(QRect(in, cell), QColor::fromRgb(palette.resolve(under.bg, false)));
            painter.setFont(font);
            painter.setPen(suggestionColor);
            painter.drawText(in + QPoint(0, ascent), QString(suggested[i]));
        }
        if (proposed == 0 && model->modes().cursorVisible &&
            !(model->modes().cursorBlink && blinkHidden))
            paintCursor(painter, at, shown, cursor.x);
    }
    // Whether blinking text is shown is known after a whole repaint.
    const bool blinkSeen = rowPainter->takeBlinkSeen();
    if (everyRow ? blinkSeen != textBlinks : blinkSeen && !textBlinks) {
        textBlinks = blinkSeen;
        updateBlinking();
    }
    // The strips right of the last column and below the last row.
    const QColor marginColor = QColor::fromRgb(palette.background());
    const int rowsBottom = rows * cell.height();
    const int columnsRight = model->columns() * cell.width();
    if (rowsBottom < contents.height())
        painter.fillRect(0, rowsBottom, contents.width(), contents.height() - rowsBottom,
                         marginColor);
    if (columnsRight < contents.width())
        painter.fillRect(columnsRight, 0, contents.width() - columnsRight, rowsBottom, marginColor);
    ScrollIndicator::paint(painter, QRect(QPoint(0, 0), contents.size()), model->historySize(),
                           viewBack, rows, suggestionColor);
    if (flashing) { // the bell: every colour inverted for a moment
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.fillRect(QRect(QPoint(0, 0), contents.size()), Qt::white);
    }
}

namespace {

QRgb inverted(QRgb rgb) {
    return qRgb(255 - qRed(rgb), 255 - qGreen(rgb), 255 - qBlue(rgb));
}

} // namespace

// The shapes programs ask for (DECSCUSR), or the configured character. Each
// stays visible whatever the cell is: on reverse video a cursor in the cell's
// background colour would vanish, so it takes the cell's text colour, or the
// inverse of the background when that is the same too.
void TextArea::paintCursor(QPainter& painter, QPoint at, const Line& line, int column) {
    const Cell& under = line[column];
    const QRgb fg = rowPainter->cellForeground(column);
    const QRgb bg = rowPainter->cellBackground(column);
    const Palette& palette = model->palette();
    QRgb color = palette.cursor() != Palette::noCursorColor ? palette.cursor() : fg;
    if (color == bg)
        color = fg != bg ? fg : inverted(bg);
    const int wide = (under.attrs & Wide) && column + 1 < line.width() ? 2 : 1;
    const QRect box(at, QSize(cell.width() * wide, cell.height()));
    using Shape = TerminalModes::CursorShape;
    Shape shape = model->modes().cursorShape;
    // The character cursor over underlined text, or in the text colour on a
    // background of that colour, would merge with it: it is a block there.
    const QRgb charColor =
        palette.cursor() != Palette::noCursorColor ? palette.cursor() : palette.foreground();
    if (shape == Shape::Default && !cursorChar.isNull() &&
        ((under.attrs & anyUnderline) || charColor == bg))
        shape = Shape::Block;
    switch (shape) {
    case Shape::Default:
        if (!cursorChar.isNull()) {
            painter.setFont(font);
            painter.setPen(QColor::fromRgb(charColor));
            painter.drawText(at + QPoint(0, ascent), QString(cursorChar));
        }
        break;
    case Shape::Block: {
        painter.fillRect(box, QColor::fromRgb(color));
        if (under.ch != U' ' && !(under.attrs & WideTail)) {
            QString text = QString::fromUcs4(&under.ch, 1);
            for (const char32_t mark : line.marksAt(column))
                text += QString::fromUcs4(&mark, 1);
            painter.save();
            painter.setClipRect(box);
            painter.setFont(font);
            painter.setPen(QColor::fromRgb(bg));
            painter.drawText(at + QPoint(0, ascent), text);
            painter.restore();
        }
        break;
    }
    case Shape::Underline: {
        const int thickness = std::max(2, cell.height() / 8);
        painter.fillRect(box.left(), box.bottom() + 1 - thickness, box.width(), thickness,
                         QColor::fromRgb(color));
        break;
    }
    case Shape::Bar:
        painter.fillRect(box.left(), box.top(), std::max(2, cell.width() / 8), box.height(),
                         QColor::fromRgb(color));
        break;
    }
}
