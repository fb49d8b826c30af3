#include "platform/ZApplication.h"

#include "platform/QCopChannel.h"
#include "platform/X11KeyRepeat.h"
#include "platform/ZMainWidget.h"

#include <QApplicationStateChangeEvent>

ZApplication::ZApplication(int& argc, char** argv, Type) : QApplication(argc, argv) {
    X11KeyRepeat::makeDetectable();
    appChannel = new QCopChannel(appChannelName(), this);
    connect(appChannel, &QCopChannel::received, this, &ZApplication::appMessage);
}

ZApplication::~ZApplication() = default;

QByteArray ZApplication::appChannelName() {
    return "QPE/Application/" + applicationName().toUtf8();
}

bool ZApplication::event(QEvent* event) {
    if (event->type() == QEvent::ApplicationStateChange &&
        static_cast<QApplicationStateChangeEvent*>(event)->applicationState() ==
            Qt::ApplicationActive &&
        mainWindowInBackground())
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
