#pragma once

#include <string>
#include <vector>

// Every option's value, read once after parsing and grouped by the part of
// the program that uses it. String values are already escape-translated,
// with "${MYPATH}" replaced. Defaults live only in the option table: a
// Settings is made from a parsed table, never filled in by hand.
struct Settings {
    // What the terminal model takes.
    struct Terminal {
        int tabSize;
        bool crCrClearsLine;
        unsigned long maxScreenLogSize;
        bool traceScreen;
        bool allowClipboardWrite;
        // The terminfo name the terminal reports as its own (the term option).
        std::string termName;
    };
    // How the screen shows it: the face, the colours, the cursor.
    struct View {
        std::string font;
        std::string fontFileName;
        int faceSize;
        std::string foreground;
        std::string background;
        std::string palette;
        // The palette's value in the option table: what an entry left empty,
        // or one that is no colour, keeps.
        std::string standardPalette;
        std::string suggestionColor;
        std::string cursorChar;
        bool boldIsBright;
        bool visualBell;
        bool notifications;
    };
    // The output log.
    struct Log {
        bool enabled;
        std::string file;
        // No source named log-file: the tree's own place, with the user's fallback.
        bool fileIsDefault;
        unsigned long maxFileSize;
    };
    struct Keys {
        int longKeyMs;
        int keyAcceptMs;
        bool desktopKeys;
    };
    // What runs in the terminal.
    struct Child {
        // Empty: the user's login shell.
        std::string shell;
        std::string term;
        // The words after "-e" (hasCommand), run instead of a shell.
        bool hasCommand;
        std::vector<std::string> command;
        // The program's tree ("${MYPATH}"), whose terminfo entries the child sees first.
        std::string programDir;
    };
    struct Window {
        bool fullscreen;
        bool hold;
        bool showStatus;
        bool unhide;
        // COLUMNSxROWS, or empty.
        std::string size;
        std::string viewConfMenu;
    };

    Terminal terminal;
    View view;
    Log log;
    Keys keys;
    Child child;
    Window window;
};
