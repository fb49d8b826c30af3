#pragma once

#include "input/KeyEncoder.h"
#include "options/Scripts.h"
#include "options/Settings.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

class QKeyEvent;

// Turns key presses and releases into bindings run and bytes typed.
//
// Two ways of reading keys. The phone's (the default): every key fires once
// per press, short at the release or long past long-key-ms, under a name
// made of the toggled keyboard modes and the key code, and does nothing
// unless bound. A desktop keyboard's (option desktop-keys): the held
// modifiers Shift, Control, Alt and Meta count as modes too; a key with no
// long binding fires at its press and at every repeat, so overlapping keys
// lose nothing; a modifier fires its own binding only when tapped alone; and
// a key bound to nothing sends what the keyboard layout makes of it.
class KeyReader {
public:
    // What the reader acts on.
    class Target {
    public:
        virtual ~Target() = default;
        virtual void runBinding(const std::string& name) = 0;
        // Bytes a key typed, for the child.
        virtual void typeKey(const QByteArray& bytes) = 0;
        virtual void copySelection() = 0;
        // The X primary selection (primary) or the clipboard, as typed text.
        virtual void paste(bool primary) = 0;
        virtual ProgramKeyModes programModes() const = 0;
    };
    // Milliseconds on a steady clock.
    using Clock = std::function<int64_t()>;

    // Bindings are looked up in scripts as they are at each press.
    KeyReader(Target& target, const Settings::Keys& keys, const Scripts& scripts, Clock clock = {});

    // Events with 16-bit key codes, a held key as repeated presses.
    void press(const QKeyEvent& event);
    void release(const QKeyEvent& event);

    // Switches a keyboard mode on or off; a new one starts on.
    void toggleMode(const QString& mode);
    bool modeActive(const QString& mode) const { return modes.value(mode, false); }
    // A short or long binding for the key in the modes toggled now.
    bool bound(int key) const;
    bool desktopKeys() const { return desktop; }

private:
    struct HeldKey {
        int64_t pressedAt = 0;
        Qt::KeyboardModifiers modifiers;
        QString text;
        QStringList heldModes;
        // Short at the release, long past long-key-ms, as on the phone.
        bool timed = false;
        bool fired = false; // its one action, short or long
        bool modifier = false;
        // A modifier that another key was pressed with: it fires nothing.
        bool usedAsModifier = false;
        // The press went to the encoder, so its release goes there too.
        bool encoded = false;
    };

    void phonePress(int key);
    void phoneRelease(int key);
    void desktopPress(const QKeyEvent& event);
    void desktopRelease(const QKeyEvent& event);
    // Returns whether the key went to the encoder (no binding, no chord of the terminal's).
    bool fireDesktop(int key, const HeldKey& held, KeyEventType type);
    // Whether the key sent anything.
    bool typeEncoded(int key, const HeldKey& held, KeyEventType type);
    void fireOvertaken(int key);
    bool firstBound(int key, bool isLong, const QStringList& heldModes, std::string& name) const;
    bool runFirstBound(int key, bool isLong, const QStringList& heldModes);
    std::string prefix(const QStringList& heldModes, bool toggled) const;
    int64_t now() const;
    bool pastLongTime(int64_t pressedAt) const;

    static std::string keyName(int key, bool isLong);
    static QStringList heldModesOf(Qt::KeyboardModifiers modifiers, int key);
    static bool isModifierKey(int key);
    bool terminalChord(int key, Qt::KeyboardModifiers modifiers);

    Target& target;
    const Scripts& scripts;
    const bool desktop;
    const int longKeyMs;
    Clock clock;
    QMap<QString, bool> modes;

    // The phone's bookkeeping: one key at a time.
    int64_t keyTime = 0;
    bool keyTimed = false;
    int lastKey = 0;
    bool longKeyFired = false;

    // The desktop's: every key held down, by code.
    std::map<int, HeldKey> held;
};
