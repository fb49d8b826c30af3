/*
 * Watches the X11 root window for the select key and reports it through a callback. watch() adds
 * key presses to the events this connection receives from the root window; nativeEventFilter()
 * then picks those presses out of the application's event stream and asks isSelectKey() whether to
 * call raise. The filter has to be installed on the application for any of this to take effect.
 */
#include "platform/X11IdleScreen.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

constexpr uint32_t keysymReturn = 0xff0d, keysymKeypadEnter = 0xff8d;

xcb_connection_t* connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace

X11IdleScreen::X11IdleScreen(void (*raise)(void*), void* context)
    : raise(raise), context(context) {}

X11IdleScreen::~X11IdleScreen() {
    watch(false);
}

bool X11IdleScreen::watch(bool on) {
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    // Asking for the present state again succeeds without a round trip to the server.
    if (on == watching)
        return true;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen)
        return false;
    rootWindow = screen->root;
    // Qt selects events of its own on the root window: add to them, take back only ours.
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, rootWindow), nullptr);
    if (!attributes)
        return false;
    // The server replaces a client's event mask as a whole, so the new one starts from the mask
    // this connection already has.
    uint32_t mask = attributes->your_event_mask;
    std::free(attributes);
    mask = on ? mask | XCB_EVENT_MASK_KEY_PRESS : mask & ~uint32_t(XCB_EVENT_MASK_KEY_PRESS);
    xcb_change_window_attributes(c, rootWindow, XCB_CW_EVENT_MASK, &mask);
    // Requests are buffered; without the flush the change could wait there.
    xcb_flush(c);
    watching = on;
    return true;
}

bool X11IdleScreen::isSelectKey(unsigned keycode) {
    xcb_connection_t* c = connection();
    xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, xcb_keycode_t(keycode), 1), nullptr);
    if (!mapping)
        return false;
    const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping);
    bool select = false;
    // A keycode carries one symbol per shift level and group, so a match at any of them counts.
    for (int i = 0; i < mapping->keysyms_per_keycode; ++i)
        select = select || symbols[i] == keysymReturn || symbols[i] == keysymKeypadEnter;
    std::free(mapping);
    return select;
}

bool X11IdleScreen::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (!watching || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit of the type marks events sent by another client; it is masked off before
    // comparing.
    if ((event->response_type & 0x7f) != XCB_KEY_PRESS)
        return false;
    const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
    if (key->event != rootWindow)
        return false;
    if (isSelectKey(key->detail))
        raise(context);
    // Other keys on the root window are consumed too, without calling raise.
    return true;
}
