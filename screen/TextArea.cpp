#include "screen/TextArea.h"

#include "app/utils.h"
#include "options/Options.h"
#include "platform/DiskFont.h"
#include "platform/TextCodec.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include <sys/ioctl.h>

#include <algorithm>
#include <climits>

namespace {

const char* const linesIndexMessage = "index is out of bounds accessing \"lines\"";

QColor optionColor(const char* name) {
    return QColor(QString::fromStdString(opts::getVarAs<std::string>(name)));
}

int clampToInt(qint64 value) {
    return int(std::clamp<qint64>(value, INT_MIN, INT_MAX));
}

} // namespace

TextArea::TextArea(QWidget* parent, const char* name) : QFrame(parent) {
    std::lock_guard lock(stateMutex);
    if (name)
        setObjectName(QString::fromLatin1(name));
    // Every pixel is painted by drawContents: the widget is never erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);

    const QString family = QString::fromStdString(opts::getVarAs<std::string>("font"));
    DiskFont::registerFile(family,
                           QString::fromStdString(opts::getVarAs<std::string>("font-file-name")));

    const std::string cursorOption = opts::getVarAs<std::string>("cursor-char");
    cursorChar = cursorOption.empty() ? QChar() : QChar(uchar(cursorOption[0]));
    // A tab stop distance below 1 would divide by zero; it is taken as 1.
    tabSize = std::max(1, opts::getVarAs<int>("tab-size"));

    font = DiskFont::font(family, opts::getVarAs<int>("face-size"));

    defaultAttrs.eraseColor = optionColor("background");
    defaultAttrs.textBackground = defaultAttrs.eraseColor;
    defaultAttrs.pen.setColor(optionColor("foreground"));
    attrs = defaultAttrs;
    suggestionAttrs = attrs;
    suggestionAttrs.pen.setColor(optionColor("suggestion-color"));

    maxScreenLogSize = opts::getVarAs<unsigned long>("max-screen-log-size");
    crCrClearsLine = opts::getVarAs<bool>("cr-cr-clears-line");

    codec = TextCodec::codecForName("utf-8");
    if (opts::getVarAs<bool>("log"))
        openLogFile();

    fontMetrics = new QFontMetrics(font);
    // A font without metrics must still give cells one pixel large.
    cellSize = QSize(std::max(1, fontMetrics->maxWidth() + 1), std::max(1, fontMetrics->height()));
    runPainter = std::make_unique<RunPainter>(font, fontMetrics->ascent());

    frameTimer.setSingleShot(true);
    connect(&frameTimer, &QTimer::timeout, this, &TextArea::flushRepaint);
}

TextArea::~TextArea() {
    delete fontMetrics;
    fontMetrics = nullptr;
    lines.clear();
}

void TextArea::resizeEvent(QResizeEvent*) {
    std::lock_guard lock(stateMutex);
    doResize();
}

void TextArea::doResize() {
    // The start-up call runs before the listener thread exists; taking the
    // (recursive) lock anyway keeps a later caller safe too.
    std::lock_guard lock(stateMutex);
    const bool cursorVisible =
        viewOrigin.y <= cursor.y && cursor.y < viewOrigin.y + screenSize.height;

    // A widget too small for one cell still gets one row and one column.
    const QRect contents = contentsRect();
    screenSize.height = std::max(1, contents.height() / cellSize.height());
    screenSize.width = std::max(1, contents.width() / cellSize.width());
    lineSize.width = screenSize.width;

    // The cursor's line becomes the bottom row, or the screen starts at the
    // oldest stored line when there are not enough lines above the cursor.
    screenOrigin.y = std::max(firstLineNo, cursor.y - screenSize.height + 1);
    if (cursorVisible)
        viewOrigin.y = screenOrigin.y;
    while (firstLineNo + lineCount() - 1 < screenBottom())
        pushLine();
    boundView();

    showEntireArea();
    emit consoleResized();
}

void TextArea::getSize(winsize* ws) {
    std::lock_guard lock(stateMutex);
    const QRect contents = contentsRect();
    ws->ws_row = static_cast<unsigned short>(screenSize.height);
    ws->ws_col = static_cast<unsigned short>(screenSize.width);
    ws->ws_xpixel = static_cast<unsigned short>(contents.width());
    ws->ws_ypixel = static_cast<unsigned short>(contents.height());
}

QSize TextArea::sizeForCells(int columns, int rows) const {
    const QMargins frame = contentsMargins();
    return QSize(columns * cellSize.width() + frame.left() + frame.right(),
                 rows * cellSize.height() + frame.top() + frame.bottom());
}

