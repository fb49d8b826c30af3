#include "child/QAppExec.h"

#include "app/diagnostics/utils.h"
#include "child/QFdListener.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <system_error>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int blockSize = 4096;
// After SIGTERM a child has this long to end before it gets SIGKILL.
constexpr milliseconds termGrace{100};
// A child that SIGKILL does not end within this time (stuck in the kernel) is
// left to the SIGCHLD handler.
constexpr milliseconds killWait{2000};
// Once the child is reaped, its last output is read until the terminal stays
// quiet this long. A background process may hold the terminal open and go on
// writing: then the reading stops after drainBytes or drainLimit. Both are far
// above what the terminal buffers, so a slow screen still gets all the output
// the child left behind.
constexpr milliseconds drainQuiet{50};
constexpr milliseconds drainLimit{5000};
constexpr qsizetype drainBytes = 1 << 20;

// The objects whose children the SIGCHLD handler records. Fixed storage: the
// handler may neither allocate nor lock.
constexpr int maxObjects = 8;
std::atomic<QAppExec*> watchers[maxObjects];
std::atomic<int> handlersRunning = 0;

void pause100us() {
    uSleep2(100000, 0);
}

bool ended(int waitStatus) {
    return WIFEXITED(waitStatus) || WIFSIGNALED(waitStatus);
}

// The child side of fork(): only async-signal-safe calls until exec. Signals
// stay blocked until this process's handlers are gone: run here, they would
// act for the parent. envp is made before the fork: switching to it allocates
// nothing.
[[noreturn]] void runChild(int master, int slave, const int gate[2], const char* file,
                           char* const* argv, char** envp) {
    close(master);
    close(gate[1]);
    if (login_tty(slave) != 0)
        _exit(1);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig)
        sigaction(sig, &byDefault, nullptr);
    // Wait until the parent has registered this child and sized its terminal.
    char byte;
    while (read(gate[0], &byte, 1) < 0 && errno == EINTR) {
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    environ = envp;
    if (argv)
        execvp(file, argv);
    else
        execlp(file, file, static_cast<char*>(nullptr));
    _exit(1);
}

} // namespace

QAppExec::QAppExec(const QString& command, char* const* argv, QObject* parent, const char* name)
    : QFdManager(parent, name), command(command), hasArgs(argv != nullptr),
      listener(std::make_unique<QFdListener>(this)) {
    for (char* const* arg = argv; arg && *arg; ++arg)
        args.append(QByteArray(*arg));
    runtimeCheck(pipe2(reapNotify, O_CLOEXEC | O_NONBLOCK) == 0, "pipe fail");
    ownerWake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    runtimeCheck(ownerWake >= 0, "eventfd fail");
    ownerWakeNotifier = std::make_unique<QSocketNotifier>(ownerWake, QSocketNotifier::Read);
    connect(ownerWakeNotifier.get(), &QSocketNotifier::activated, this, &QAppExec::deliver);

    bool registered = false;
    for (std::atomic<QAppExec*>& slot : watchers) {
        QAppExec* none = nullptr;
        if (slot.compare_exchange_strong(none, this)) {
            registered = true;
            break;
        }
    }
    if (!registered) {
        ownerWakeNotifier.reset();
        close(ownerWake);
        close(reapNotify[0]);
        close(reapNotify[1]);
        logicCheck(false, "too many child process objects");
    }

    // No SA_RESTART: blocking calls see EINTR and retry where they mean to wait.
    struct sigaction action {};
    action.sa_handler = sigchld_handler;
    sigemptyset(&action.sa_mask);
    sigaction(SIGCHLD, &action, nullptr);
}

QAppExec::~QAppExec() {
    listener->stop();
    listener->waitForEnd();
    for (std::atomic<QAppExec*>& slot : watchers) {
        QAppExec* self = this;
        slot.compare_exchange_strong(self, nullptr);
    }
    // A handler that found this object before it left the table may still be
    // writing to it.
    while (handlersRunning != 0)
        pause100us();
    closeMaster();
    ownerWakeNotifier.reset();
    close(ownerWake);
    close(reapNotify[0]);
    close(reapNotify[1]);
}

void QAppExec::sigchld_handler(int) {
    const int savedErrno = errno;
    ++handlersRunning;
    // Signals merge: one SIGCHLD can stand for several ended children.
    for (;;) {
        int waitStatus = 0;
        const pid_t pid = waitpid(-1, &waitStatus, WNOHANG | WUNTRACED);
        if (pid > 0)
            record(pid, waitStatus);
        else if (pid < 0 && errno == EINTR)
            continue;
        else
            break;
    }
    --handlersRunning;
    errno = savedErrno;
}

