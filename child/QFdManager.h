#pragma once

#include <QList>
#include <QObject>

// Owns some descriptors and is told, on a QFdListener's thread, when one of
// them is readable. The manager decides what is safe to do on that thread.
// It may leave a descriptor unwatched for a while (it has no room for what it
// would read); it then wakes the listener when it wants that descriptor again.
class QFdManager : public QObject {
    Q_OBJECT
public:
    QFdManager(QObject* parent, const char* name);
    ~QFdManager() override;

    // The descriptors to watch. The listener reads the list once per run, so
    // it must not change while a listener runs.
    virtual const QList<int>& fdsToRead() = 0;

    // Called on the listener thread when fd is readable (or reports an error
    // or a hang-up, which a read then shows).
    virtual void fdIsReady(int fd) = 0;

    // Asked on the listener thread before every wait: whether fd is watched
    // in it. By default every descriptor always is.
    virtual bool wantsToRead(int fd);

    // Asked on the listener thread before every wait: how long it may last at
    // most, in nanoseconds; negative for no limit (the default).
    virtual qint64 waitLimitNs();
    // Called on the listener thread after every wait, before the readable
    // descriptors are handled, also when the wait ended at its limit.
    virtual void waitEnded();
};
