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

bool ZKbMainWidget::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (widget->window() != this) {
        // Menus and dialogs are windows of their own.
        if (keepHeldKey(key))
            return true;
        if (!keyedDialog || widget->window() != keyedDialog ||
            softKeyOf(*key) >= 0 || key->key() == Qt::Key_Escape ||
            !takesDialogKey(PhoneKeys::phoneKeyCode(key->key())))
            return false;
    }
    dispatchKey(key);
    return true;
}

namespace {

bool isModifierKey(int qtKey) {
    return qtKey == Qt::Key_Shift || qtKey == Qt::Key_Control || qtKey == Qt::Key_Alt ||
           qtKey == Qt::Key_Meta || qtKey == Qt::Key_AltGr;
}

} // namespace

bool ZKbMainWidget::isHeldKey(const QKeyEvent& event) const {
    return heldKey != 0 && (event.key() == heldKey ||
                            (heldScanCode != 0 && event.nativeScanCode() == heldScanCode &&
                             event.type() == QEvent::KeyRelease));
}

// A key pressed here stays this window's while it is held, also when its
// binding opens a dialog that takes the keyboard: its repeats do not type
// into the dialog, and its release comes here, after the press's handler.
bool ZKbMainWidget::keepHeldKey(QKeyEvent* event) {
    if (!isHeldKey(*event))
        return false;
    event->accept();
    if (event->type() != QEvent::KeyRelease || event->isAutoRepeat())
        return true;
    std::unique_ptr<QKeyEvent> release = renamedRelease(*event);
    heldKey = 0;
    // Its press's handler still runs (the dialog is its binding's): after it.
    if (pressesBeingHandled.contains(release->key()))
        pendingRelease = std::move(release);
    else
        dispatchKey(release.get());
    return true;
}

// X names a release by the modifiers held at that moment: "#" typed as
// Shift+3 and let go after Shift comes back as "3". Its key is the one pressed.
std::unique_ptr<QKeyEvent> ZKbMainWidget::renamedRelease(const QKeyEvent& event) const {
    return std::make_unique<QKeyEvent>(QEvent::KeyRelease, heldKey, event.modifiers(),
                                       event.nativeScanCode(), event.nativeVirtualKey(),
                                       event.nativeModifiers(), event.text(), event.isAutoRepeat());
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
    const bool release = event->type() == QEvent::KeyRelease && !event->isAutoRepeat();
    std::unique_ptr<QKeyEvent> renamed;
    if (release && isHeldKey(*event) && event->key() != heldKey)
        renamed = renamedRelease(*event);
    QKeyEvent* key = renamed ? renamed.get() : event;
    // A modifier let go while the key typed with it is still down comes after
    // that key's release, as on a keypad whose keys carry their characters.
    if (release && isModifierKey(key->key()) && heldKey != 0 && !isModifierKey(heldKey) &&
        key->key() != heldKey) {
        deferredModifierRelease.reset(static_cast<QKeyEvent*>(key->clone()));
        event->accept();
        return;
    }
    std::unique_ptr<QKeyEvent> phone = PhoneKeys::phoneEvent(*key);
    if (!phone) {
        // A swallowed repeat counts as handled; a key without a 16-bit code is nobody's.
        event->setAccepted(event->type() == QEvent::KeyRelease && event->isAutoRepeat());
        return;
    }
    if (phone->type() == QEvent::KeyPress) {
        if (!key->isAutoRepeat()) {
            heldKey = key->key();
            heldScanCode = key->nativeScanCode();
        }
        pressesBeingHandled.append(key->key());
        keyPressEvent(phone.get());
        pressesBeingHandled.removeLast();
    } else {
        if (release && key->key() == heldKey)
            heldKey = 0;
        keyReleaseEvent(phone.get());
    }
    event->setAccepted(phone->isAccepted());
    if (pendingRelease && !pressesBeingHandled.contains(pendingRelease->key())) {
        const std::unique_ptr<QKeyEvent> pending = std::move(pendingRelease);
        dispatchKey(pending.get());
    }
    if (heldKey == 0 && deferredModifierRelease) {
        const std::unique_ptr<QKeyEvent> deferred = std::move(deferredModifierRelease);
        dispatchKey(deferred.get());
    }
}