void QAppExec::record(pid_t pid, int waitStatus) {
    for (std::atomic<QAppExec*>& slot : watchers) {
        QAppExec* exec = slot.load();
        if (!exec || exec->reapPid != pid)
            continue;
        exec->status = waitStatus; // a stop is recorded too; the end replaces it
        if (ended(waitStatus)) {
            const char byte = 0;
            [[maybe_unused]] ssize_t n = write(exec->reapNotify[1], &byte, 1);
            exec->reaped = true; // last: whoever sees it may close the pipe
        }
        return;
    }
}

void QAppExec::start() {
    if (running())
        return;
    // The listener of an earlier run may still be finishing its last pass.
    listener->waitForEnd();
    closeMaster();
    tellDue = false;
    status = -127;
    reaped = false;
    clearInput(); // meant for an earlier child

    // Everything the child uses is made here: after fork it may not allocate.
    const QByteArray file = command.toLatin1();
    std::vector<char*> argv;
    for (QByteArray& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    QList<QByteArray> environment = childEnvironment();
    std::vector<char*> envp;
    for (QByteArray& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    int gate[2];
    if (pipe2(gate, O_CLOEXEC) != 0)
        return failStart("pipe");
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        const int error = errno;
        close(gate[0]);
        close(gate[1]);
        errno = error;
        return failStart("openpty");
    }
    // Other children of this process must not keep the terminal open.
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);

    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    const pid_t pid = fork();
    if (pid == 0)
        runChild(master, slave, gate, file.constData(), hasArgs ? argv.data() : nullptr,
                 envp.data());
    const int forkError = errno;
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    close(slave);
    close(gate[0]);
    if (pid < 0) {
        close(master);
        close(gate[1]);
        errno = forkError;
        return failStart("fork");
    }

    reapPid = pid;
    masterFd = master;
    fcntl(masterFd, F_SETFL, fcntl(masterFd, F_GETFL) | O_NONBLOCK);
    fds = {masterFd, reapNotify[0]};
    writable = std::make_unique<QSocketNotifier>(masterFd, QSocketNotifier::Write);
    writable->setEnabled(false);
    connect(writable.get(), &QSocketNotifier::activated, this, &QAppExec::flushInput);
    childPid = pid;

    // The child waits at the gate until its terminal has its size.
    try {
        setSize(nullptr);
    } catch (...) {
        close(gate[1]);
        throw;
    }
    close(gate[1]);
    pause100us();
    setSize(nullptr);
    listener->start();
}

void QAppExec::failStart(const char* what) {
    const std::string reason = std::generic_category().message(errno);
    logInfo << "Cannot start " << command << ": " << what << " failed: " << reason << std::endl;
    emit stopped();
}

// This process's environment with the changes applied, as NAME=value strings.
QList<QByteArray> QAppExec::childEnvironment() const {
    QList<QByteArray> environment;
    for (char** variable = environ; variable && *variable; ++variable) {
        const QByteArray entry(*variable);
        const QByteArray name = entry.left(entry.indexOf('='));
        const bool changed = std::any_of(envChanges.begin(), envChanges.end(),
                                         [&](const auto& change) { return change.first == name; });
        if (!changed)
            environment.append(entry);
    }
    for (const auto& change : envChanges) {
        const QByteArray prefix = change.first + '=';
        environment.removeIf([&](const QByteArray& entry) { return entry.startsWith(prefix); });
        if (change.second)
            environment.append(prefix + *change.second);
    }
    return environment;
}

void QAppExec::setEnv(const QByteArray& name, const QByteArray& value) {
    logicCheck(!name.isEmpty() && !name.contains('=') && !name.contains('\0'),
               "bad environment variable name");
    const qsizetype nul = value.indexOf('\0'); // a C string ends there anyway
    envChanges.append({name, nul < 0 ? value : value.first(nul)});
}

void QAppExec::unsetEnv(const QByteArray& name) {
    logicCheck(!name.isEmpty() && !name.contains('=') && !name.contains('\0'),
               "bad environment variable name");
    envChanges.append({name, std::nullopt});
}

void QAppExec::closeMaster() {
    writable.reset();
    if (masterFd >= 0)
        close(masterFd);
    masterFd = -1;
    fds.clear();
}

void QAppExec::stop() {
    const pid_t id = childPid.exchange(0);
    if (id <= 0) {
        // The listener may have ended the run a moment ago: its announcement
        // is made here, once, rather than after this caller moved on.
        listener->waitForEnd();
        announce();
        return;
    }
    listener->stop();
    {
        std::lock_guard lock(outputMutex);
        roomForOutput.notify_all(); // a last read waiting for room gives up
    }
    endChild(id);
    emit stopped();
}

// The listener's stop(): the child side of the terminal is gone.
void QAppExec::endRun() {
    const pid_t id = childPid.exchange(0);
    if (id <= 0)
        return;
    listener->stop();
    endChild(id);
    endToAnnounce = true;
    tellOwner();
}

