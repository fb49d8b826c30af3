#pragma once

#include <QString>
#include <QStringList>

#include <string>

// What scripts can do to the terminal's window: the built-in functions act
// through this and nothing else, so the script layer needs no window code.
class ScriptActions {
public:
    virtual ~ScriptActions() = default;

    // Sending to the child.
    virtual void send(const QString& text) = 0;
    // A key named as KeyNames names it, sent as the keyboard's own key would
    // be in the program's modes; false for a name that is no key.
    virtual bool sendKey(const QString& name) = 0;
    // The next character or key typed gets the modifier (Control or Alt);
    // asked again before that, it is off again. False for another name.
    virtual bool oneShot(const QString& modifier) = 0;
    // The clipboard, as typed text.
    virtual void pasteClipboard() = 0;

    // The multi-press input method.
    virtual void suggestChar(const QString& chars) = 0;
    virtual void shiftLockCapsLock() = 0;
    virtual void acceptPendingChar() = 0;
    // A multi-press character is proposed and not yet taken.
    virtual bool charProposed() const = 0;

    // Dialogs.
    virtual void askAndSendChar() = 0;
    virtual void askAndSendHexChar() = 0;
    virtual void askAndSendString() = 0;
    virtual void showFile(const QString& name) = 0;
    // Keypad-shaped pickers, twelve cells a page: every character of a page
    // is a cell, typed when chosen; or every word of a page names a key for
    // sendKey (Control and Alt: oneShot).
    virtual void pickChar(const QStringList& pages) = 0;
    virtual void pickKey(const QStringList& pages) = 0;
    // One keypad-shaped page of characters typed with Ctrl: each character
    // of cells is a key's cell (1-9, *, 0, #), of heldCells the cell the
    // same key chooses when held, of arrowCells the arrows' (Up, Down, Left,
    // Right). A space is no cell.
    virtual void pickControl(const QString& cells, const QString& heldCells,
                             const QString& arrowCells) = 0;
    // A message for the user (what a command did).
    virtual void report(const QString& text) = 0;

    // Scrolling and the screen.
    virtual void scrollHome() = 0;
    virtual void scrollPages(int pages) = 0;
    // To the previous (negative) or next prompt the shell marked.
    virtual void scrollToPrompt(int direction) { (void)direction; }
    // A menu of the links on the screen, each to open or to send.
    virtual void chooseLink() {}
    // The live screen as UTF-8, one line per row.
    virtual std::string screenText() const = 0;
    // The face steps sizes larger (negative: smaller); 0 is the configured size.
    virtual void zoom(int steps) = 0;

    // Predictive typing: a press of a key with these letters, the next
    // candidate, the last press taken back. The last two are false when no
    // word is being typed.
    virtual void predictKey(const QString& letters) = 0;
    virtual bool predictNext() = 0;
    virtual bool predictErase() = 0;

    // Modes and the window.
    virtual void toggleKbdMode(const QString& mode) = 0;
    virtual void toggleFullScreen() = 0;
    virtual void hideWindow() = 0;
    virtual void quit() = 0;

    // Menus.
    virtual void addMenuItem(const QString& path, const QString& script) = 0;

    // Searching the scrollback and the screen: a dialog asks for the text;
    // the text, UTF-8 (empty: the search ends); the next match towards older
    // (-1) or newer (1) lines.
    virtual void askAndSearch() = 0;
    virtual void search(const std::string& text) = 0;
    virtual void searchNext(int direction) = 0;
};
