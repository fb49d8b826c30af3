/*
 * Corrects key events against a map from scan code to the key code of the press. track() adds an
 * entry on a press and erases it on the real release, returning a changed copy only where the
 * event differs from that record.
 */
#include "platform/HeldKeys.h"

namespace {

std::unique_ptr<QKeyEvent> copyWith(const QKeyEvent& event, int key, bool autoRepeat) {
    auto copy = std::make_unique<QKeyEvent>(
        event.type(), key, event.modifiers(), event.nativeScanCode(), event.nativeVirtualKey(),
        event.nativeModifiers(), event.text(), autoRepeat, event.count());
    // The constructor takes no timestamp, so the copy would lose it.
    copy->setTimestamp(event.timestamp());
    return copy;
}

} // namespace

std::unique_ptr<QKeyEvent> HeldKeys::track(const QKeyEvent& event) {
    const quint32 scanCode = event.nativeScanCode();
    if (scanCode == 0)
        return nullptr;
    const auto found = held.find(scanCode);
    if (event.type() == QEvent::KeyPress) {
        if (found != held.end() && found->second.repeats) {
            if (event.isAutoRepeat() && event.key() == found->second.key)
                return nullptr;
            return copyWith(event, found->second.key, true);
        }
        // Also replaces an entry left by forgetRepeats(), so the release follows the newer press.
        held[scanCode] = Held{event.key(), true};
        return nullptr;
    }
    // Without detectable auto-repeat, X11 sends a release before every
    // repeated press: the key is still held.
    if (event.isAutoRepeat() || found == held.end())
        return nullptr;
    const int key = found->second.key;
    held.erase(found);
    if (key == event.key())
        return nullptr;
    return copyWith(event, key, false);
}

void HeldKeys::forgetRepeats() {
    // Entries stay, so a late release still finds its press's code.
    for (auto& [scanCode, key] : held)
        key.repeats = false;
}
