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

bool ZKbMainWidget::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this)
        return false; // menus and dialogs are windows of their own
    dispatchKey(static_cast<QKeyEvent*>(event));
    return true;
}

void ZKbMainWidget::dispatchKey(QKeyEvent* event) {
    auto* softKey = qobject_cast<ZSoftKey*>(getCSTWidget());
    const int softKeyIndex = ZSoftKey::keyIndexFor(event->key());
    if (softKey && softKeyIndex >= 0) {
        if (event->type() == QEvent::KeyPress && !event->isAutoRepeat())
            softKey->openMenu(ZSoftKey::KEY_IDX(softKeyIndex));
        event->accept();
        return;
    }
    std::unique_ptr<QKeyEvent> phone = PhoneKeys::phoneEvent(*event);
    if (!phone) {
        // A swallowed repeat counts as handled; a key without a 16-bit code is nobody's.
        event->setAccepted(event->type() == QEvent::KeyRelease && event->isAutoRepeat());
        return;
    }
    if (phone->type() == QEvent::KeyPress)
        keyPressEvent(phone.get());
    else
        keyReleaseEvent(phone.get());
    event->setAccepted(phone->isAccepted());
}
