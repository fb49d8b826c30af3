#include "platform/PhoneKeys.h"

#include "platform/KeyCodes.h"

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

// The keys named in KeyCodes.h, by Qt's name.
struct Named {
    int qtKey;
    int code;
};
constexpr Named namedKeys[] = {
    {Qt::Key_Escape, keyEscape},
    {Qt::Key_Tab, keyTab},
    {Qt::Key_Backtab, keyBacktab},
    {Qt::Key_Backspace, keyBackspace},
    {Qt::Key_Return, keyReturn},
    {Qt::Key_Enter, keyEnter},
    {Qt::Key_Insert, keyInsert},
    {Qt::Key_Delete, keyDelete},
    {Qt::Key_Pause, keyPause},
    {Qt::Key_Print, keyPrint},
    {Qt::Key_Clear, keyClear},
    {Qt::Key_Home, keyHome},
    {Qt::Key_End, keyEnd},
    {Qt::Key_Left, keyLeft},
    {Qt::Key_Up, keyUp},
    {Qt::Key_Right, keyRight},
    {Qt::Key_Down, keyDown},
    {Qt::Key_PageUp, keyPageUp},
    {Qt::Key_PageDown, keyPageDown},
    {Qt::Key_Shift, keyShift},
    {Qt::Key_Control, keyControl},
    {Qt::Key_Meta, keyMeta},
    {Qt::Key_Alt, keyAlt},
    {Qt::Key_CapsLock, keyCapsLock},
    {Qt::Key_NumLock, keyNumLock},
    {Qt::Key_ScrollLock, keyScrollLock},
    {Qt::Key_F1, keyF1},
    {Qt::Key_F12, keyF(12)},
    {Qt::Key_F35, keyF(35)},
    {Qt::Key_Super_L, keySuperLeft},
    {Qt::Key_Super_R, keySuperRight},
    {Qt::Key_Menu, keyMenu},
    {Qt::Key_Hyper_L, keyHyperLeft},
    {Qt::Key_Hyper_R, keyHyperRight},
    {Qt::Key_AltGr, keyAltGr},
};

} // namespace

constexpr int PhoneKeys::codeOf(int qtKey) {
    if (qtKey < 0)
        return -1;
    for (const Block& block : phoneBlocks)
        if (qtKey >= block.qtFirst && qtKey < block.qtFirst + block.size)
            return block.code + (qtKey - block.qtFirst);
    const int code = qtKey >= qtSpecialBase ? phoneSpecialBase + (qtKey - qtSpecialBase) : qtKey;
    return code <= largestCode ? code : -1;
}

int PhoneKeys::phoneKeyCode(int qtKey) {
    // The codes the program names are the ones made here.
    static_assert([] {
        for (const Named& key : namedKeys)
            if (codeOf(key.qtKey) != key.code)
                return false;
        return true;
    }());
    return codeOf(qtKey);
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
