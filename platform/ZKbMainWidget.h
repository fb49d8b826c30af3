#pragma once

#include "platform/HeldKeys.h"
#include "platform/ZMainWidget.h"

#include <QKeyEvent>
#include <QList>
#include <QPointer>

#include <memory>
#include <vector>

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

    // Keys typed into this dialog (a line editor) reach this window's key
    // handlers as its own do, but for the soft keys and Escape, which stay
    // the dialog's, and the keys takesDialogKey refuses; null: none.
    void setKeyedDialog(QWidget* dialog) { keyedDialog = dialog; }

protected:
    // Whether a key (16-bit code) typed into the keyed dialog is this window's.
    virtual bool takesDialogKey(int) const { return true; }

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
    QPointer<QWidget> keyedDialog;
    // The keys whose press handlers run now, innermost last.
    QList<int> pressesBeingHandled;
    std::vector<std::unique_ptr<QKeyEvent>> deferredModifierReleases;
    std::unique_ptr<QKeyEvent> pendingRelease;
};
