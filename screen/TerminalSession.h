#pragma once

#include "options/Settings.h"
#include "screen/OutputLog.h"
#include "screen/model/Terminal.h"
#include "screen/model/TerminalHost.h"

#include <QByteArray>
#include <QObject>
#include <QSize>
#include <QString>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

struct winsize;

// One terminal's run apart from any widget: the model, the output log, the
// output not yet shown (the backlog, fed to the model a step at a time) and
// the model's diagnostics, batched into the log. What the model asks of the
// program around it comes out as signals. A view shows the model and is told
// around every step; a run without a window feeds it the same way.
//
// Threads: the model is read and written on the thread that owns the session
// (the GUI thread). The child's output reaches it from the listener thread
// through a queued call (the window's slotReadData), so nothing here takes a
// lock.
class TerminalSession : public QObject, private TerminalHost {
    Q_OBJECT

public:
    TerminalSession(const Settings::Terminal& terminal, const Settings::View& view,
                    const Settings::Log& log, QObject* parent = nullptr);
    ~TerminalSession() override;

    // The window's own text (an exit status, a file shown).
    void print(const QString& text);
    // The child's output as it came: UTF-8 bytes, split anywhere.
    void printOutput(const QByteArray& bytes);
    // Both are logged at once and shown in order, at most stepBytes bytes and
    // about stepCells cells of work at a time: the first step at once, the
    // others from the event loop, until the backlog is shown (outputShown()).
    static constexpr qsizetype stepBytes = 64 * 1024;
    static constexpr size_t stepCells = 1 << 18;
    bool hasBacklog() const { return backlogFrom < backlog.size(); }
    // Shows the whole backlog now, for callers that read the screen at once.
    void showBacklog();
    // The screen takes that many cells; spots follow their text as
    // Terminal::resize has it. pixels is the size of the area that shows
    // them, told to the child with the cells.
    void resize(int columns, int rows, QSize pixels, std::vector<Terminal::Spot>& spots);
    void getSize(winsize* ws) const;

    Terminal& terminal() { return *model; }
    const Terminal& terminal() const { return *model; }

signals:
    // Bytes for the child: the terminal's answers to queries.
    void answerReady(const QByteArray& bytes);
    void titleSet(const QString& title);
    void clipboardWriteRequested(const QString& text);
    // A notification the child asked for (OSC 9, OSC 777).
    void notificationRequested(const QString& title, const QString& body);
    void bellRang();
    // Just before and just after each step of the backlog is fed to the
    // model (its diagnostics already logged), so that a view can tell what
    // the step changed and show it.
    void stepStarting();
    void stepFed();
    // The backlog has been shown: more output may come.
    void outputShown();

private:
    // TerminalHost
    void answer(std::string_view bytes) override;
    void titleChanged(const std::string& title) override;
    void diagnostic(std::string_view line) override;
    void clipboardWrite(const std::string& text) override;
    void bell() override;
    void notify(const std::string& title, const std::string& body) override;
    bool colorNamed(const std::string& name, uint32_t& rgb) override;

    void feed(const QByteArray& bytes);
    // One step of the backlog; true when some of it is left for the next.
    bool showStep();
    void flushDiagnostics();

    std::unique_ptr<Terminal> model;
    OutputLog outputLog;
    bool logging = false;
    std::string diagnostics;
    QByteArray backlog;
    qsizetype backlogFrom = 0;
    QTimer stepTimer;
    QSize pixelSize;
};