void TextArea::scrollDelta(int delta) {
    std::lock_guard lock(stateMutex);
    qint64 v = qint64(viewOrigin.y) + delta;
    v = std::min<qint64>(v, screenOrigin.y);
    v = std::max<qint64>(v, firstLineNo);
    if (v == viewOrigin.y)
        return;
    viewOrigin.y = int(v);
    showEntireArea();
}

void TextArea::scrollDeltaPages(int pages) {
    scrollDelta(clampToInt(qint64(pages) * (screenSize.height - 1)));
}

void TextArea::scrollHome() {
    std::lock_guard lock(stateMutex);
    viewOrigin = screenOrigin;
    showEntireArea();
}

void TextArea::showSuggestedChar(QChar c) {
    std::lock_guard lock(stateMutex);
    suggestedChar = c;
    showLine(cursor.y);
}

// The view stays within the stored lines and never below the live screen.
void TextArea::boundView() {
    viewOrigin.y = std::max(std::min(viewOrigin.y, screenOrigin.y), firstLineNo);
}

LineImage& TextArea::storedLine(int line) {
    const qint64 index = qint64(line) - firstLineNo;
    logicCheck(0 <= index && index < lineCount(), linesIndexMessage);
    return lines[size_t(index)];
}

const QImage& TextArea::lineImage(int line) {
    return storedLine(line).image(*runPainter);
}

void TextArea::renderText(const ConPoint& pos, QStringView text) {
    if (text.isEmpty())
        return;
    LineImage& line = storedLine(pos.y);
    // A surrogate pair is one character in one cell.
    qsizetype columns = text.size();
    for (qsizetype i = 1; i < text.size(); ++i)
        if (text[i].isLowSurrogate() && text[i - 1].isHighSurrogate())
            --columns;
    const QRect cells(toPixLinePoint(pos), toPixSize({int(columns), 1}));
    line.addRun(cells, text, attrs.pen.color(), attrs.textBackground, *runPainter);
}

// The log never holds fewer lines than the live screen needs: trimming keeps
// just under half of the limit, so the limit is at least twice the rows plus
// a few whatever was configured.
unsigned long TextArea::screenLogLimit() const {
    return std::max(maxScreenLogSize, 2 * static_cast<unsigned long>(screenSize.height) + 4);
}

void TextArea::pushLine() {
    const unsigned long limit = screenLogLimit();
    if (lines.size() + 1 >= limit) {
        size_t dropped = 0;
        do {
            ++dropped;
            ++firstLineNo;
        } while (lines.size() - dropped + 1 >= limit / 2);
        lines.dropOldest(dropped);
    }
    lines.append(toPixSize(lineSize), attrs.eraseColor);
}

void TextArea::lf() {
    const int lineBefore = cursor.y;
    if (cursor.y == firstLineNo + lineCount() - 1)
        pushLine();
    cursor.y += 1;
    if (lineBefore == screenBottom())
        screenOrigin.y += 1;
    scrollDelta(1);
}

void TextArea::renumberLines() {
    const int offset = firstLineNo;
    firstLineNo = 0;
    cursor.y -= offset;
    screenOrigin.y -= offset;
    viewOrigin.y -= offset;
}

void TextArea::goToBounded(int line, int col) {
    cursor.x = std::min(std::max(col, 0), screenSize.width - 1);
    cursor.y = std::min(std::max(line, screenOrigin.y), screenBottom());
}

void TextArea::eraseLines(int from, int to) {
    if (to < from)
        return;
    for (int line = from; line <= to; ++line)
        storedLine(line).fill(attrs.eraseColor);
    showEntireArea();
}

void TextArea::showLine(int line) {
    if (repaintPending && drawing)
        return; // the repaint of the whole view at the end covers the line
    if (line < 0 || line < viewOrigin.y || line > viewOrigin.y + screenSize.height - 1)
        return;
    storedLine(line);
    const int row = line - viewOrigin.y;
    markRowsDamaged(row, row);
}

void TextArea::showEntireArea() {
    if (drawing) {
        repaintPending = true;
        return;
    }
    repaintPending = false;
    damageAll = true;
    requestRepaint();
}

void TextArea::markRowsDamaged(int firstRow, int lastRow) {
    damageFirstRow =
        damageFirstRow <= damageLastRow ? std::min(damageFirstRow, firstRow) : firstRow;
    damageLastRow = std::max(damageLastRow, lastRow);
    requestRepaint();
}

