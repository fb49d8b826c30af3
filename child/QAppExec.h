#pragma once

#include "child/QFdManager.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <sys/ioctl.h>
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

class QFdListener;
class QSocketNotifier;

// One program run as a child process on a new pseudo-terminal.
//
// Output: the listener thread only reads the child's output, in reads of at
// most 4096 bytes, into a queue, and tells the owner's thread through an
// eventfd when the queue stops being empty; there readyRead() announces it,
// once until the queue has been taken again. A queue that stops being empty
// within announceSpacing of the last telling is told at the end of that
// spacing instead: the first output after a quiet spell is told at once,
// while a flood of small reads wakes the owner about once a spacing rather
// than once a read. takeOutput() hands over everything queued at once. The
// queue holds at most about outputBound bytes: past that the listener stops
// reading the terminal until output is taken, so a child that writes faster
// than the screen shows waits in its write, and a flood cannot grow memory.
// The listener never posts Qt events: Qt hands them between threads through
// locks a thread checker cannot see, where the queue's mutex and the eventfd
// order everything in its sight.
//
// Input: writeBlock() writes what the terminal takes at once, without
// waiting, and queues the rest in order; a socket notifier on the owner's
// thread writes the queue on as the child reads. What the user types or
// pastes is never dropped: the queue holds what the user sent. Only the
// terminal's answers to queries, which the child's output makes, are bounded
// (writeAnswer(), at most answerBound bytes of them waiting): an answer that
// does not fit is dropped, with one diagnostic line until they are read again.
//
// The end of a run is announced once with stopped(), after the last output
// was queued.
//
// Threads: the owner's (GUI) thread constructs, calls start(), stop(),
// setSize(), writeBlock(), the environment setters, and destroys; readyRead()
// and stopped() are emitted there. takeOutput(), queuedOutput(), running(),
// childPid and status may be used from any thread.
class QAppExec : public QFdManager {
    Q_OBJECT
public:
    static constexpr qsizetype outputBound = 1 << 20;
    static constexpr qsizetype answerBound = 1 << 20;
    static constexpr std::chrono::microseconds announceSpacing{1000};

    // argv: a null-terminated argument vector for the program (copied), or
    // null to run the program with its own name as its only argument.
    QAppExec(const QString& command, char* const* argv, QObject* parent = nullptr,
             const char* name = nullptr);
    ~QAppExec() override; // waits for the listener; does not stop a running child

    // Starts the child and the listener; does nothing while a child runs. A
    // start that fails is reported as the end of a run: stopped() is emitted,
    // status stays -127.
    void start();

    // Ends the run: the child gets SIGTERM, then SIGKILL after a short grace
    // period, until it is reaped. Emits stopped() when a run was going, also
    // when the child has just ended and that end has not been announced yet.
    void stop();

    bool running() const { return childPid != 0; }

    // Moves everything queued into out (out is empty when nothing is); true
    // when there was something.
    bool takeOutput(QByteArray& out);
    qsizetype queuedOutput() const;

    // Writes data to the child after what is queued, without waiting.
    void writeBlock(const QByteArray& data);
    // The same for an answer to a query: dropped when too many wait unread.
    void writeAnswer(const QByteArray& data);
    qsizetype queuedInput() const { return pendingInput.size() - pendingFrom; }
    qsizetype queuedAnswers() const { return answersWaiting; }

    // Changes to the environment the child starts with, over this process's
    // own, applied in the order given at every start.
    void setEnv(const QByteArray& name, const QByteArray& value);
    void unsetEnv(const QByteArray& name);

    // Stores the terminal size and applies it to a running child.
    void setSize(const winsize* ws);
    // The process group in the terminal's foreground (the shell, or the
    // program it runs); 0 when none runs.
    pid_t foregroundGroup() const;

    const QList<int>& fdsToRead() override;
    void fdIsReady(int fd) override;
    bool wantsToRead(int fd) override;
    qint64 waitLimitNs() override;
    void waitEnded() override;

    // Read only outside this class. The id of the running child, 0 when none
    // runs: copy it once before acting on it.
    std::atomic<pid_t> childPid = 0;
    // The last wait status recorded for the child (waitpid encoding), -127
    // until one is recorded.
    std::atomic<int> status = -127;

signals:
    void readyRead();
    void stopped();

private:
    static void sigchld_handler(int);
    static void record(pid_t pid, int waitStatus);

    void failStart(const char* what);
    void endRun();
    void tellOwner();
    void deliver();
    void announce();
    QList<QByteArray> childEnvironment() const;
    void closeMaster();
    qsizetype readOnce(bool spaced);
    void tellOwnerSpaced();
    bool waitForRoom();
    void drainAfterChildEnd();
    void endChild(pid_t id);
    void queueInput(const QByteArray& data, bool answer);
    qsizetype writeNow(const char* data, qsizetype size);
    void flushInput();
    void clearInput();

    QString command;
    QList<QByteArray> args;
    bool hasArgs = false;
    QList<std::pair<QByteArray, std::optional<QByteArray>>> envChanges;
    int masterFd = -1;
    QList<int> fds;
    std::unique_ptr<QFdListener> listener;
    winsize winSize{};

    // The output road: filled by the listener, taken by the owner.
    mutable std::mutex outputMutex;
    QByteArray output;
    bool readingPaused = false;    // the listener left the terminal unread: no room
    bool outputToAnnounce = false; // the queue stopped being empty since the last announcement
    std::condition_variable roomForOutput;
    // Written by the listener when there is something to announce; watched on
    // the owner's thread.
    int ownerWake = -1;
    // Listener thread only: when the owner was last told of output, and
    // whether output waits to be told at the end of the spacing.
    std::chrono::steady_clock::time_point lastTold{};
    bool tellDue = false;
    std::unique_ptr<QSocketNotifier> ownerWakeNotifier;
    std::atomic<bool> endToAnnounce = false;

    // The input road, owner's thread only: pendingInput from pendingFrom on
    // is still to be written.
    QByteArray pendingInput;
    qsizetype pendingFrom = 0;
    // Where each queued answer ends, counted in bytes ever queued, and its size.
    std::deque<std::pair<qint64, qsizetype>> answerEnds;
    qint64 inputWritten = 0; // bytes of the queue written so far
    qsizetype answersWaiting = 0;
    bool droppingAnswers = false;
    std::unique_ptr<QSocketNotifier> writable;

    // Kept for the SIGCHLD handler: whose status it records and where it
    // tells the listener that the child is gone.
    std::atomic<pid_t> reapPid = 0;
    std::atomic<bool> reaped = false;
    int reapNotify[2] = {-1, -1};
};
