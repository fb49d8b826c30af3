#include "window/MessageDialogs.h"

#include "platform/ZMessageDlg.h"

#include <QApplication>
#include <QThread>

namespace {

// A dialog lays its whole text out, which for a message quoting megabytes (a
// hostile configuration line or key binding) takes minutes: it shows the
// message's start, the log line all of it.
constexpr std::size_t dialogTextLimit = 2000;

void showHere(const std::string& message, const std::string& level) {
    const std::string shown =
        message.size() <= dialogTextLimit ? message : message.substr(0, dialogTextLimit) + "...";
    ZMessageDlg dialog(QString::fromLatin1(level.c_str()), QString::fromLatin1(shown.c_str()),
                       ZMessageDlg::TypeOK, 0, nullptr, nullptr, true);
    dialog.exec();
}

} // namespace

MessageDialogs::MessageDialogs() : before(setMessageReporter(&MessageDialogs::show)) {}

MessageDialogs::~MessageDialogs() {
    setMessageReporter(before);
}

void MessageDialogs::show(const std::string& message, const std::string& level) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!qobject_cast<QApplication*>(app))
        return; // no window system to show a dialog on: the log line is the report
    if (QThread::currentThread() == app->thread()) {
        showHere(message, level);
        return;
    }
    QMetaObject::invokeMethod(
        app, [message, level] { showHere(message, level); }, Qt::QueuedConnection);
}
