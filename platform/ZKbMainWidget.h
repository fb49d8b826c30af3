#pragma once

#include "platform/HeldKeys.h"
#include "platform/ZMainWidget.h"

#include <QKeyEvent>

#include <memory>

// A main window that takes every key typed into it, whichever of its child
// widgets has the focus, and hands it to keyPressEvent/keyReleaseEvent as the
// phone did: with 16-bit key codes, a held key as repeated presses and one
// final release. The soft keys' own keys open their menus and go no further:
// the Menu key (with Shift the right one) and Shift+F10 always, and F1 and
// F2 unless they are set to go to the program like other keys.
// A key held down here stays this window's until it is released, even when a
// dialog opens meanwhile.
class ZKbMainWidget : public ZMainWidget {
    Q_OBJECT
public:
    explicit ZKbMainWidget(QWidget* parent = nullptr, const char* name = nullptr,
                           Qt::WindowFlags flags = {});
    ~ZKbMainWidget() override;

    // Whether F1 and F2 are the soft keys (the phone's way, the default).
    void setFunctionKeysOpenMenus(bool on) { functionKeysOpenMenus = on; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void dispatchKey(QKeyEvent* event);
    bool keepHeldKey(QKeyEvent* event);
    // The soft key a key event stands for, or -1.
    int softKeyOf(const QKeyEvent& event) const;

    bool functionKeysOpenMenus = true;
    int heldKey = 0; // the Qt code of the key pressed here and not yet released
    quint32 heldScanCode = 0;
    HeldKeys heldKeys;
    int pressesBeingHandled = 0;
    std::unique_ptr<QKeyEvent> pendingRelease;
};
