#include "screen/TerminalSession.h"

#include "app/diagnostics/utils.h"
#include "screen/ModelSettings.h"

#include <QColor>

#include <sys/ioctl.h>

#include <algorithm>

TerminalSession::TerminalSession(const Settings::Terminal& terminal, const Settings::View& view,
                                 const Settings::Log& log, QObject* parent)
    : QObject(parent), outputLog(log) {
    logging = log.enabled;
    if (logging)
        outputLog.open();
    model =
        std::make_unique<Terminal>(modelSettings(terminal, view), static_cast<TerminalHost*>(this));
    stepTimer.setSingleShot(true);
    stepTimer.setInterval(0);
    connect(&stepTimer, &QTimer::timeout, this, &TerminalSession::showStep);
}

TerminalSession::~TerminalSession() = default;

void TerminalSession::print(const QString& text) {
    if (logging)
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

void TerminalSession::printOutput(const QByteArray& bytes) {
    if (logging)
        outputLog.appendOutput(bytes);
    feed(bytes);
}

// Everything goes to the backlog, in order, and is shown a step at a time
// from the event loop, so keys are acted on between two steps whatever the
// output costs to show.
void TerminalSession::feed(const QByteArray& bytes) {
    if (bytes.isEmpty())
        return;
    backlog += bytes;
    if (!stepTimer.isActive())
        showStep();
}

bool TerminalSession::showStep() {
    emit stepStarting();
    const qsizetype size = std::min<qsizetype>(backlog.size() - backlogFrom, stepBytes);
    backlogFrom +=
        qsizetype(model->feed(backlog.constData() + backlogFrom, size_t(size), stepCells));
    flushDiagnostics();
    emit stepFed();
    if (backlogFrom < backlog.size()) {
        stepTimer.start();
        return true;
    }
    backlog.clear();
    backlogFrom = 0;
    emit outputShown();
    return false;
}

void TerminalSession::showBacklog() {
    stepTimer.stop();
    while (showStep())
        stepTimer.stop();
}

void TerminalSession::resize(int columns, int rows, QSize pixels,
                             std::vector<Terminal::Spot>& spots) {
    pixelSize = pixels;
    model->resize(columns, rows, spots);
    flushDiagnostics();
}

void TerminalSession::getSize(winsize* ws) const {
    ws->ws_row = static_cast<unsigned short>(model->rows());
    ws->ws_col = static_cast<unsigned short>(model->columns());
    ws->ws_xpixel = static_cast<unsigned short>(pixelSize.width());
    ws->ws_ypixel = static_cast<unsigned short>(pixelSize.height());
}

void TerminalSession::answer(std::string_view bytes) {
    emit answerReady(QByteArray(bytes.data(), qsizetype(bytes.size())));
}

void TerminalSession::titleChanged(const std::string& title) {
    emit titleSet(QString::fromStdString(title));
}

void TerminalSession::clipboardWrite(const std::string& text) {
    emit clipboardWriteRequested(QString::fromStdString(text));
}

void TerminalSession::bell() {
    emit bellRang();
}

void TerminalSession::notify(const std::string& title, const std::string& body) {
    emit notificationRequested(QString::fromStdString(title), QString::fromStdString(body));
}

// The names Qt knows: those of SVG, which take in X11's common ones.
bool TerminalSession::colorNamed(const std::string& name, uint32_t& rgb) {
    const QColor color = QColor::fromString(QString::fromStdString(name).remove(' '));
    if (!color.isValid())
        return false;
    rgb = color.rgb() & 0xffffff;
    return true;
}

// The lines of one feed go to the log in one write: a child's output can
// carry a CR on every line, and a write per line would cost more than
// showing the text.
void TerminalSession::diagnostic(std::string_view line) {
    static const std::string label = levelLabel("INFO");
    diagnostics += label;
    diagnostics += line;
    diagnostics += '\n';
    constexpr size_t flushSize = 64 * 1024;
    if (diagnostics.size() >= flushSize)
        flushDiagnostics();
}

void TerminalSession::flushDiagnostics() {
    if (diagnostics.empty())
        return;
    diagnostics.pop_back(); // writeLogLine ends the last line
    writeLogLine(diagnostics);
    diagnostics.clear();
}
