#pragma once

#include "platform/ZMainWidget.h"

class QKeyEvent;

// A main window that takes every key typed into it, whichever of its child
// widgets has the focus, and hands it to keyPressEvent/keyReleaseEvent as the
// phone did: with 16-bit key codes, a held key as repeated presses and one
// final release. The soft keys' own keys open their menus and go no further.
class ZKbMainWidget : public ZMainWidget {
    Q_OBJECT
public:
    explicit ZKbMainWidget(QWidget* parent = nullptr, const char* name = nullptr,
                           Qt::WindowFlags flags = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void dispatchKey(QKeyEvent* event);
};
