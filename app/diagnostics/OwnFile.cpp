/*
 * The file is opened first and judged afterwards: fstat describes the descriptor already held, and
 * refusal() decides from that, so a name replaced in the directory meanwhile changes nothing. An
 * accepted file is emptied if asked, then handed to the QFile, which closes it from then on. Each
 * failure after the open closes the descriptor here.
 */
#include "app/diagnostics/OwnFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Why a file that was opened may not be written; empty when it may.
std::string refusal(int fd, const struct stat& info) {
    // Comes before the owner check, which root's /dev/null would fail for an ordinary user.
    if (S_ISCHR(info.st_mode))
        return {};
    if (!S_ISREG(info.st_mode) && !S_ISFIFO(info.st_mode))
        return "it is neither a file nor a device";
    if (info.st_uid != geteuid())
        return "it belongs to another user (uid " + std::to_string(info.st_uid) + ")";
    // A FIFO of the user's own is accepted here, its mode left alone.
    if (!S_ISREG(info.st_mode))
        return {};
    if (info.st_nlink > 1)
        return "it has " + std::to_string(info.st_nlink) + " hard links";
    // An existing 0644 file is changed through its descriptor; one already at 0600 needs no call.
    if ((info.st_mode & 07777) != 0600 && fchmod(fd, 0600) != 0)
        return std::string("its mode cannot be made 0600: ") + std::strerror(errno);
    return {};
}

} // namespace

bool OwnFile::open(QFile& file, const QString& path, Mode mode, std::string& why) {
    const QByteArray name = QFile::encodeName(path);
    // Not blocking: a FIFO without a reader must not hold the program up.
    int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    if (mode == Mode::Append)
        flags |= O_APPEND;
    const int fd = ::open(name.constData(), flags, 0600);
    if (fd < 0) {
        why = errno == ELOOP ? "it is a symbolic link" : std::strerror(errno);
        return false;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        why = std::strerror(errno);
        ::close(fd);
        return false;
    }
    why = refusal(fd, info);
    // Truncated only once it is known to be ours.
    if (why.empty() && mode == Mode::Truncate && S_ISREG(info.st_mode) && ftruncate(fd, 0) != 0)
        why = std::strerror(errno);
    if (!why.empty()) {
        ::close(fd);
        return false;
    }
    // Later writes to a full pipe then wait instead of failing with EAGAIN.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const QIODevice::OpenMode openMode =
        mode == Mode::Append ? QIODevice::WriteOnly | QIODevice::Append : QIODevice::WriteOnly;
    if (!file.open(fd, openMode, QFileDevice::AutoCloseHandle)) {
        why = file.errorString().toStdString();
        ::close(fd);
        return false;
    }
    return true;
}
