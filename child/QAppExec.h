#pragma once

#include "child/QFdManager.h"

#include <QByteArray>
#include <QList>
#include <QQueue>
#include <QString>

#include <sys/ioctl.h>
#include <sys/types.h>

#include <atomic>
#include <memory>

class QFdListener;

// One program run as a child process on a new pseudo-terminal. Its output is
// read on the listener thread in blocks of at most 4096 bytes and announced
// with readyRead() there; its end is announced once per run with stopped().
//
// Threads: the owner's (GUI) thread constructs, calls start(), setSize(),
// writeBlock(), stop() and destroys; size() and readBlock() belong to the
// listener thread (the readyRead() slot). stop(), running(), childPid and
// status may be used from any thread.
class QAppExec : public QFdManager {
    Q_OBJECT
public:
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
    // period, until it is reaped. Emits stopped() when a run was going.
    void stop();

    bool running() const { return childPid != 0; }

    int size() const;
    void readBlock(QByteArray& out); // out unchanged when no block is queued

    // Writes all of data to the child. When the child takes nothing for the
    // write timeout, the rest is dropped with a diagnostic line.
    void writeBlock(const QByteArray& data);
    void setWriteTimeout(int milliseconds) { writeTimeoutMs = milliseconds; }

    // Stores the terminal size and applies it to a running child.
    void setSize(const winsize* ws);

    const QList<int>& fdsToRead() override;
    void fdIsReady(int fd) override;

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
    void execChild(int gate, int slave, const QByteArray& file, char* const* argv);
    void closeMaster();
    qsizetype readOnce();
    void drainAfterChildEnd();
    void endRun();
    void endChild(pid_t id);
    bool waitWritable();

    QString command;
    QList<QByteArray> args;
    bool hasArgs = false;
    int masterFd = -1;
    QList<int> fds;
    std::unique_ptr<QFdListener> listener;
    QQueue<QByteArray> blocks;
    winsize winSize{};
    int writeTimeoutMs = 1000;

    // Kept for the SIGCHLD handler: whose status it records and where it
    // tells the listener that the child is gone.
    std::atomic<pid_t> reapPid = 0;
    std::atomic<bool> reaped = false;
    int reapNotify[2] = {-1, -1};
};
