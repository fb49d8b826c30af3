#include "platform/QCopChannel.h"

#include "platform/QCopFrame.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr int waitMs = 1000;
// Qt stops listening for good when accept() fails, as it does once a flood of
// connections has used up the process's descriptors: at most this many are
// kept open, the oldest going first, and one open for longer than idleMs (a
// sender takes at most a second per step) is closed.
constexpr int maxConnections = 32;
constexpr int idleMs = 5000;

// Why path is no directory that this user alone can enter; empty when it is.
QString notPrivate(const QByteArray& path) {
    struct stat status {};
    if (!path.startsWith('/'))
        return "is not an absolute path";
    if (lstat(path.constData(), &status) != 0)
        return QString("cannot be examined: ") + strerror(errno);
    if (S_ISLNK(status.st_mode))
        return "is a symbolic link";
    if (!S_ISDIR(status.st_mode))
        return "is not a directory";
    if (status.st_uid != geteuid())
        return QString("belongs to another user (uid %1)").arg(status.st_uid);
    if ((status.st_mode & 077) != 0)
        return QString("can be entered by others (mode %1)")
            .arg(status.st_mode & 07777, 4, 8, QChar('0'));
    return {};
}

// The runtime directory, or else the one the login manager makes for the
// user under /run/user: nobody else can make either. A directory in /tmp
// could be made first by another user, who would so switch the channel off
// (or, made carelessly, listen in), so there is no fallback there.
QByteArray socketDirectory(QString* why = nullptr) {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    QString runtimeWhy = runtime.isEmpty() ? QString("is not set") : notPrivate(runtime);
    if (runtimeWhy.isEmpty())
        return runtime;
    const QByteArray own = "/run/user/" + QByteArray::number(geteuid());
    const QString ownWhy = notPrivate(own);
    if (ownWhy.isEmpty())
        return own;
    if (why)
        *why = "XDG_RUNTIME_DIR " +
               (runtime.isEmpty() ? QString() : "\"" + QFile::decodeName(runtime) + "\" ") +
               runtimeWhy + ", and " + QFile::decodeName(own) + " " + ownWhy;
    return {};
}

// Whether a live server listens at path: a stale socket file refuses at once.
bool answers(const QString& path) {
    QLocalSocket probe;
    probe.connectToServer(path);
    const bool connected = probe.waitForConnected(waitMs);
    probe.abort();
    return connected;
}

// Closes a connection at once (its descriptor too) and deletes it later.
void drop(QLocalSocket* socket) {
    socket->disconnectFromServer();
    socket->deleteLater();
}

bool peerIsThisUser(qintptr descriptor) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           size == sizeof peer && peer.uid == geteuid();
}

// The registration lock beside the socket: a descriptor to close, or -1.
int lockRegistration(const QString& socketPath) {
    const QByteArray file = QFile::encodeName(socketPath + ".lock");
    int descriptor;
    do
        descriptor = open(file.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0)
        return -1;
    int result;
    do
        result = flock(descriptor, LOCK_EX);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        close(descriptor);
        return -1;
    }
    return descriptor;
}

} // namespace

QCopChannel::QCopChannel(const QByteArray& channel, QObject* parent, const char* name)
    : QObject(parent), channelName(channel) {
    if (name)
        setObjectName(QString::fromLatin1(name));
    const QString path = socketPath(channel);
    if (path.isEmpty())
        return;
    server = new QLocalServer(this);
    connect(server, &QLocalServer::newConnection, this, &QCopChannel::acceptConnections);
    if (!listen(path)) {
        delete server;
        server = nullptr;
    }
}

QCopChannel::~QCopChannel() {
    if (!registered())
        return;
    const int lock = lockRegistration(server->fullServerName());
    server->close();
    if (lock >= 0)
        close(lock);
}

bool QCopChannel::registered() const {
    return server && server->isListening();
}

bool QCopChannel::isRegistered(const QByteArray& channel) {
    const QString path = socketPath(channel);
    return !path.isEmpty() && answers(path);
}

bool QCopChannel::send(const QByteArray& channel, const QByteArray& message) {
    return send(channel, message, QByteArray());
}

bool QCopChannel::send(const QByteArray& channel, const QByteArray& message,
                       const QByteArray& data) {
    if (message.size() > QCopFrame::maxPartSize || data.size() > QCopFrame::maxPartSize)
        return false;
    const QString path = socketPath(channel);
    if (path.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(waitMs))
        return false;
    socket.write(QCopFrame::encode(message, data));
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(waitMs)) {
    }
    const bool written = socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    return written;
}

QString QCopChannel::unavailableReason() {
    QString why;
    return socketDirectory(&why).isEmpty() ? why : QString();
}

QString QCopChannel::socketPath(const QByteArray& channel) {
    const QByteArray directory = socketDirectory();
    if (directory.isEmpty() || channel.isEmpty())
        return {};
    // Percent-encoding keeps a name with "/" or ".." inside the directory.
    return QFile::decodeName(directory + "/qcop-" + channel.toPercentEncoding());
}

// Registration under the lock: a live owner keeps its name, a stale socket
// file is replaced. Listening on a name always replaces its socket, even a
// live one, so the check and the listen must not be split.
bool QCopChannel::listen(const QString& path) {
    const int lock = lockRegistration(path);
    if (lock < 0)
        return false;
    bool listening = false;
    if (!answers(path)) {
        QLocalServer::removeServer(path);
        server->setSocketOptions(QLocalServer::UserAccessOption);
        listening = server->listen(path);
    }
    close(lock);
    return listening;
}

void QCopChannel::acceptConnections() {
    while (QLocalSocket* socket = server->nextPendingConnection()) {
        if (!peerIsThisUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connections.append(socket);
        connect(socket, &QObject::destroyed, this,
                [this, socket] { connections.removeOne(socket); });
        if (connections.size() > maxConnections)
            drop(connections.takeFirst());
        QTimer::singleShot(idleMs, socket, [this, socket] {
            connections.removeOne(socket);
            drop(socket);
        });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            takeMessages(socket);
            deliverLater();
        });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            takeMessages(socket); // what came before the end is still delivered
            socket->deleteLater();
            deliverLater();
        });
    }
}

void QCopChannel::takeMessages(QLocalSocket* socket) {
    if (!socket->isOpen())
        return; // dropped: nothing more is read from it
    for (;;) {
        const QByteArray pending = socket->peek(socket->bytesAvailable());
        qsizetype used = 0;
        QByteArray message, data;
        switch (QCopFrame::decode(pending, used, message, data)) {
        case QCopFrame::Incomplete:
            return;
        case QCopFrame::Invalid:
            socket->abort();
            socket->deleteLater();
            return;
        case QCopFrame::Complete:
            socket->skip(used);
            inbox.enqueue({message, data});
            break;
        }
    }
}

// Delivery runs from the event loop, not inside a socket's signal: a socket
// that is closed and deleted during a receiver's nested event loop must not
// be on the stack below it.
void QCopChannel::deliverLater() {
    QMetaObject::invokeMethod(
        this, [this] { deliver(); }, Qt::QueuedConnection);
}

// A receiver may run a nested event loop (a modal dialog) in which more
// messages arrive, sockets close, or this channel is deleted. Messages then
// wait in the inbox and are delivered in order after the running one.
void QCopChannel::deliver() {
    if (delivering)
        return;
    QPointer<QCopChannel> self(this);
    delivering = true;
    while (!inbox.isEmpty()) {
        const auto [message, data] = inbox.dequeue();
        emit received(message, data);
        if (!self)
            return;
    }
    delivering = false;
}
