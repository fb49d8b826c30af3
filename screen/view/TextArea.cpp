#include "screen/view/TextArea.h"

#include "app/utils.h"
#include "options/Options.h"
#include "platform/DiskFont.h"
#include "screen/view/RowPainter.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include <sys/ioctl.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace {

uint32_t optionRgb(const char* name) {
    return QColor(QString::fromStdString(opts::getVarAs<std::string>(name))).rgb() & 0xffffff;
}

TerminalSettings settingsFromOptions() {
    TerminalSettings settings;
    settings.tabSize = opts::getVarAs<int>("tab-size");
    settings.crCrClearsLine = opts::getVarAs<bool>("cr-cr-clears-line");
    settings.maxLogLines = opts::getVarAs<unsigned long>("max-screen-log-size");
    settings.trace = opts::getVarAs<bool>("trace-screen");
    settings.allowClipboardWrite = opts::getVarAs<bool>("allow-clipboard-write");
    settings.foreground = optionRgb("foreground");
    settings.background = optionRgb("background");
    settings.version = std::string("velmora ") + VELMORA_VERSION;
    return settings;
}

} // namespace

TextArea::TextArea(QWidget* parent, const char* name) : QFrame(parent) {
    if (name)
        setObjectName(QString::fromLatin1(name));
    // Every pixel is painted by paintEvent: the widget is never erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // Programs may ask for every motion of the mouse (1003).
    setMouseTracking(true);

    const QString family = QString::fromStdString(opts::getVarAs<std::string>("font"));
    DiskFont::registerFile(family,
                           QString::fromStdString(opts::getVarAs<std::string>("font-file-name")));
    font = DiskFont::font(family, opts::getVarAs<int>("face-size"));

    const std::string cursorOption = opts::getVarAs<std::string>("cursor-char");
    cursorChar = cursorOption.empty() ? QChar() : QChar(uchar(cursorOption[0]));
    suggestionColor =
        QColor(QString::fromStdString(opts::getVarAs<std::string>("suggestion-color")));
    marginColor = QColor(QString::fromStdString(opts::getVarAs<std::string>("background")));

    logging = opts::getVarAs<bool>("log");
    if (logging)
        outputLog.open();

    // Cells are as wide as the fixed-pitch face's advance, so every character
    // lands on a cell boundary; a font without metrics still gets one pixel.
    const QFontMetrics metrics(font);
    cell = QSize(std::max(1, metrics.horizontalAdvance(QLatin1Char('M'))),
                 std::max(1, metrics.height()));
    ascent = metrics.ascent();
    rowPainter = std::make_unique<RowPainter>(font, cell, ascent);
    model = std::make_unique<Terminal>(settingsFromOptions(), static_cast<TerminalHost*>(this));

    frameTimer.setSingleShot(true);
    connect(&frameTimer, &QTimer::timeout, this, &TextArea::frame);
}

TextArea::~TextArea() = default;

void TextArea::print(const QString& text) {
    if (logging && opts::getVarAs<bool>("log"))
        outputLog.appendText(text);
    // This text never passes the pseudo-terminal, which would turn a line
    // feed into CR LF: its lines start at column 0 as the child's do.
    const QByteArray utf8 = text.toUtf8();
    QByteArray bytes;
    bytes.reserve(utf8.size() + utf8.count('\n'));
    char previous = 0;
    for (const char c : utf8) {
        if (c == '\n' && previous != '\r')
            bytes += '\r';
        bytes += c;
        previous = c;
    }
    feed(bytes);
}

void TextArea::printOutput(const QByteArray& bytes) {
    if (logging && opts::getVarAs<bool>("log"))
        outputLog.appendOutput(bytes);
    feed(bytes);
}

void TextArea::feed(const QByteArray& bytes) {
    // A selection ends when the text under it is erased or written over.
    std::vector<int> selectedRows;
    if (selection.isCurrent(*model)) {
        for (int row = 0; row < model->rows(); ++row) {
            const auto [from, to] = selection.columns(row, model->columns());
            if (to > from && !model->rowDamaged(row))
                selectedRows.push_back(row);
        }
    }
    model->feed(bytes.constData(), size_t(bytes.size()));
    for (const int row : selectedRows) {
        if (row < model->rows() && model->rowDamaged(row)) {
            selection.clear();
            everythingDamaged = true; // its highlight on the other rows too
            break;
        }
    }
    flushDiagnostics();
    scheduleFrame();
}

void TextArea::answer(std::string_view bytes) {
    emit answerReady(QByteArray(bytes.data(), qsizetype(bytes.size())));
}

void TextArea::titleChanged(const std::string& title) {
    emit titleSet(QString::fromStdString(title));
}

void TextArea::clipboardWrite(const std::string& text) {
    emit clipboardWriteRequested(QString::fromStdString(text));
}

