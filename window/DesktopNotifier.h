#pragma once

#include <QElapsedTimer>
#include <QString>

// Shows the child's notifications through the desktop's notification
// service (org.freedesktop.Notifications on the session bus). Nothing is
// waited for: without a bus or a service the notification is dropped. The
// child's text is bounded and a flood of notifications shows one a second.
class DesktopNotifier {
public:
    static constexpr int maxBodyChars = 1000;
    static constexpr int minIntervalMs = 1000;

    // False when the notification was dropped (too soon, no session bus).
    bool show(const QString& title, const QString& body);

private:
    QElapsedTimer lastShown;
};
