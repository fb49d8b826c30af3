#pragma once

#include <QThread>

#include <atomic>

class QFdManager;

// A thread that waits until one of its manager's descriptors is readable and
// calls the manager back for it, on this thread. stop() wakes the wait, so the
// thread ends promptly even when no descriptor ever becomes readable.
class QFdListener : public QThread {
public:
    explicit QFdListener(QFdManager* manager);
    ~QFdListener() override; // stops the thread and waits for it

    // The thread body; started with QThread::start(). A second run while one
    // is going returns at once.
    void run() override;

    // Ends the current run after its pass, or the next run before its first
    // pass when none has begun yet. Any thread, also the manager's fdIsReady.
    void stop();

    // QThread::wait(), ordered so that a thread checker sees the run's end.
    void waitForEnd();

    // Wakes the wait, so the next pass asks the manager again which
    // descriptors it wants to read. Any thread.
    void wake();

    bool isActive() const { return active; }
    bool stopping() const { return stopRequested; }

private:
    void drainWake();

    QFdManager* manager = nullptr;
    std::atomic<bool> active = false;
    std::atomic<bool> stopRequested = false;
    int wakeFd = -1; // eventfd written by stop(), watched with the manager's descriptors
};
