#include "platform/PhoneKeys.h"

namespace {

// Qt's phone and device keys lie beyond 16 bits, in three small blocks; each
// gets a block of 16-bit codes of its own, above those of the 0x01000000 block.
struct Block {
    int qtFirst;
    int size;
    int code;
};
constexpr Block phoneBlocks[] = {
    {0x01010000, 0x20, 0x1100}, // Select, Yes, No
    {0x01020000, 0x20, 0x1120}, // Cancel, Printer, Execute, Sleep, Play, Zoom, Exit
    {0x01100000, 0x40, 0x1140}, // Context1-4, Call, Hangup, Flip, ..., Camera, CameraFocus
};

} // namespace

int PhoneKeys::phoneKeyCode(int qtKey) {
    if (qtKey < 0)
        return -1;
    for (const Block& block : phoneBlocks)
        if (qtKey >= block.qtFirst && qtKey < block.qtFirst + block.size)
            return block.code + (qtKey - block.qtFirst);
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
