#pragma once

#include <QKeyEvent>

#include <map>
#include <memory>

// The keys held down, by the keyboard's scan code, so that a held key reads
// the same from its press to its release. X11 with detectable auto-repeat
// marks no repeated press as a repeat, and a release carries the code the
// modifiers held at the release make of it (with Shift let go first, # comes
// up as 3). Events without a scan code (synthesised ones) pass unchanged.
class HeldKeys {
public:
    // The event as the keyboard meant it: a press of a key already held is a
    // repeat, a release has the code of its press. Null when it passes as it is.
    std::unique_ptr<QKeyEvent> track(const QKeyEvent& event);
    // The keyboard went elsewhere: a release may still come, a press is new.
    void forgetRepeats();

private:
    struct Held {
        int key = 0;
        bool repeats = true;
    };
    std::map<quint32, Held> held;
};
