#include "window/MainWindow.h"

#include "options/Options.h"

#include <QKeyEvent>

int MainWindow::longKeyMs() const {
    return opts::getVarAs<int>("long-key-ms");
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    if (isHidden())
        return;
    const int key = event->key();
    // Code 0 is a key the platform could not name; it would pass for "no key held".
    if (key == 0) {
        event->accept();
        return;
    }
    if (key != lastKey) {
        longKeyFired = false;
        lastKey = key;
        keyTime.start();
    } else if (!longKeyFired && keyTime.isValid() && keyTime.elapsed() >= longKeyMs()) {
        fireKey(key, true);
        longKeyFired = true;
    }
    event->accept();
}

void MainWindow::keyReleaseEvent(QKeyEvent* event) {
    if (isHidden())
        return;
    const int key = event->key();
    if (key != 0 && key == lastKey && !longKeyFired)
        fireKey(key, keyTime.isValid() && keyTime.elapsed() >= longKeyMs());
    lastKey = 0;
    event->accept();
}

void MainWindow::fireKey(int keyCode, bool isLong) {
    std::string keyName = "keycode-0x" + QString::number(keyCode, 16).toStdString();
    if (isLong)
        keyName = "long_" + keyName;
    QString prefix;
    for (auto mode = kbdModes.cbegin(); mode != kbdModes.cend(); ++mode)
        if (mode.value())
            prefix += "mode-" + mode.key() + "_";
    const std::string qualified = prefix.toLatin1().toStdString() + keyName;
    const std::string& name = opts::haveKeyAction(qualified) ? qualified : keyName;
    if (opts::haveKeyAction(name))
        runBinding(name);
}

void MainWindow::toggleKbdMode(const QString& mode) {
    auto entry = kbdModes.find(mode);
    if (entry == kbdModes.end())
        kbdModes.insert(mode, true);
    else
        entry.value() = !entry.value();
}
