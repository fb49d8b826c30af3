#pragma once

#include <QAbstractNativeEventFilter>

// The phone's idle screen on X11: while the application's main window is in
// the background and no other window has the keyboard, the keys reach the
// root window. There the select key (Return, keypad Enter) asks for the
// application to come back, as the phone's own idle screen hands over to it.
class X11IdleScreen : public QAbstractNativeEventFilter {
public:
    // The filter calls raise() for such a key; watch() switches it on and off.
    explicit X11IdleScreen(void (*raise)(void* context), void* context);
    ~X11IdleScreen() override;

    // Listens to the root window's keys (true) or stops; false where there is
    // no X11 connection.
    bool watch(bool on);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    bool isSelectKey(unsigned keycode);

    void (*raise)(void*);
    void* context;
    bool watching = false;
    unsigned rootWindow = 0;
};
