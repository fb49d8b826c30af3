#include "platform/PhoneKeys.h"

int PhoneKeys::phoneKeyCode(int qtKey) {
    if (qtKey < 0)
        return -1;
    const int code = qtKey >= qtSpecialBase ? phoneSpecialBase + (qtKey - qtSpecialBase) : qtKey;
    return code <= largestCode ? code : -1;
}

std::unique_ptr<QKeyEvent> PhoneKeys::phoneEvent(const QKeyEvent& event) {
    if (event.type() == QEvent::KeyRelease && event.isAutoRepeat())
        return nullptr;
    const int code = phoneKeyCode(event.key());
    if (code < 0)
        return nullptr;
    auto phone = std::make_unique<QKeyEvent>(
        event.type(), code, event.modifiers(), event.nativeScanCode(), event.nativeVirtualKey(),
        event.nativeModifiers(), event.text(), event.isAutoRepeat(), event.count());
    phone->setAccepted(event.isAccepted());
    return phone;
}
