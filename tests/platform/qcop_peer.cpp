// The other process of the local channel tests.
//   qcop_peer listen CHANNEL           registers the name and prints "registered 1" (or 0),
//                                      then "received MESSAGE DATA" for each message;
//                                      ends when its standard input closes
//   qcop_peer registered CHANNEL       exit code 0 when some process holds the name
//   qcop_peer send CHANNEL MESSAGE [DATA]
//                                      exit code 0 when the message was written
//   qcop_peer raw-send PATH MESSAGE... writes one frame per message on one connection to
//                                      the socket at PATH, ignoring the channel's rules;
//                                      exit code 0 when it could connect
#include "platform/QCopChannel.h"
#include "platform/QCopFrame.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QSocketNotifier>

#include <unistd.h>

#include <cstdio>

namespace {

int listen(const QByteArray& channel) {
    QCopChannel owner(channel);
    std::printf("registered %d\n", owner.registered() ? 1 : 0);
    std::fflush(stdout);
    QObject::connect(&owner, &QCopChannel::received,
                     [](const QByteArray& message, const QByteArray& data) {
                         std::printf("received %s %s\n", message.constData(), data.constData());
                         std::fflush(stdout);
                     });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&input] {
        char buffer[64];
        if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
        }
    });
    return QCoreApplication::exec();
}

int rawSend(const QString& path, const QStringList& messages) {
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(1000))
        return 1;
    for (const QString& message : messages)
        socket.write(QCopFrame::encode(message.toUtf8(), "raw"));
    socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString command = args.value(0);
    const QByteArray target = args.value(1).toUtf8();
    if (command == "listen" && args.size() == 2)
        return listen(target);
    if (command == "registered" && args.size() == 2)
        return QCopChannel::isRegistered(target) ? 0 : 1;
    if (command == "send" && (args.size() == 3 || args.size() == 4))
        return QCopChannel::send(target, args[2].toUtf8(), args.value(3).toUtf8()) ? 0 : 1;
    if (command == "raw-send" && args.size() >= 3)
        return rawSend(args[1], args.mid(2));
    std::fprintf(stderr, "usage: qcop_peer listen|registered|send|raw-send ...\n");
    return 2;
}
