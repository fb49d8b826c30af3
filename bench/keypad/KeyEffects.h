#pragma once

#include "options/Scripts.h"

#include <QString>
#include <QStringList>

#include <map>
#include <vector>

// What each of the phone's keys does in a keyboard mode, read from the
// shipped bindings by running them through the real script interpreter
// against a recorder: the multi-press lists, named keys, texts, pickers,
// modes and predictive presses each key amounts to.
class KeyEffects {
public:
    struct Effect {
        enum Kind {
            MultiPress,
            Key,
            Text,
            OneShot,
            PickChar,
            PickKey,
            PickControl,
            Mode,
            Shift,
            Accept,
            Predict,
            PredictNext,
            Other
        };
        Kind kind = Other;
        QString text;      // the list, key name, text, modifier, mode or letters
        QStringList pages; // a picker's (a Ctrl picker's: cells, held cells, arrows)
    };
    // A press of a phone key: its 16-bit code, short or long.
    struct Press {
        int code = 0;
        bool isLong = false;
        bool operator<(const Press& o) const {
            return code != o.code ? code < o.code : isLong < o.isLong;
        }
    };

    // The keys only a phone has: digits, * and #, the d-pad, select and clear.
    static const std::vector<int>& phoneKeys();

    // Reads the effects of every phone key, short and long, with these
    // toggled modes (names in order), from the bindings of these scripts.
    // proposed: whether a character is proposed when the key is pressed.
    static std::map<Press, std::vector<Effect>> read(const Scripts& scripts,
                                                     const QStringList& modes, bool proposed);
};
