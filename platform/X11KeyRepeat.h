#pragma once

// A held key on X11 normally arrives as release + press pairs, and Qt tells
// a repeat from a real release by looking for the press that follows; under
// load that press may not have been read yet, and a held key then counts as
// several presses. With the keyboard extension's detectable auto-repeat the
// server sends only the repeated presses and one real release at the end:
// the shape the phone delivered.
class X11KeyRepeat {
public:
    // Asks the X server for detectable auto-repeat on the application's
    // connection; does nothing on other platforms. False when not granted.
    static bool makeDetectable();
};
