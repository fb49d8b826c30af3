#include "input/KeyReader.h"

#include "platform/KeyCodes.h"

#include <QKeyEvent>

#include <chrono>

namespace {

int64_t steadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

KeyReader::KeyReader(Target& target, const Settings::Keys& keys, const Scripts& scripts,
                     Clock clock)
    : target(target), scripts(scripts), desktop(keys.desktopKeys), longKeyMs(keys.longKeyMs),
      clock(clock ? std::move(clock) : Clock(steadyMs)) {}

int64_t KeyReader::now() const {
    return clock();
}

bool KeyReader::pastLongTime(int64_t pressedAt) const {
    return now() - pressedAt >= longKeyMs;
}

void KeyReader::toggleMode(const QString& mode) {
    auto entry = modes.find(mode);
    if (entry == modes.end())
        modes.insert(mode, true);
    else
        entry.value() = !entry.value();
}

void KeyReader::press(const QKeyEvent& event) {
    if (desktop)
        desktopPress(event);
    else
        phonePress(event.key());
}

void KeyReader::release(const QKeyEvent& event) {
    if (desktop)
        desktopRelease(event);
    else
        phoneRelease(event.key());
}

std::string KeyReader::keyName(int key, bool isLong) {
    return std::string(isLong ? "long_" : "") + "keycode-0x" +
           QString::number(key, 16).toStdString();
}

// The mode prefix: the toggled modes (when asked for) and the held
// modifiers, each once, in ascending order of name.
std::string KeyReader::prefix(const QStringList& heldModes, bool toggled) const {
    QMap<QString, bool> active;
    if (toggled)
        active = modes;
    for (const QString& mode : heldModes)
        active.insert(mode, true);
    QString text;
    for (auto mode = active.cbegin(); mode != active.cend(); ++mode)
        if (mode.value())
            text += "mode-" + mode.key() + "_";
    return text.toLatin1().toStdString();
}

// The names tried, first bound wins: all active modes, then the toggled
// modes alone, then the held modifiers alone, then none. So a keypad
// binding works whatever modifiers are held, and a chord in every toggled
// mode, unless a binding names both. With no modifier held (always, on the
// phone) this is the name with the modes, then the plain name.
bool KeyReader::firstBound(int key, bool isLong, const QStringList& heldModes,
                           std::string& name) const {
    const std::string plain = keyName(key, isLong);
    const std::string candidates[] = {prefix(heldModes, true) + plain, prefix({}, true) + plain,
                                      prefix(heldModes, false) + plain, plain};
    for (const std::string& candidate : candidates) {
        if (scripts.has(candidate)) {
            name = candidate;
            return true;
        }
    }
    return false;
}

bool KeyReader::bound(int key) const {
    std::string name;
    return firstBound(key, false, {}, name) || firstBound(key, true, {}, name);
}

bool KeyReader::runFirstBound(int key, bool isLong, const QStringList& heldModes) {
    std::string name;
    if (!firstBound(key, isLong, heldModes, name))
        return false;
    target.runBinding(name);
    return true;
}

// The phone: a short action fires at the release, a long one at the first
// repeated press past long-key-ms or at the release; one action per press.
// Repeats are told from new presses only by the key being the last one
// pressed, so a press of another key in between makes both fire nothing.
void KeyReader::phonePress(int key) {
    // Code 0 is a key the platform could not name; it would pass for "no key held".
    if (key == 0)
        return;
    if (key != lastKey) {
        longKeyFired = false;
        lastKey = key;
        keyTime = now();
        keyTimed = true;
    } else if (!longKeyFired && keyTimed && pastLongTime(keyTime)) {
        runFirstBound(key, true, {});
        longKeyFired = true;
    }
}

void KeyReader::phoneRelease(int key) {
    if (key != 0 && key == lastKey && !longKeyFired)
        runFirstBound(key, keyTimed && pastLongTime(keyTime), {});
    lastKey = 0;
}

bool KeyReader::isModifierKey(int key) {
    switch (key) {
    case keyShift:
    case keyControl:
    case keyMeta:
    case keyAlt:
    case keyAltGr:
    case keySuperLeft:
    case keySuperRight:
    case keyHyperLeft:
    case keyHyperRight:
        return true;
    default:
        return false;
    }
}

// The held modifiers as mode names; a modifier key's own event leaves its
// own out (X11 sets it on the release, not on the press).
QStringList KeyReader::heldModesOf(Qt::KeyboardModifiers modifiers, int key) {
    QStringList names;
    if ((modifiers & Qt::AltModifier) && key != keyAlt)
        names << "Alt";
    if ((modifiers & Qt::ControlModifier) && key != keyControl)
        names << "Control";
    if ((modifiers & Qt::MetaModifier) && key != keyMeta && key != keySuperLeft &&
        key != keySuperRight)
        names << "Meta";
    if ((modifiers & Qt::ShiftModifier) && key != keyShift)
        names << "Shift";
    return names;
}

void KeyReader::desktopPress(const QKeyEvent& event) {
    const int key = event.key();
    if (key == 0)
        return;
    const auto found = held.find(key);
    // A press without the repeat flag is a new one, also when the release of
    // the last one never came (the focus went elsewhere meanwhile).
    if (found == held.end() || !event.isAutoRepeat()) {
        for (auto& [code, other] : held)
            if (other.modifier && code != key)
                other.usedAsModifier = true;
        if (!isModifierKey(key))
            fireOvertaken(key);
        HeldKey& k = held[key];
        k = HeldKey();
        k.pressedAt = now();
        k.modifiers = event.modifiers();
        k.text = event.text();
        k.heldModes = heldModesOf(event.modifiers(), key);
        k.modifier = isModifierKey(key);
        std::string longName;
        k.timed = k.modifier || firstBound(key, true, k.heldModes, longName);
        if (!k.timed)
            k.encoded = fireDesktop(key, k, KeyEventType::Press);
        else if (k.modifier && !firstBound(key, false, k.heldModes, longName))
            k.encoded =
                typeEncoded(key, k, KeyEventType::Press); // a program that asked for every key
        return;
    }
    HeldKey& k = found->second;
    if (!k.timed) {
        // A repeat fires as a press, with the modifiers held now.
        HeldKey repeat = k;
        repeat.modifiers = event.modifiers();
        repeat.text = event.text();
        repeat.heldModes = heldModesOf(event.modifiers(), key);
        fireDesktop(key, repeat, KeyEventType::Repeat);
        return;
    }
    if (!k.fired && !k.usedAsModifier && pastLongTime(k.pressedAt)) {
        k.fired = true;
        runFirstBound(key, true, k.heldModes);
    }
}

// Fast typing presses the next key before a timed key is up: the timed key
// fires then, so what it types comes before the next key's.
void KeyReader::fireOvertaken(int key) {
    for (auto& [code, other] : held) {
        if (code == key || !other.timed || other.modifier || other.fired)
            continue;
        other.fired = true;
        if (pastLongTime(other.pressedAt))
            runFirstBound(code, true, other.heldModes);
        else
            other.encoded = fireDesktop(code, other, KeyEventType::Press);
    }
}

void KeyReader::desktopRelease(const QKeyEvent& event) {
    const int key = event.key();
    const auto found = held.find(key);
    if (found == held.end())
        return;
    const HeldKey k = found->second;
    held.erase(found);
    if (k.encoded) {
        HeldKey release = k;
        release.modifiers = event.modifiers();
        typeEncoded(key, release, KeyEventType::Release);
    }
    if (!k.timed || k.fired || k.usedAsModifier)
        return;
    // Named with the modifiers held at the press: one that came up first
    // still counts.
    if (pastLongTime(k.pressedAt))
        runFirstBound(key, true, k.heldModes);
    else if (k.modifier)
        runFirstBound(key, false, k.heldModes);
    else
        fireDesktop(key, k, KeyEventType::Press);
}

bool KeyReader::fireDesktop(int key, const HeldKey& k, KeyEventType type) {
    if (runFirstBound(key, false, k.heldModes) || terminalChord(key, k.modifiers))
        return false;
    typeEncoded(key, k, type);
    return true;
}

bool KeyReader::typeEncoded(int key, const HeldKey& k, KeyEventType type) {
    const QByteArray bytes =
        KeyEncoder::encode(KeyEvent{key, k.modifiers, k.text, type}, target.programModes());
    if (bytes.isEmpty())
        return false;
    target.typeKey(bytes);
    return true;
}

// The terminal's own chords for copy and paste, when nothing is bound to them.
bool KeyReader::terminalChord(int key, Qt::KeyboardModifiers modifiers) {
    const Qt::KeyboardModifiers chord =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (chord == (Qt::ControlModifier | Qt::ShiftModifier) && key == 'C') {
        target.copySelection();
        return true;
    }
    if (chord == (Qt::ControlModifier | Qt::ShiftModifier) && key == 'V') {
        target.paste(false);
        return true;
    }
    if (chord == Qt::ShiftModifier && key == keyInsert) {
        target.paste(true);
        return true;
    }
    return false;
}
