#include "platform/ZApplication.h"

#include "platform/QCopChannel.h"
#include "platform/QtArguments.h"
#include "platform/X11IdleScreen.h"
#include "platform/X11KeyRepeat.h"
#include "platform/ZMainWidget.h"

#include <QApplicationStateChangeEvent>
#include <QWindow>

namespace {

// The size -geometry asks for, read before Qt takes the words out of argv.
QSize& askedGeometrySize() {
    static QSize size(-1, -1);
    return size;
}

int& noteGeometry(int& argc, char** argv) {
    const char* geometry = QtArguments::value(argc, argv, "qwindowgeometry");
    if (!geometry)
        geometry = QtArguments::value(argc, argv, "geometry");
    askedGeometrySize() = QtArguments::geometrySize(geometry);
    return argc;
}

} // namespace

ZApplication::ZApplication(int& argc, char** argv, Type)
    : QApplication(noteGeometry(argc, argv), argv) {
    X11KeyRepeat::makeDetectable();
    appChannel = new QCopChannel(appChannelName(), this);
    connect(appChannel, &QCopChannel::received, this, &ZApplication::appMessage);
    idleScreen = new X11IdleScreen(
        [](void* application) {
            // Out of the native event's handling, as the window system's own raise comes.
            auto* self = static_cast<ZApplication*>(application);
            QMetaObject::invokeMethod(
                self, [self] { emit self->signalRaise(); }, Qt::QueuedConnection);
        },
        this);
    installNativeEventFilter(idleScreen);
}

ZApplication::~ZApplication() {
    removeNativeEventFilter(idleScreen);
    delete idleScreen;
}

void ZApplication::mainWindowHidden(bool hidden) {
    idleScreen->watch(hidden);
}

QByteArray ZApplication::appChannelName() {
    return "QPE/Application/" + applicationName().toUtf8();
}

bool ZApplication::windowSystemAvailable(int argc, char* const* argv) {
    if (QtArguments::value(argc, argv, "platform") || QtArguments::value(argc, argv, "display") ||
        !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return true;
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

QSize ZApplication::geometrySize() {
    return askedGeometrySize();
}

bool ZApplication::event(QEvent* event) {
    if (event->type() == QEvent::ApplicationStateChange &&
        static_cast<QApplicationStateChangeEvent*>(event)->applicationState() ==
            Qt::ApplicationActive &&
        mainWindowInBackground() && !ownWindowActive())
        emit signalRaise();
    return QApplication::event(event);
}

bool ZApplication::mainWindowInBackground() const {
    for (QWidget* widget : topLevelWidgets()) {
        auto* mainWidget = qobject_cast<ZMainWidget*>(widget);
        if (mainWidget && mainWidget->isInBackground())
            return true;
    }
    return false;
}

// One of the program's own windows taking the focus (a dialog it shows while
// the main window is hidden, a menu) makes the application active as well.
// A hidden window may stay the focus window on some platforms: it does not count.
bool ZApplication::ownWindowActive() const {
    const QWindow* focus = focusWindow();
    return (focus && focus->isVisible()) || activeModalWidget() || activePopupWidget();
}
