#pragma once

#include "bench/keypad/KeyEffects.h"

#include <QString>

#include <map>
#include <optional>
#include <string>
#include <vector>

class PredictiveEngine;

// The fewest presses of the phone's keys that type a text, derived from
// what the shipped bindings make each key do (KeyEffects): multi-press
// lists (with the key that takes a proposed character at once when the next
// one is on the same key), long presses, the digits mode, the shift key
// (for one letter, or twice for caps lock over a run of capitals) and the
// symbol picker; and, with the predictive mode, words typed one press a
// letter as a user would (letters until the word is proposed, then the next
// key until it is). Each character's presses are counted apart, so costs can
// be told per class of character. A word spelled letter by letter is known
// to the engine from then on, as the window's learns it.
class PressPlanner {
public:
    using Press = KeyEffects::Press;
    struct Plan {
        std::vector<Press> presses;
        // Presses spent on each character of the text.
        std::vector<double> perChar;
        // The last character is still proposed: the next press takes it.
        bool proposing = false;
    };

    // Reads the key effects from the bindings of these scripts.
    explicit PressPlanner(const Scripts& scripts);

    // Multi-press typing; nothing when some character cannot be typed.
    std::optional<Plan> type(const std::string& text) const;
    // Predictive typing, with the mode already on; the engine learns the
    // words taken, as the window's does.
    std::optional<Plan> typePredictive(const std::string& text, PredictiveEngine& engine) const;
    // A named key (Return, Backspace, Up, Escape, Tab, ...), or "Ctrl-C",
    // "Alt-X": a letter with a modifier.
    std::optional<std::vector<Press>> key(const QString& name) const;

private:
    struct Option {
        std::vector<Press> presses;
        // The multi-press key left proposing, or 0.
        int pending = 0;
        // The first press continues a proposing key of the same list.
        int firstMultiKey = 0;
        // Begins with the shift key (a capital typed without caps lock).
        bool shifted = false;
    };
    // The ways to type each character in a set of toggled modes.
    using Options = std::map<char, std::vector<Option>>;
    struct Layer {
        QStringList modes;
        Options chars;
        std::map<QString, Press> toggles; // a mode toggled by a press
        std::optional<Press> accept;      // takes a proposed character
        std::optional<Press> shift;       // shift, caps lock, off
        std::map<Press, std::vector<KeyEffects::Effect>> effects;
    };

    Layer readLayer(const QStringList& modes) const;
    std::optional<Plan> typeIn(const std::string& text, const Layer& plain,
                               const Layer& digits) const;

    const Scripts scripts;
    Layer plain, digits, predict, predictDigits;
};
