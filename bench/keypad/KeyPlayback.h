#pragma once

#include "bench/keypad/KeyEffects.h"

#include <QByteArray>

#include <vector>

class QWidget;

// Plays presses of the phone's keys into a real window as the platform
// delivers them (press, then release; a long press held past long-key-ms),
// from the event loop, so that a dialog a key opens gets the next keys as
// a user would give them.
class KeyPlayback {
public:
    static void play(QWidget& window, const std::vector<KeyEffects::Press>& presses, int longKeyMs);
};
