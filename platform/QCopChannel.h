#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QQueue>
#include <QString>

#include <utility>

class QLocalServer;
class QLocalSocket;

// A named local channel between the processes of one user. An object holds
// its name for as long as it lives and emits received() for every message
// sent to the name. Only one process holds a name at a time: a second object
// for a held name does not take it over (registered() is then false).
//
// The sockets live in $XDG_RUNTIME_DIR when that is a directory only this
// user can enter, otherwise in /run/user/<uid> when that is one; without
// either there is no channel. Connections from other users are dropped unread.
class QCopChannel : public QObject {
    Q_OBJECT
public:
    explicit QCopChannel(const QByteArray& channel, QObject* parent = nullptr,
                         const char* name = nullptr);
    // Gives the name up; the socket goes under the registration lock, so a
    // process registering at that moment never loses its new socket.
    ~QCopChannel() override;

    QByteArray channel() const { return channelName; }
    bool registered() const;

    // Whether some process holds the name now.
    static bool isRegistered(const QByteArray& channel);

    // Delivers one message to the holder of the name; false when no process
    // holds it or it could not be written within a second.
    static bool send(const QByteArray& channel, const QByteArray& message);
    static bool send(const QByteArray& channel, const QByteArray& message, const QByteArray& data);

    // The socket's path for a name; empty when there is no usable directory.
    static QString socketPath(const QByteArray& channel);
    // Why there is no usable directory, for the diagnostic log; empty when there is one.
    static QString unavailableReason();

signals:
    void received(const QByteArray& message, const QByteArray& data);

private:
    bool listen(const QString& path);
    void acceptConnections();
    void takeMessages(QLocalSocket* socket);
    void deliverLater();
    void deliver();

    QByteArray channelName;
    QLocalServer* server = nullptr;
    QList<QLocalSocket*> connections; // open ones, the oldest first
    QQueue<std::pair<QByteArray, QByteArray>> inbox;
    bool delivering = false;
};