// Listener thread: there is something for deliver() to announce.
void QAppExec::tellOwner() {
    const std::uint64_t one = 1;
    // Fails only when the counter is already high: the wake is pending anyway.
    [[maybe_unused]] ssize_t n = write(ownerWake, &one, sizeof one);
}

// Owner's thread: the listener has something to announce.
void QAppExec::deliver() {
    std::uint64_t count = 0;
    [[maybe_unused]] ssize_t n = read(ownerWake, &count, sizeof count);
    announce();
}

// Announces what the listener handed over, output first. The end is looked
// at first: every output read before it is then in the queue.
void QAppExec::announce() {
    const bool ended = endToAnnounce.exchange(false);
    bool outputWaits = false;
    {
        std::lock_guard lock(outputMutex);
        outputWaits = std::exchange(outputToAnnounce, false);
    }
    if (outputWaits)
        emit readyRead();
    if (ended)
        emit stopped();
}

// Ends the child and waits until it is reaped, here or by the SIGCHLD handler.
// A reaped id is never signalled: it may belong to another process by now.
void QAppExec::endChild(pid_t id) {
    const auto begin = Clock::now();
    int signalsSent = 0;
    for (;;) {
        if (reaped)
            return;
        int waitStatus = 0;
        const pid_t r = waitpid(id, &waitStatus, WNOHANG);
        if (r == id) {
            status = waitStatus;
            reaped = true;
            return;
        }
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            break; // reaped by the handler, which is recording it
        const auto waited = Clock::now() - begin;
        if (signalsSent == 0) {
            kill(id, SIGTERM);
            signalsSent = 1;
        } else if (signalsSent == 1 && waited >= termGrace) {
            kill(id, SIGKILL);
            signalsSent = 2;
        } else if (waited >= termGrace + killWait) {
            logInfo << "The child " << id << " does not end" << std::endl;
            return;
        }
        pause100us();
    }
    const auto begin2 = Clock::now();
    while (!reaped && Clock::now() - begin2 < termGrace)
        pause100us();
}

bool QAppExec::takeOutput(QByteArray& out) {
    bool resume = false;
    {
        std::lock_guard lock(outputMutex);
        out = std::exchange(output, QByteArray());
        outputToAnnounce = false; // taken before it was announced: nothing to announce
        resume = std::exchange(readingPaused, false);
        if (resume)
            roomForOutput.notify_all();
    }
    if (resume)
        listener->wake();
    return !out.isEmpty();
}

qsizetype QAppExec::queuedOutput() const {
    std::lock_guard lock(outputMutex);
    return output.size();
}

void QAppExec::writeBlock(const QByteArray& data) {
    queueInput(data, false);
}

void QAppExec::writeAnswer(const QByteArray& data) {
    queueInput(data, true);
}

void QAppExec::queueInput(const QByteArray& data, bool answer) {
    if (!running() || data.isEmpty())
        return;
    if (answer && answersWaiting + data.size() > answerBound) {
        // Whole answers only: a part of one would reach the child as other input.
        if (!std::exchange(droppingAnswers, true))
            logInfo << "Answers for the child dropped: " << answersWaiting
                    << " bytes of answers wait unread" << std::endl;
        return;
    }
    qsizetype from = 0;
    if (queuedInput() == 0) {
        from = writeNow(data.constData(), data.size());
        if (from < 0)
            return clearInput();
    }
    const qsizetype rest = data.size() - from;
    if (rest == 0)
        return;
    pendingInput.append(data.constData() + from, rest);
    if (answer) {
        answerEnds.emplace_back(inputWritten + queuedInput(), rest);
        answersWaiting += rest;
    }
    writable->setEnabled(true);
}

// Writes what the terminal takes at once: the bytes written, -1 when the
// child side of the terminal is gone.
qsizetype QAppExec::writeNow(const char* data, qsizetype size) {
    qsizetype done = 0;
    while (done < size) {
        const ssize_t n = write(masterFd, data + done, size_t(size - done));
        if (n > 0)
            done += n;
        else if (n < 0 && errno == EAGAIN)
            break;
        else if (!(n < 0 && errno == EINTR))
            return -1;
    }
    return done;
}

// The terminal takes input again.
void QAppExec::flushInput() {
    const qsizetype n =
        running() ? writeNow(pendingInput.constData() + pendingFrom, queuedInput()) : -1;
    if (n < 0)
        return clearInput();
    pendingFrom += n;
    inputWritten += n;
    while (!answerEnds.empty() && answerEnds.front().first <= inputWritten) {
        answersWaiting -= answerEnds.front().second;
        answerEnds.pop_front();
    }
    if (answersWaiting == 0)
        droppingAnswers = false;
    if (queuedInput() == 0)
        return clearInput();
    if (pendingFrom >= pendingInput.size() / 2) {
        pendingInput.remove(0, pendingFrom);
        pendingFrom = 0;
    }
}

