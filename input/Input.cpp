#include "input/Input.h"

#include <QTimer>

Input::Input(const Settings::Keys& keys)
    : acceptTimer(new QTimer(this)), acceptMs(keys.keyAcceptMs) {
    acceptTimer->setSingleShot(true);
    connect(acceptTimer, &QTimer::timeout, this, &Input::slotAcceptLast);
}

void Input::suggestChar(const QString& chars) {
    const bool sameKey = acceptTimer->isActive() && chars == keyChars;
    acceptTimer->stop();

    if (sameKey) {
        index = index + 1 < keyChars.size() ? index + 1 : 0;
        acceptTimer->start(acceptMs);
    } else {
        slotAcceptLast();
        index = 0;
        keyChars = chars;
        if (chars.size() > 1) {
            accepted = false;
            acceptTimer->start(acceptMs);
        }
    }

    if (!keyChars.isEmpty())
        current = withCase(keyChars.at(index));

    if (chars.size() > 1) {
        emit charSuggested(current);
    } else if (chars.size() == 1) {
        shiftLock = false;
        emit charConfirmed(current);
    }
}

void Input::slotAcceptLast() {
    // Stopping the timer here keeps "timer running" equal to "pending": a
    // press of the same key right after another action then starts a new
    // character instead of stepping on from one that is already final.
    acceptTimer->stop();
    if (accepted)
        return;
    shiftLock = false;
    // Set before the emission, so a slot that calls back in sees the final state.
    accepted = true;
    emit charConfirmed(current);
}

void Input::shiftLockCapsLock() {
    if (shiftLock) {
        shiftLock = false;
        capsLock = true;
    } else if (capsLock) {
        capsLock = false;
    } else {
        shiftLock = true;
    }
}

QChar Input::withCase(QChar c) const {
    if (!shiftLock && !capsLock)
        return c;
    const QChar lower = c.toLower();
    const QChar upper = c.toUpper();
    if (c == lower && upper != c)
        return upper;
    if (c == upper && lower != c)
        return lower;
    return c;
}
