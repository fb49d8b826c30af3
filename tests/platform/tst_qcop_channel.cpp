/*
 * Tests named message channels between processes of one user, from the bytes of a frame up to an
 * application hearing its own channel. Most cases pair a QCopChannel in this process with a helper
 * process run through Peer, whose exit code and printed lines tell what the other side saw.
 * Sockets live in the directory named by XDG_RUNTIME_DIR, which main points at a scratch directory
 * before anything else starts; helpers inherit it and so find the same names. Incoming messages
 * are gathered by signal spies while the test runs the event loop. The last cases cover
 * ZApplication's channel, its raise signal and its exit code.
 */
#include "platform/QCopChannel.h"
#include "platform/QCopFrame.h"
#include "platform/ZApplication.h"
#include "platform/ZMainWidget.h"

#include <QApplicationStateChangeEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace {

using Messages = QList<std::pair<QByteArray, QByteArray>>;

// Takes the first two arguments of each recorded signal, so the spy must watch a signal that
// carries a message and its data, in that order.
Messages messagesOf(const QSignalSpy& spy) {
    Messages messages;
    for (const QList<QVariant>& call : spy)
        messages << std::pair{call[0].toByteArray(), call[1].toByteArray()};
    return messages;
}

// Another process of this user (or of "nobody") using the channel.
class Peer {
public:
    // With asNobody the helper is started through setpriv, which needs root to change user; tests
    // that use it check for that first.
    explicit Peer(const QStringList& args, bool asNobody = false) {
        const QString helper = QCoreApplication::applicationDirPath() + "/qcop_peer";
        if (asNobody)
            process.start(
                "setpriv",
                QStringList{"--reuid=nobody", "--regid=nogroup", "--clear-groups", helper} + args);
        else
            process.start(helper, args);
    }
    // A check that fails leaves the test function early, so a helper may still be listening here.
    // It is killed and waited for, and its name is not held into the next test.
    ~Peer() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    // The exit code once the peer has ended by itself.
    int result() {
        // The wait must be the first to notice the end: waitForFinished also gives false for a
        // process already known to have finished. A helper that fails to start, hangs for ten
        // seconds or crashes gives -1, which no test expects as an exit code.
        if (!process.waitForFinished(10000))
            return -1;
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    QByteArray nextLine() {
        // Waits up to ten seconds for each new piece of output. The text returned on failure
        // equals no line a test expects, so a silent helper shows up as a failed comparison and
        // not as a hang.
        while (!process.canReadLine())
            if (!process.waitForReadyRead(10000))
                return "(nothing)";
        return process.readLine().trimmed();
    }
    // Ends a listening peer the ordinary way and returns what it printed since.
    QByteArray finish() {
        // The end of its input is what tells a listening helper to stop. Lines already taken by
        // nextLine are not returned again, so an empty result means that nothing further was
        // heard.
        process.closeWriteChannel();
        process.waitForFinished(10000);
        return process.readAllStandardOutput().trimmed();
    }
    // SIGKILL leaves the helper no chance to clean up, so its socket file stays behind.
    void killHard() {
        ::kill(pid_t(process.processId()), SIGKILL);
        process.waitForFinished(10000);
    }

private:
    QProcess process;
};

// The temporary Peer lives until result() has returned. The wait does not run this process's event
// loop, so messages to a channel here are usually seen only at the next QTRY_COMPARE.
int runPeer(const QStringList& args, bool asNobody = false) {
    return Peer(args, asNobody).result();
}

} // namespace

class QCopChannelTest : public QObject {
    Q_OBJECT