// Any thread: at most one request is on its way; it reaches the GUI thread as
// a queued call, dropped if the widget is gone by then.
void TextArea::requestRepaint() {
    if (repaintRequested.exchange(true))
        return;
    QMetaObject::invokeMethod(this, &TextArea::deliverRepaint, Qt::QueuedConnection);
}

// GUI thread: repaints no more often than once per frame interval.
void TextArea::deliverRepaint() {
    const qint64 wait = frameClock.isValid() ? frameIntervalMs - frameClock.elapsed() : 0;
    if (wait > 0)
        frameTimer.start(int(wait));
    else
        flushRepaint();
}

void TextArea::flushRepaint() {
    frameClock.start();
    QRect area;
    {
        std::lock_guard lock(stateMutex);
        if (damageAll) {
            area = rect();
        } else if (damageFirstRow <= damageLastRow) {
            const QRect contents = contentsRect();
            area =
                QRect(contents.left(), contents.top() + damageFirstRow * cellSize.height(),
                      contents.width(), (damageLastRow - damageFirstRow + 1) * cellSize.height());
        }
        damageAll = false;
        damageFirstRow = 0;
        damageLastRow = -1;
        repaintRequested = false;
    }
    if (!area.isEmpty())
        update(area);
}

void TextArea::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter p(this);
    drawContents(&p);
}

void TextArea::drawContents(QPainter* p) {
    std::lock_guard lock(stateMutex);
    const QRect contents = contentsRect();
    p->save();
    p->translate(contents.topLeft());
    painter = p;
    for (int row = 0; row < screenSize.height; ++row)
        composeRow(viewOrigin.y + row, row);
    const QBrush erase(attrs.eraseColor);
    const QPoint bottomRight(contents.width() - 1, contents.height() - 1);
    const int rowsBottom = screenSize.height * cellSize.height();
    const int columnsRight = screenSize.width * cellSize.width();
    if (rowsBottom <= bottomRight.y())
        p->fillRect(QRect(QPoint(0, rowsBottom), bottomRight), erase);
    if (columnsRight <= bottomRight.x())
        p->fillRect(QRect(QPoint(columnsRight, 0), bottomRight), erase);
    painter = nullptr;
    p->restore();
}

// One row of the view: the line's image, the part of the row an older,
// narrower image does not reach in the erase colour, the suggestion in the
// cursor's cell (hiding the cell's content) and the cursor glyph over it.
void TextArea::composeRow(int line, int row) {
    const int y = row * cellSize.height();
    const int width = screenSize.width * cellSize.width();
    const qint64 index = qint64(line) - firstLineNo;
    if (index < 0 || index >= lineCount()) {
        // Never while the view stays within the stored lines; a paint must not throw.
        painter->fillRect(0, y, width, cellSize.height(), QBrush(attrs.eraseColor));
        return;
    }
    const QImage& image = lines[size_t(index)].image(*runPainter);
    if (image.width() < width)
        painter->fillRect(image.width(), y, width - image.width(), cellSize.height(),
                          QBrush(attrs.eraseColor));
    LineImage::convertTo32(image, width, rowBuffer);
    const QRect shown = QRect(0, 0, width, cellSize.height()) & image.rect();
    const auto copy = [&](int fromX, int toX) {
        const QRect source = QRect(fromX, 0, toX - fromX, cellSize.height()) & shown;
        if (!source.isEmpty())
            painter->drawImage(QPoint(source.left(), y), rowBuffer, source);
    };
    const bool cursorHere = cursor.y == line;
    const ConScrPoint cursorCell{cursor.x - viewOrigin.x, cursor.y - viewOrigin.y};
    if (suggestedChar.isNull() || !cursorHere) {
        copy(0, width);
    } else {
        copy(0, cursorCell.x * cellSize.width());
        drawSuggestion(cursorCell);
        copy((cursorCell.x + 1) * cellSize.width(), width);
    }
    if (cursorHere && cursorEnabled)
        drawCursor(cursorCell);
}

void TextArea::drawCursor(const ConScrPoint& p) {
    if (cursorChar.isNull())
        return;
    painter->setFont(font);
    painter->setPen(attrs.pen);
    painter->drawText(toPixPoint(p) + QPoint(0, fontMetrics->ascent()), QString(cursorChar));
}

void TextArea::drawSuggestion(const ConScrPoint& p) {
    if (suggestedChar.isNull())
        return;
    const QPoint cell = toPixPoint(p);
    painter->fillRect(QRect(cell, cellSize), QBrush(attrs.textBackground));
    painter->setFont(font);
    painter->setPen(suggestionAttrs.pen);
    painter->drawText(cell + QPoint(0, fontMetrics->ascent()), QString(suggestedChar));
}
