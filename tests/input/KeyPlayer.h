#pragma once

#include "input/KeyReader.h"
#include "tests/support/TestSettings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

// A key reader with a clock of its own and a target that writes down what
// happens, in order: a binding run as {name} (or as runBinding describes
// it), typed bytes as they are, {copy}, {paste primary}, {paste clipboard}.
//
// Steps, separated by spaces: "dK" press, "rK" an auto-repeated press, "uK"
// release, "w" time past long-key-ms, "t" a little time. K is a character
// (a letter by its key, typed lower case unless Shift or Caps Lock says
// otherwise) or a key name (Return, Shift, Control, Alt, Meta, CapsLock,
// Backspace, Tab, Escape, Enter, Space, Up, Down, Left, Right, Home, End,
// PageUp, PageDown, Insert, Delete, F1 ... F12). The modifier keys change
// the modifiers of the events after them as X11 reports them: not on their
// own press, still on their own release.
class KeyPlayer : private KeyReader::Target {
public:
    // What running a binding amounts to, written down.
    using BindingRunner = std::function<QByteArray(const std::string& name)>;

    // The keys read as the options say, the phone's way or (desktopKeys) a
    // desktop keyboard's, with the options' bindings (options outlives the player).
    KeyPlayer(const ReadOptions& options, bool desktopKeys, ProgramKeyModes modes = {},
              BindingRunner runner = {});

    QByteArray play(const QString& steps);
    KeyReader& reader() { return keys; }

private:
    void runBinding(const std::string& name) override;
    void typeKey(const QByteArray& bytes) override;
    void copySelection() override;
    void paste(bool primary) override;
    ProgramKeyModes programModes() const override { return modes; }

    void step(const QString& step);

    Settings::Keys settings;
    ProgramKeyModes modes;
    BindingRunner runner;
    int64_t clock = 1000;
    KeyReader keys;
    Qt::KeyboardModifiers modifiers;
    bool capsLock = false;
    QByteArray out;
};
