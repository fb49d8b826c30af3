/*
 * Turns a written sequence of key steps into Qt key events for a KeyReader and records, in order,
 * what the reader asks of its target. play splits the text, step builds and sends each event, and
 * the reader's calls back into this object append to out. Time passes only through the steps "w"
 * and "t", so nothing really waits. Clock, modifiers, Caps Lock and out carry over from one play
 * to the next.
 */
#include "tests/input/KeyPlayer.h"

#include <QKeyEvent>
#include <QMap>

#include <string>

namespace {

struct NamedKey {
    int code;
    QString text;
    Qt::KeyboardModifier modifier = Qt::NoModifier;
};

// Qt's codes as the phone layer hands them on: 0x1000 + (key - 0x01000000).
const QMap<QString, NamedKey>& namedKeys() {
    static const QMap<QString, NamedKey> keys{
        {"Escape", {0x1000, "\x1b"}},
        {"Tab", {0x1001, "\t"}},
        {"Backtab", {0x1002, ""}},
        {"Backspace", {0x1003, "\b"}},
        {"Return", {0x1004, "\r"}},
        {"Enter", {0x1005, "\r"}},
        {"Insert", {0x1006, ""}},
        {"Delete", {0x1007, "\x7f"}},
        {"Home", {0x1010, ""}},
        {"End", {0x1011, ""}},
        {"Left", {0x1012, ""}},
        {"Up", {0x1013, ""}},
        {"Right", {0x1014, ""}},
        {"Down", {0x1015, ""}},
        {"PageUp", {0x1016, ""}},
        {"PageDown", {0x1017, ""}},
        {"Shift", {0x1020, "", Qt::ShiftModifier}},
        {"Control", {0x1021, "", Qt::ControlModifier}},
        {"Meta", {0x1022, "", Qt::MetaModifier}},
        {"Alt", {0x1023, "", Qt::AltModifier}},
        {"CapsLock", {0x1024, ""}},
        {"Space", {0x20, " "}},
    };
    return keys;
}

} // namespace

namespace {

Settings::Keys withDesktopKeys(Settings::Keys keys, bool desktopKeys) {
    keys.desktopKeys = desktopKeys;
    return keys;
}

} // namespace

// The reader is built after settings, modes, runner and clock but before out, so it must not call
// its target while being constructed.
KeyPlayer::KeyPlayer(const ReadOptions& options, bool desktopKeys, ProgramKeyModes modes,
                     BindingRunner runner)
    : settings(withDesktopKeys(options.settings.keys, desktopKeys)), modes(modes),
      runner(std::move(runner)), keys(*this, settings, options.scripts, [this] { return clock; }) {}

QByteArray KeyPlayer::play(const QString& steps) {
    for (const QString& s : steps.split(' ', Qt::SkipEmptyParts))
        step(s);
    // The whole record since construction, not just what these steps added.
    return out;
}

void KeyPlayer::step(const QString& step) {
    if (step == "w") {
        clock += settings.longKeyMs + 1;
        return;
    }
    if (step == "t") {
        clock += 10;
        return;
    }
    const QString name = step.mid(1);
    NamedKey key;
    if (namedKeys().contains(name)) {
        key = namedKeys()[name];
    } else if (name.size() > 1 && name[0] == 'F') {
        // F5 gives 0x1030 + 5 - 1 = 0x1034; a lone "F" is too short and counts as the letter.
        key = {0x1030 + name.mid(1).toInt() - 1, ""};
    } else {
        const QChar c = name[0];
        // Shift and Caps Lock cancel out: with both on, "da" has code 0x41 and text "a".
        const bool upper = bool(modifiers & Qt::ShiftModifier) != capsLock;
        key = {int(c.toUpper().unicode()), upper ? QString(c.toUpper()) : QString(c.toLower())};
        // Control with c: 0x43 - 0x41 + 1 = 3.
        if (modifiers & Qt::ControlModifier && c.isLetter())
            key.text = QString(QChar(c.toUpper().unicode() - 'A' + 1));
    }
    const QEvent::Type type = step[0] == 'u' ? QEvent::KeyRelease : QEvent::KeyPress;
    const QKeyEvent event(type, key.code, modifiers, key.text, step[0] == 'r');
    if (type == QEvent::KeyPress) {
        keys.press(event);
        modifiers |= key.modifier;
        // An auto-repeated press or a release leaves the lock as it is.
        if (key.code == 0x1024 && step[0] == 'd')
            capsLock = !capsLock;
    } else {
        keys.release(event);
        modifiers &= ~key.modifier;
    }
}

void KeyPlayer::runBinding(const std::string& name) {
    out += runner ? runner(name) : "{" + QByteArray::fromStdString(name) + "}";
}

void KeyPlayer::typeKey(const QByteArray& bytes) {
    out += bytes;
}

void KeyPlayer::copySelection() {
    out += "{copy}";
}

void KeyPlayer::paste(bool primary) {
    out += primary ? "{paste primary}" : "{paste clipboard}";
}
