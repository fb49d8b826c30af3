#pragma once

#include <QList>
#include <QObject>

// Owns some descriptors and is told, on a QFdListener's thread, when one of
// them is readable. The manager decides what is safe to do on that thread.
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
};