// Forgets the queued input; input is taken again.
void QAppExec::clearInput() {
    pendingInput = QByteArray();
    pendingFrom = 0;
    answerEnds.clear();
    answersWaiting = 0;
    droppingAnswers = false;
    if (writable)
        writable->setEnabled(false);
}

void QAppExec::setSize(const winsize* ws) {
    if (ws)
        winSize = *ws;
    if (!running())
        return; // stored; start() applies it
    logInfo << "Setting text buffer size: " << winSize.ws_row << "x" << winSize.ws_col << std::endl;
    const int r = ioctl(masterFd, TIOCSWINSZ, &winSize);
    runtimeCheck(r != -1, "ioctl TIOCSWINSZ fail");
    if (r != 0)
        logInfo << "ioctl nonzero result: " << r << std::endl;
}

const QList<int>& QAppExec::fdsToRead() {
    return fds;
}

void QAppExec::fdIsReady(int fd) {
    if (fd == reapNotify[0]) {
        char sink[64];
        while (read(fd, sink, sizeof sink) > 0) {
        }
        if (reaped && running()) {
            drainAfterChildEnd();
            endRun();
        }
        return;
    }
    // A full read (the line discipline hands over at most 4095 bytes at a
    // time) means more is waiting: it is read on without a poll in between.
    // The first read is announced at once, the rest joins it.
    constexpr qsizetype fullRead = blockSize - 1;
    for (;;) {
        const qsizetype n = readOnce(true);
        if (n < 0) {
            endRun(); // end of file or an error: the child side of the terminal is closed
            return;
        }
        if (n < fullRead || queuedOutput() >= outputBound)
            return;
    }
}

bool QAppExec::wantsToRead(int fd) {
    if (fd != masterFd)
        return true;
    std::lock_guard lock(outputMutex);
    readingPaused = output.size() >= outputBound;
    return !readingPaused;
}

qint64 QAppExec::waitLimitNs() {
    if (!tellDue)
        return -1;
    const auto left = lastTold + announceSpacing - Clock::now();
    return std::max<qint64>(0, std::chrono::duration_cast<std::chrono::nanoseconds>(left).count());
}

void QAppExec::waitEnded() {
    if (tellDue && Clock::now() - lastTold >= announceSpacing) {
        tellDue = false;
        lastTold = Clock::now();
        tellOwner();
    }
}

// Tells the owner of new output now, or at the end of the spacing when it
// was told a moment ago (the listener's wait is limited to that end).
void QAppExec::tellOwnerSpaced() {
    const auto now = Clock::now();
    if (now - lastTold < announceSpacing) {
        tellDue = true;
        return;
    }
    tellDue = false;
    lastTold = now;
    tellOwner();
}

// One read of at most one block: the bytes read, -1 when the child side is
// gone. spaced: new output may be told at the end of the spacing.
qsizetype QAppExec::readOnce(bool spaced) {
    char block[blockSize];
    ssize_t n;
    do
        n = read(masterFd, block, blockSize);
    while (n < 0 && errno == EINTR);
    if (n < 0 && errno == EAGAIN)
        return 0;
    if (n <= 0)
        return -1;
    bool announce = false;
    {
        std::lock_guard lock(outputMutex);
        announce = output.isEmpty(); // only takeOutput() empties it, and it clears the flag
        outputToAnnounce = outputToAnnounce || announce;
        output.append(block, n);
    }
    if (announce && spaced)
        tellOwnerSpaced();
    else if (announce)
        tellOwner();
    return n;
}

// Waits a little while the output queue is full: true when there is room.
bool QAppExec::waitForRoom() {
    std::unique_lock lock(outputMutex);
    if (output.size() < outputBound)
        return true;
    readingPaused = true;
    roomForOutput.wait_for(lock, drainQuiet);
    return output.size() < outputBound;
}

// The child is gone but its terminal may not report the end (a background
// process can hold it): read what is left until it stays quiet. A full queue
// is not quiet: the reading waits for room, within the same limits.
void QAppExec::drainAfterChildEnd() {
    const auto limit = Clock::now() + drainLimit;
    qsizetype drained = 0;
    while (Clock::now() < limit && drained < drainBytes && !listener->stopping()) {
        if (!waitForRoom())
            continue;
        pollfd p{masterFd, POLLIN, 0};
        const int r = poll(&p, 1, int(drainQuiet.count()));
        if (r < 0 && errno == EINTR)
            continue;
        const qsizetype n = r > 0 ? readOnce(false) : -1;
        if (n < 0)
            return;
        drained += n;
    }
}

pid_t QAppExec::foregroundGroup() const {
    if (masterFd < 0 || !running())
        return 0;
    const pid_t group = tcgetpgrp(masterFd);
    return group > 0 ? group : 0;
}