// The lines of one feed go to the log in one write: a child's output can
// carry a CR on every line, and a write per line would cost more than
// showing the text.
void TextArea::diagnostic(std::string_view line) {
    static const std::string label = levelLabel("INFO");
    diagnostics += label;
    diagnostics += line;
    diagnostics += '\n';
    constexpr size_t flushSize = 64 * 1024;
    if (diagnostics.size() >= flushSize)
        flushDiagnostics();
}

void TextArea::flushDiagnostics() {
    if (diagnostics.empty())
        return;
    diagnostics.pop_back(); // writeLogLine ends the last line
    writeLogLine(diagnostics);
    diagnostics.clear();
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
    model->resize(std::max(1, contents.width() / cell.width()),
                  std::max(1, contents.height() / cell.height()), spots);
    viewBack = viewBack > 0 ? std::clamp(-spots[0].row, 0, model->historySize()) : 0;
    current.reset();
    if (match && spots[1].row >= -model->historySize())
        showMatch(TextSearch::Match{{spots[1].row, spots[1].column},
                                    {spots[2].row, spots[2].column + 1}});
    flushDiagnostics();
    repaintAll();
    emit consoleResized();
}

void TextArea::getSize(winsize* ws) {
    const QRect contents = contentsRect();
    ws->ws_row = static_cast<unsigned short>(model->rows());
    ws->ws_col = static_cast<unsigned short>(model->columns());
    ws->ws_xpixel = static_cast<unsigned short>(contents.width());
    ws->ws_ypixel = static_cast<unsigned short>(contents.height());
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
}

void TextArea::scrollDeltaPages(int pages) {
    const qint64 lines = qint64(pages) * (model->rows() - 1);
    scrollDelta(int(std::clamp<qint64>(lines, INT_MIN, INT_MAX)));
}

void TextArea::scrollHome() {
    viewBack = 0;
    repaintAll();
}

void TextArea::showSuggestedChar(QChar c) {
    suggestedChar = c;
    everythingDamaged = true; // the cursor's row, wherever it is shown
    scheduleFrame();
}

void TextArea::repaintAll() {
    everythingDamaged = true;
    scheduleFrame();
}

// At most one frame per interval; while a program asks for synchronized
// output, frames wait until it is done (or for a bounded time).
void TextArea::scheduleFrame() {
    if (frameTimer.isActive())
        return;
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
    frameTimer.start(int(std::max<qint64>(0, wait)));
}

void TextArea::frame() {
    if (model->modes().synchronizedOutput && holdClock.isValid() &&
        holdClock.elapsed() < maxHoldMs) {
        scheduleFrame();
        return;
    }
    holdClock.invalidate();
    frameClock.start();
    viewBack = std::min(viewBack, model->historySize());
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
        for (int row = 0; row < rows; ++row)
            if (model->rowDamaged(row))
                addRow(row);
        if (cursor.x != shownCursor.x || cursor.y != shownCursor.y) {
            addRow(shownCursor.y);
            addRow(cursor.y);
        }
    }
    model->clearDamage();
    everythingDamaged = false;
    shownScrolls = model->scrolled();
    shownHistory = model->historySize();
    shownCursor = cursor;
    if (!region.isEmpty())
        update(region);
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
    Line storage;
    const std::vector<TextSearch::Match> matches =
        finder ? finder->within(*model, firstRow - viewBack, lastRow - viewBack)
               : std::vector<TextSearch::Match>();
    const std::optional<TextSearch::Match> currentOne = currentMatch();
    std::vector<RowPainter::Marked> marked;
    for (int row = firstRow; row <= lastRow; ++row) {
        const int y = row * cell.height();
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
        rowPainter->paint(painter, viewLine(row, storage), y, palette, selectFrom, selectTo,
                          marked);
        if (row != cursorRow)
            continue;
        const QPoint at(cursor.x * cell.width(), y);
        if (!suggestedChar.isNull()) {
            const Cell& under = model->cell(cursor.x, cursor.y);
            painter.fillRect(QRect(at, cell), QColor::fromRgb(palette.resolve(under.bg, false)));
            painter.setFont(font);
            painter.setPen(suggestionColor);
            painter.drawText(at + QPoint(0, ascent), QString(suggestedChar));
        }
        if (model->modes().cursorVisible && !cursorChar.isNull()) {
            painter.setFont(font);
            painter.setPen(QColor::fromRgb(palette.foreground()));
            painter.drawText(at + QPoint(0, ascent), QString(cursorChar));
        }
    }
    // The strips right of the last column and below the last row.
    const int rowsBottom = rows * cell.height();
    const int columnsRight = model->columns() * cell.width();
    if (rowsBottom < contents.height())
        painter.fillRect(0, rowsBottom, contents.width(), contents.height() - rowsBottom,
                         marginColor);
    if (columnsRight < contents.width())
        painter.fillRect(columnsRight, 0, contents.width() - columnsRight, rowsBottom, marginColor);
}
