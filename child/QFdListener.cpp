#include "child/QFdListener.h"

#include "app/diagnostics/utils.h"
#include "child/QFdManager.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <vector>

QFdListener::QFdListener(QFdManager* manager)
    : manager(manager), wakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    runtimeCheck(wakeFd >= 0, "eventfd fail");
}

QFdListener::~QFdListener() {
    stop();
    waitForEnd();
    close(wakeFd);
}

void QFdListener::run() {
    bool idle = false;
    if (!active.compare_exchange_strong(idle, true))
        return;
    const QList<int> fds = manager ? manager->fdsToRead() : QList<int>();
    if (fds.isEmpty()) {
        active = false;
        return;
    }

    // ppoll() rather than select(): no limit on descriptor numbers.
    std::vector<pollfd> watched;
    for (int fd : fds)
        watched.push_back({fd, POLLIN, 0});
    watched.push_back({wakeFd, POLLIN, 0});
    const size_t managed = watched.size() - 1;

    while (!stopRequested) {
        for (size_t i = 0; i < managed; ++i) {
            // A negative descriptor is left out of the wait, hang-ups included.
            watched[i].fd = manager->wantsToRead(fds[i]) ? fds[i] : -1;
        }
        for (pollfd& p : watched)
            p.revents = 0;
        const qint64 limit = manager->waitLimitNs();
        const timespec limitSpec{time_t(limit / 1000000000), long(limit % 1000000000)};
        const int r =
            ppoll(watched.data(), watched.size(), limit < 0 ? nullptr : &limitSpec, nullptr);
        manager->waitEnded();
        // An interruption by a signal dispatches nothing; the loop goes on.
        if (r < 0)
            continue;
        if (watched[managed].revents)
            drainWake();
        for (size_t i = 0; i < managed; ++i) {
            if (watched[i].revents)
                manager->fdIsReady(watched[i].fd);
        }
    }

    drainWake();
    stopRequested = false;
    active = false;
}

void QFdListener::stop() {
    stopRequested = true;
    wake();
}

void QFdListener::waitForEnd() {
    wait();
    // wait() orders through a futex that ThreadSanitizer cannot see; the flag
    // that run() wrote last carries the same order where it can.
    [[maybe_unused]] const bool stillActive = active.load();
}

void QFdListener::wake() {
    const std::uint64_t one = 1;
    // Fails only when the counter is already high: the wake is pending anyway.
    [[maybe_unused]] ssize_t n = write(wakeFd, &one, sizeof one);
}

void QFdListener::drainWake() {
    std::uint64_t count = 0;
    [[maybe_unused]] ssize_t n = read(wakeFd, &count, sizeof count);
}
