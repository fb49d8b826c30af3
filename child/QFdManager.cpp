/*
 * Supplies defaults for the wait hooks, so a subclass must define only fdsToRead() and
 * fdIsReady().
 */
#include "child/QFdManager.h"

QFdManager::QFdManager(QObject* parent, const char* name) : QObject(parent) {
    if (name)
        setObjectName(QString::fromLatin1(name));
}

QFdManager::~QFdManager() = default;

bool QFdManager::wantsToRead(int) {
    return true;
}

qint64 QFdManager::waitLimitNs() {
    // QFdListener::run() turns a negative limit into a null ppoll() timeout.
    return -1;
}

void QFdManager::waitEnded() {}
