#include "platform/ZKbMainWidget.h"

#include "platform/PhoneKeys.h"
#include "platform/ZSoftKey.h"

#include <QApplication>
#include <QKeyEvent>

ZKbMainWidget::ZKbMainWidget(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : ZMainWidget(parent, name, flags) {
    setFocusPolicy(Qt::StrongFocus);
    // Keys go to the focus widget first; watching the application catches
    // them before any child of this window can take them.
    qApp->installEventFilter(this);
}

ZKbMainWidget::~ZKbMainWidget() = default;

namespace {

bool isModifierKey(int qtKey) {
    return qtKey == Qt::Key_Shift || qtKey == Qt::Key_Control || qtKey == Qt::Key_Alt ||
           qtKey == Qt::Key_Meta || qtKey == Qt::Key_AltGr;
}

} // namespace

bool ZKbMainWidget::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (widget->window() != this) { // menus and dialogs are windows of their own
        if (keepHeldKey(key))
            return true;
        if (!keyedDialog || widget->window() != keyedDialog || softKeyOf(*key) >= 0 ||
            key->key() == Qt::Key_Escape || !takesDialogKey(PhoneKeys::phoneKeyCode(key->key()))) {
            // A key let go over a menu or a dialog is no longer held here: its
            // next press in this window is a press, not a repeat.
            if (key->type() == QEvent::KeyRelease && !key->isAutoRepeat())
                heldKeys.track(*key);
            return false;
        }
    }
    const std::unique_ptr<QKeyEvent> meant = heldKeys.track(*key);
    dispatchKey(meant ? meant.get() : key);
    if (meant)
        event->setAccepted(meant->isAccepted());
    return true;
}

void ZKbMainWidget::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        heldKeys.forgetRepeats();
    ZMainWidget::changeEvent(event);
}

// A key pressed here stays this window's while it is held, also when its
// binding opens a dialog that takes the keyboard: its repeats do not type
// into the dialog, and its release comes here, after the press's handler.
bool ZKbMainWidget::keepHeldKey(QKeyEvent* event) {
    const bool sameKey =
        heldScanCode != 0 ? event->nativeScanCode() == heldScanCode : event->key() == heldKey;
    if (heldKey == 0 || !sameKey)
        return false;
    event->accept();
    if (event->type() != QEvent::KeyRelease || event->isAutoRepeat())
        return true;
    heldKey = 0;
    heldScanCode = 0;
    std::unique_ptr<QKeyEvent> meant = heldKeys.track(*event);
    if (!meant)
        meant.reset(static_cast<QKeyEvent*>(event->clone()));
    // Its press's handler still runs (the dialog is its binding's): after it.
    if (pressesBeingHandled.contains(meant->key()))
        pendingRelease = std::move(meant);
    else
        dispatchKey(meant.get());
    return true;
}

int ZKbMainWidget::softKeyOf(const QKeyEvent& event) const {
    const int key = event.key();
    const Qt::KeyboardModifiers chord =
        event.modifiers() &
        (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (key == Qt::Key_Menu)
        return chord == Qt::ShiftModifier ? ZSoftKey::RIGHT : ZSoftKey::LEFT;
    if (key == Qt::Key_F10 && chord == Qt::ShiftModifier)
        return ZSoftKey::LEFT;
    if (!functionKeysOpenMenus && (key == Qt::Key_F1 || key == Qt::Key_F2))
        return -1;
    return ZSoftKey::keyIndexFor(key);
}

void ZKbMainWidget::dispatchKey(QKeyEvent* event) {
    auto* softKey = qobject_cast<ZSoftKey*>(getCSTWidget());
    const int softKeyIndex = softKeyOf(*event);
    if (softKey && softKeyIndex >= 0) {
        if (event->type() == QEvent::KeyPress && !event->isAutoRepeat())
            softKey->openMenu(ZSoftKey::KEY_IDX(softKeyIndex));
        event->accept();
        return;
    }
    // A modifier let go while the key typed with it is still down comes after
    // that key's release, as on a keypad whose keys carry their characters.
    if (event->type() == QEvent::KeyRelease && !event->isAutoRepeat() &&
        isModifierKey(event->key()) && heldKey != 0 && !isModifierKey(heldKey) &&
        event->key() != heldKey) {
        deferredModifierReleases.emplace_back(static_cast<QKeyEvent*>(event->clone()));
        event->accept();
        return;
    }
    std::unique_ptr<QKeyEvent> phone = PhoneKeys::phoneEvent(*event);
    if (!phone) {
        // A swallowed repeat counts as handled; a key without a 16-bit code is nobody's.
        event->setAccepted(event->type() == QEvent::KeyRelease && event->isAutoRepeat());
        return;
    }
    if (phone->type() == QEvent::KeyPress) {
        heldKey = event->key();
        heldScanCode = event->nativeScanCode();
        pressesBeingHandled.append(event->key());
        keyPressEvent(phone.get());
        pressesBeingHandled.removeLast();
    } else {
        if (!event->isAutoRepeat()) {
            heldKey = 0;
            heldScanCode = 0;
        }
        keyReleaseEvent(phone.get());
    }
    event->setAccepted(phone->isAccepted());
    if (pendingRelease && !pressesBeingHandled.contains(pendingRelease->key())) {
        const std::unique_ptr<QKeyEvent> release = std::move(pendingRelease);
        dispatchKey(release.get());
    }
    if (heldKey == 0 && !deferredModifierReleases.empty()) {
        std::vector<std::unique_ptr<QKeyEvent>> deferred;
        deferred.swap(deferredModifierReleases);
        for (const std::unique_ptr<QKeyEvent>& release : deferred)
            dispatchKey(release.get());
    }
}