    QByteArray uniqueName(const char* what) {
        // The counter gives every call a new name, also across the rows of one test, so a socket
        // left by one case cannot disturb another. The first call with "ends" would give
        // "velmora.test.ends.1".
        return QByteArray("velmora.test.") + what + "." + QByteArray::number(++serial);
    }
    int serial = 0;

private slots:
    void framesDecode_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("used");
        // Each part follows its own four-byte length, so this frame is 4 + 6 + 4 + 2 = 16 bytes
        // long.
        const QByteArray frame = QCopFrame::encode("show()", "xy");
        QTest::newRow("whole frame") << frame << int(QCopFrame::Complete) << QByteArray("show()")
                                     << QByteArray("xy") << int(frame.size());
        // With a second frame behind it, the used count must still be that of the first alone,
        // since the reader cuts off that many bytes to get at the next one.
        QTest::newRow("two frames: the first")
            << frame + QCopFrame::encode("b", "") << int(QCopFrame::Complete)
            << QByteArray("show()") << QByteArray("xy") << int(frame.size());
        // Two zero lengths and nothing else: the smallest complete frame has 8 bytes.
        QTest::newRow("empty parts") << QCopFrame::encode("", "") << int(QCopFrame::Complete)
                                     << QByteArray() << QByteArray() << 8;
        QTest::newRow("nothing") << QByteArray() << int(QCopFrame::Incomplete) << QByteArray()
                                 << QByteArray() << 0;
        QTest::newRow("cut in the first length")
            << frame.left(3) << int(QCopFrame::Incomplete) << QByteArray() << QByteArray() << 0;
        // Seven bytes hold the full length and three of the six bytes of "show()".
        QTest::newRow("cut in the message")
            << frame.left(7) << int(QCopFrame::Incomplete) << QByteArray() << QByteArray() << 0;
        QTest::newRow("cut in the data")
            << frame.chopped(1) << int(QCopFrame::Incomplete) << QByteArray() << QByteArray() << 0;
        // Lengths are big-endian, so these bytes announce 65537. The size is passed explicitly
        // because the constructor would otherwise stop at the first zero byte. The length alone
        // condemns the frame, before any of the message has come.
        QTest::newRow("oversized message")
            << QByteArray("\x00\x01\x00\x01", 4) << int(QCopFrame::Invalid) << QByteArray()
            << QByteArray() << 0;
        // A good one-byte message "x" comes first, followed by a data length of 0xffffffff. The
        // message must not be handed out when the data is refused.
        QTest::newRow("oversized data")
            << QByteArray("\x00\x00\x00\x01x\xff\xff\xff\xff", 9) << int(QCopFrame::Invalid)
            << QByteArray() << QByteArray() << 0;
    }
    void framesDecode() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, status);
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, data);
        QFETCH(int, used);
        // Frames that are incomplete or invalid must leave the count at 0 and both parts empty, so
        // that a caller can keep its buffer and try again when more bytes come.
        qsizetype taken = 0;
        QByteArray gotMessage, gotData;
        QCOMPARE(int(QCopFrame::decode(bytes, taken, gotMessage, gotData)), status);
        QCOMPARE(gotMessage, message);
        QCOMPARE(gotData, data);
        QCOMPARE(int(taken), used);
    }

    // Names with "/" or ".." stay inside the socket directory.
    void socketPathsStayInTheDirectory() {
        const QString dir = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
        for (const QByteArray& name : {QByteArray("nimbrel"), QByteArray("QPE/Application/x"),
                                       QByteArray(".."), QByteArray("../../etc/passwd")}) {
            const QString path = QCopChannel::socketPath(name);
            // A slash kept from the name would add a level, and the parent would no longer be the
            // socket directory itself.
            QCOMPARE(QFileInfo(path).absolutePath(), dir);
            QVERIFY(QFileInfo(path).fileName().startsWith("qcop-"));
        }
        // An empty name has no socket, and the empty path says so.
        QVERIFY(QCopChannel::socketPath("").isEmpty());
    }

    // Only a directory that nobody else can make or enter holds the sockets;
    // without one there is no channel, and the reason can be told. A
    // directory in /tmp named after the user, made first by someone else,
    // plays no part. The runtime directory here is a scratch one, "DIR".
    void socketDirectoryNobodyElseCanMake_data() {
        QTest::addColumn<QString>("runtime"); // XDG_RUNTIME_DIR, "unset", or what to plant
        QTest::addColumn<QString>("why");     // of the runtime directory; empty: used
        QTest::newRow("private") << "DIR"
                                 << "";
        QTest::newRow("unset") << "unset"
                               << "XDG_RUNTIME_DIR is not set";
        QTest::newRow("relative") << "relative"
                                  << "is not an absolute path";
        QTest::newRow("open to others") << "0755"
                                        << "can be entered by others (mode 0755)";
        QTest::newRow("a symbolic link to a private one") << "link"
                                                          << "is a symbolic link";
        QTest::newRow("another user's") << "other user"
                                        << "belongs to another user";
    }
    void socketDirectoryNobodyElseCanMake() {
        QFETCH(QString, runtime);
        QFETCH(QString, why);
        const passwd* nobody = getpwnam("nobody");
        // Giving a directory away with chown takes root, so this row is skipped for ordinary
        // users.
        if (runtime == "other user" && (geteuid() != 0 || !nobody))
            QSKIP("a directory of another user needs root and the user nobody");
        QTemporaryDir scratch;
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        QByteArray dir = QFile::encodeName(scratch.filePath("run"));
        QCOMPARE(mkdir(dir.constData(), 0700), 0);
        if (runtime == "0755")
            QCOMPARE(chmod(dir.constData(), 0755), 0);
        if (runtime == "other user")
            QCOMPARE(chown(dir.constData(), nobody->pw_uid, nobody->pw_gid), 0);
        if (runtime == "link") {
            // The link points at a directory that would be accepted under its own name, so the
            // link itself is the only reason left to refuse it.
            const QByteArray link = dir + "-link";
            QCOMPARE(symlink(dir.constData(), link.constData()), 0);
            dir = link;
        }
        if (runtime == "relative")
            dir = "run";
        // Someone else's /tmp/velmora-<uid> is what the old fallback was taken by.
        const QString taken = "/tmp/velmora-" + QString::number(geteuid());
        if (runtime == "unset")
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", dir);
        const QString path = QCopChannel::socketPath("nimbrel");
        const QString reason = QCopChannel::unavailableReason();
        // Restored before the first check on the results, because a failing check returns at once
        // and later tests would then look for their sockets in the wrong place.
        qputenv("XDG_RUNTIME_DIR", saved);

        const QString ownRun = "/run/user/" + QString::number(geteuid());
        // The user's own directory under /run/user, such as /run/user/1000, is the second choice,
        // and whether the machine has a usable one decides what to expect below. Qt keeps one hex
        // digit for each class of user, so 0x0077 picks out group and others: mode 0755 reads as
        // 0x7755 and leaves 0x55, which is not private.
        const bool ownRunIsPrivate = QFileInfo(ownRun).isDir() && !QFileInfo(ownRun).isSymLink() &&
                                     (QFile::permissions(ownRun) & 0x0077) == 0 &&
                                     QFileInfo(ownRun).ownerId() == geteuid();
        QVERIFY(!path.startsWith(taken));
        if (why.isEmpty()) {
            QCOMPARE(path, QFile::decodeName(dir) + "/qcop-nimbrel");
            QCOMPARE(reason, QString());
        } else if (ownRunIsPrivate) {
            // A refused runtime directory is no failure when the second choice will do.
            QCOMPARE(path, ownRun + "/qcop-nimbrel");
        } else {
            QCOMPARE(path, QString());
            // With both places refused, the reason has to name the fault of the first as well as
            // that of the second.
            QVERIFY2(reason.contains(why), qPrintable(reason));
            QVERIFY2(reason.endsWith(ownRun + " cannot be examined: No such file or directory") ||
                         reason.contains(ownRun + " "),
                     qPrintable(reason));
        }
    }

    void messageBetweenProcessesArrivesOnce() {
        const QByteArray name = uniqueName("peer-owns");
        QVERIFY(!QCopChannel::isRegistered(name));
        Peer owner({"listen", name});
        QCOMPARE(owner.nextLine(), QByteArray("registered 1"));
        QVERIFY(QCopChannel::isRegistered(name));
        QVERIFY(QCopChannel::send(name, "hello", "data"));
        QVERIFY(QCopChannel::send(name, "show()"));
        QCOMPARE(owner.nextLine(), QByteArray("received hello data"));
        QCOMPARE(owner.nextLine(), QByteArray("received show()"));
        QCOMPARE(owner.finish(), QByteArray());

        const QByteArray mine = uniqueName("test-owns");
        QCopChannel channel(mine);
        QVERIFY(channel.registered());
        QSignalSpy received(&channel, &QCopChannel::received);
        QCOMPARE(runPeer({"registered", mine}), 0);
        QCOMPARE(runPeer({"send", mine, "raise()"}), 0);
        QTRY_COMPARE(messagesOf(received), (Messages{{"raise()", ""}}));
        // The marker comes after "raise()", so a second copy of "raise()" would arrive before it
        // and take its place in the count of two.
        QVERIFY(QCopChannel::send(mine, "marker"));
        QTRY_COMPARE(received.size(), 2);
        QCOMPARE(received.last().first().toByteArray(), QByteArray("marker"));
    }

    void nameIsFreeAfterTheOwnerEnds_data() {
        QTest::addColumn<bool>("killed");
        QTest::newRow("owner exits") << false;
        QTest::newRow("owner killed, stale socket left") << true;
    }
    void nameIsFreeAfterTheOwnerEnds() {
        QFETCH(bool, killed);
        const QByteArray name = uniqueName("ends");
        const QString path = QCopChannel::socketPath(name);
        {
            Peer owner({"listen", name});
            QCOMPARE(owner.nextLine(), QByteArray("registered 1"));
            QVERIFY(QCopChannel::isRegistered(name));
            if (killed)
                owner.killHard();
            else
                owner.finish();
        }
        // An ordinary exit removes the socket file and a kill leaves it, which proves that the
        // second row really starts from a stale socket.
        QCOMPARE(QFile::exists(path), killed);
        // The file alone must not count as an owner: asked from here or from another process, the
        // name is free, and sending to it reports failure.
        QVERIFY(!QCopChannel::isRegistered(name));
        QCOMPARE(runPeer({"registered", name}), 1);
        QVERIFY(!QCopChannel::send(name, "lost"));

        // Taking over has to work with the stale file still in the way, and the new owner must
        // really receive.
        QCopChannel successor(name);
        QVERIFY(successor.registered());
        QSignalSpy received(&successor, &QCopChannel::received);
        QCOMPARE(runPeer({"send", name, "show()"}), 0);
        QTRY_COMPARE(messagesOf(received), (Messages{{"show()", ""}}));
    }

    void liveOwnerKeepsItsName() {
        const QByteArray name = uniqueName("kept");
        QCopChannel owner(name);
        QVERIFY(owner.registered());
        QSignalSpy received(&owner, &QCopChannel::received);

        Peer rival({"listen", name});
        QCOMPARE(rival.nextLine(), QByteArray("registered 0"));
        // A rival in the same process is refused as well, and it stays alive while the message
        // below is sent.
        QCopChannel sameProcessRival(name);
        QVERIFY(!sameProcessRival.registered());

        QCOMPARE(runPeer({"send", name, "show()"}), 0);
        QTRY_COMPARE(messagesOf(received), (Messages{{"show()", ""}}));
        QCOMPARE(rival.finish(), QByteArray()); // the rival heard nothing
        // The rival process has ended by now, and its going must not take the owner's socket
        // along.
        QVERIFY(QCopChannel::isRegistered(name));
    }

    // A receiver that runs a modal loop (as a message dialog does) while more
    // messages come and their connection closes: each arrives once, in order.
    void receiverWithNestedLoopGetsEveryMessage() {
        const QByteArray name = uniqueName("nested");
        QCopChannel channel(name);
        QList<QByteArray> order;
        connect(&channel, &QCopChannel::received, this, [&order](const QByteArray& message) {
            order << "begin " + message;
            if (message == "a") {
                // The loop runs for 300 ms inside the handler of "a", long enough for "b" to be
                // read meanwhile. Were it delivered from within, "begin b" would come before "end
                // a".
                QEventLoop loop;
                QTimer::singleShot(300, &loop, &QEventLoop::quit);
                loop.exec();
            }
            order << "end " + message;
        });
        Peer sender({"raw-send", QCopChannel::socketPath(name), "a", "b"});
        QCOMPARE(sender.result(), 0);
        QVERIFY(QCopChannel::send(name, "c"));
        // Three messages with a begin and an end each make six entries.
        QTRY_COMPARE(order.size(), 6);
        QCOMPARE(order,
                 (QList<QByteArray>{"begin a", "end a", "begin b", "end b", "begin c", "end c"}));
    }

    void malformedFrameIsDropped() {
        const QByteArray name = uniqueName("malformed");
        QCopChannel channel(name);
        QSignalSpy received(&channel, &QCopChannel::received);
        {
            QLocalSocket socket;
            socket.connectToServer(QCopChannel::socketPath(name));
            QVERIFY(socket.waitForConnected(1000));
            // Once a length is nonsense there is no telling where the next frame starts, so the
            // well-formed "hidden" behind it has to go as well.
            socket.write(QByteArray("\xff\xff\xff\xff", 4) + QCopFrame::encode("hidden", ""));
            socket.waitForBytesWritten(1000);
        }
        QVERIFY(QCopChannel::send(name, "after"));
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.first().first().toByteArray(), QByteArray("after"));
    }

    // The owner goes away while a peer is connected halfway through a message.
    void ownerEndsDuringAConnection() {
        const QByteArray name = uniqueName("owner-ends");
        auto channel = std::make_unique<QCopChannel>(name);
        QSignalSpy received(channel.get(), &QCopChannel::received);
        QLocalSocket socket;
        socket.connectToServer(QCopChannel::socketPath(name));
        QVERIFY(socket.waitForConnected(1000));
        // The frame has 14 bytes and 13 are sent, so the last byte of the data length is missing
        // and the message can never become complete.
        socket.write(QCopFrame::encode("show()", "").chopped(1));
        QVERIFY(socket.waitForBytesWritten(1000));
        QTest::qWait(50); // accepted and read as far as it goes
        // Destroying the channel must also close connections it has accepted, and must not deliver
        // the half message on the way out.
        channel.reset();
        QVERIFY(socket.waitForDisconnected(1000));
        QCOMPARE(received.size(), 0);
        QVERIFY(!QCopChannel::isRegistered(name));
    }

    // Another user reaches neither the name nor, when the directory is
    // opened up by mistake, the receiver: its connection is dropped unread.
    void otherUserIsNotDelivered() {
        if (geteuid() != 0 || !getpwnam("nobody") ||
            QStandardPaths::findExecutable("setpriv").isEmpty())
            QSKIP("needs root, a nobody user and setpriv");
        if (runPeer({}, true) != 2) // the usage message: nobody can run the helper
            QSKIP("nobody cannot run the helper where it was built");
        const QByteArray name = uniqueName("other-user");
        QCopChannel channel(name);
        QVERIFY(channel.registered());
        QSignalSpy received(&channel, &QCopChannel::received);
        const QString path = QCopChannel::socketPath(name);

        // The directory is 0700: nothing in it is reachable.
        QCOMPARE(runPeer({"registered", name}, true), 1);
        QCOMPARE(runPeer({"send", name, "show()"}, true), 1);
        // Knowing the exact path does not help either, as the directory cannot be passed through.
        QCOMPARE(runPeer({"raw-send", path, "show()"}, true), 1);

        // Opened up: the connection succeeds, the peer check drops it.
        const QByteArray dir = qgetenv("XDG_RUNTIME_DIR");
        // Mode 0711 lets others pass through to a path they know, and connecting to the socket
        // also takes write permission on the socket file.
        QCOMPARE(chmod(dir.constData(), 0711), 0);
        QCOMPARE(chmod(QFile::encodeName(path).constData(), 0777), 0);
        const int rawResult = runPeer({"raw-send", path, "show()"}, true);
        // The directory is closed again before the result is checked, since a failing check would
        // return and leave it open for the tests that follow.
        QCOMPARE(chmod(dir.constData(), 0700), 0);
        QCOMPARE(rawResult, 0);

        QVERIFY(QCopChannel::send(name, "marker"));
        QTRY_COMPARE(received.size(), 1);
        // Allows a message from the other user that is merely late to turn up before the list is
        // compared.
        QTest::qWait(100);
        QCOMPARE(messagesOf(received), (Messages{{"marker", ""}}));
    }

    void applicationHearsItsOwnChannel() {
        QCOMPARE(ZApplication::appChannelName(), QByteArray("QPE/Application/tst_qcop_channel"));
        // The signal is looked up by its text at run time, so a changed signature shows up here as
        // a failing test and not as a compile error.
        QSignalSpy messages(qApp, SIGNAL(appMessage(QByteArray, QByteArray)));
        QCOMPARE(runPeer({"send", ZApplication::appChannelName(), "raise()", "d"}), 0);
        QTRY_COMPARE(messagesOf(messages), (Messages{{"raise()", "d"}}));
    }

    void raiseWhenActivatedInTheBackground() {
        QSignalSpy raised(qApp, SIGNAL(signalRaise()));
        // sendEvent delivers at once, so the count can be checked right after the call.
        auto activate = [] {
            QApplicationStateChangeEvent active(Qt::ApplicationActive);
            QCoreApplication::sendEvent(qApp, &active);
        };
        ZMainWidget window;
        activate(); // never shown yet: still starting, not in the background
        window.show();
        activate();
        QCOMPARE(raised.size(), 0);
        window.hide();
        QApplicationStateChangeEvent inactive(Qt::ApplicationInactive);
        QCoreApplication::sendEvent(qApp, &inactive);
        QCOMPARE(raised.size(), 0);
        // The window has been shown and is now hidden, which is what counts as being in the
        // background; becoming active in that state asks for a raise exactly once.
        activate();
        QCOMPARE(raised.size(), 1);
    }

    void execReturnsTheExitCode() {
        // The timer fires once the loop runs; an exit() called before exec() would have no effect.
        QTimer::singleShot(0, [] { QCoreApplication::exit(7); });
        QCOMPARE(ZApplication::exec(), 7);
    }
};

int main(int argc, char** argv) {
    // A private socket directory, so that the test may open it up for the
    // other-user case without touching anyone else's sockets.
    QTemporaryDir runtime(QDir::tempPath() + "/tst_qcop-XXXXXX");
    // Without the scratch directory the tests would work in the user's real one, so nothing is
    // run.
    if (!runtime.isValid())
        return 1;
    // Set before the application exists, so that its own channel lands in the scratch directory
    // too. The directory object is declared first and so goes last, after the application is done
    // with it.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    ZApplication app(argc, argv);
    QCopChannelTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_qcop_channel.moc"
