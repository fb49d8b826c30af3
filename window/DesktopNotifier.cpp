/*
 * Sends one notification at a time to the desktop and refuses those that follow too soon; a true
 * result means only that the message was queued.
 */
#include "window/DesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

bool DesktopNotifier::show(const QString& title, const QString& body) {
    if (lastShown.isValid() && lastShown.elapsed() < minIntervalMs)
        return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    // Started only once a bus is found, so a failed attempt does not delay the next one.
    lastShown.start();
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.Notifications",
                                                       "/org/freedesktop/Notifications",
                                                       "org.freedesktop.Notifications", "Notify");
    // The service reads the body as markup: it is given as plain text.
    QString text = body.left(maxBodyChars).toHtmlEscaped();
    // The service checks argument types, hence the explicit uint and int.
    call << QString("velmora") << uint(0) << QString("utilities-terminal")
         << (title.isEmpty() ? QString("velmora") : title.left(200)) << text << QStringList()
         << QVariantMap() << int(-1);
    return bus.send(call);
}
