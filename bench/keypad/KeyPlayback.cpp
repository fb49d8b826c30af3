#include "bench/keypad/KeyPlayback.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

#include <memory>

namespace {

// The phone's 16-bit codes back to Qt's.
int qtKey(int code) {
    return code >= 0x1000 ? 0x01000000 + (code - 0x1000) : code;
}

void sendKey(QWidget& window, QEvent::Type type, int code) {
    QWidget* target = QApplication::activeModalWidget();
    if (!target)
        target = &window;
    QKeyEvent event(type, qtKey(code), Qt::NoModifier, QString());
    QCoreApplication::sendEvent(target, &event);
}

} // namespace

void KeyPlayback::play(QWidget& window, const std::vector<KeyEffects::Press>& presses,
                       int longKeyMs) {
    QEventLoop done;
    auto next = std::make_shared<size_t>(0);
    auto step = std::make_shared<std::function<void()>>();
    QPointer<QWidget> target(&window);
    *step = [&, next, step] {
        if (*next >= presses.size() || !target) {
            // A dialog the presses left open would hold every later press.
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
            done.quit();
            return;
        }
        const KeyEffects::Press press = presses[(*next)++];
        sendKey(window, QEvent::KeyPress, press.code);
        // The release comes from the event loop, as the window system's
        // does: a dialog the press closed has returned by then. It may open
        // a dialog, which runs its own loop: the next press comes from there.
        QTimer::singleShot(press.isLong ? longKeyMs + 15 : 0, [&, press, step] {
            QTimer::singleShot(0, *step);
            sendKey(window, QEvent::KeyRelease, press.code);
        });
    };
    QTimer::singleShot(0, *step);
    done.exec();
    // The step holds itself (each press queues the next): let it go.
    *step = nullptr;
}
