/*
 * Turns the name of a script function into a call on the window's ScriptActions. ScriptInterpreter
 * has read the name when run is entered; run then pulls the arguments from the same interpreter,
 * which moves its read position, and acts once they are read. Bad input is thrown through the
 * interpreter's syntaxCheck, while a failed screen dump or an unconnected window throws a
 * different exception type, which eval does not catch. The read position must be left just behind
 * the last argument, since the interpreter looks for the closing parenthesis there.
 */
#include "script/BuiltinFunctions.h"

#include "app/diagnostics/OwnFile.h"
#include "app/diagnostics/utils.h"
#include "script/ScriptActions.h"
#include "script/ScriptInterpreter.h"

#include <QFile>
#include <QString>

namespace {

// Script strings become window text one character per byte, ending at the first NUL.
QString toText(const std::string& bytes) {
    // Latin-1 maps each byte to the character with the same number, so byte 0xE9 becomes U+00E9
    // and no byte is rejected.
    return QString::fromLatin1(bytes.c_str());
}

// The live screen as UTF-8 text, one line per row, trailing blanks cut;
// written as the user's own file, readable by its owner only, as the output
// log is.
void writeScreen(const std::string& text, const std::string& name) {
    QFile file;
    std::string why;
    // The file name is decoded with the locale's encoding, unlike other script strings, so that
    // bytes above 127 name the file the user sees on disk.
    const bool opened =
        OwnFile::open(file, QString::fromLocal8Bit(name.c_str()), OwnFile::Mode::Truncate, why);
    // When the open is refused, why holds the reason and ends the message; nothing has been
    // written by then.
    runtimeCheck(opened, ("Screen isn't written to \"" + name + "\": " + why).c_str());
    // A short write counts as a failure too: write returns the number of bytes taken, or -1, and
    // either differs from the full size.
    runtimeCheck(
        file.write(text.data(), qint64(text.size())) == qint64(text.size()),
        ("Screen isn't written to \"" + name + "\": " + file.errorString().toStdString()).c_str());
}

} // namespace

// Only the reference is kept, so the interpreter must outlive this object.
BuiltinFunctions::BuiltinFunctions(ScriptInterpreter& interpreter) : interpreter(interpreter) {}

ScriptActions& BuiltinFunctions::actions() const {
    // Throws std::logic_error rather than a syntax error, so it passes through eval's handler to
    // eval's caller.
    logicCheck(interpreter.actions != nullptr, "Script functions need a window to act on");
    return *interpreter.actions;
}

void BuiltinFunctions::run(const std::string& name) {
    // A pending multi-press character (or predicted word) becomes final
    // before any other action; typing, stepping through words and
    // accept-char-or-key (which looks at it first) do not take it.
    const bool typing =
        name == "suggest-char" || name.starts_with("predict-") || name == "accept-char-or-key";
    // Runs before the name is matched and before arguments are read. The null test replaces
    // actions() here so that, with no window connected, an unknown name still gets its own syntax
    // error.
    if (!typing && interpreter.actions)
        interpreter.actions->acceptPendingChar();

    if (name == "scroll-home") {
        actions().scrollHome();
    } else if (name == "quit") {
        actions().quit();
    } else if (name == "send-char-dlg") {
        actions().askAndSendChar();
    } else if (name == "send-hex-char-dlg") {
        actions().askAndSendHexChar();
    } else if (name == "send-string-dlg") {
        actions().askAndSendString();
    } else if (name == "cat-dlg") {
        // The argument is read in full before the window is touched, here and in the branches
        // below: a malformed argument throws, and the action does not happen.
        const std::string file = interpreter.getValueAsString();
        actions().showFile(toText(file));
    } else if (name == "toggle") {
        // The variable is written with a leading quote, as in (toggle 'fullscreen), and is
        // compared as a name; nothing is looked up.
        const std::string variable = interpreter.getUnevalSymbolAsString();
        if (variable == "fullscreen")
            actions().toggleFullScreen();
        else if (variable == "hide")
            actions().hideWindow();
        else
            interpreter.syntaxCheck(false,
                                    "Attempt to toggle unknown variable: \"" + variable + "\"");
    } else if (name == "scroll-page") {
        const int pages = interpreter.getValueAsInt();
        actions().scrollPages(pages);
    } else if (name == "scroll-prompt") {
        const int direction = interpreter.getValueAsInt();
        actions().scrollToPrompt(direction);
    } else if (name == "links-menu") {
        actions().chooseLink();
    } else if (name == "zoom") {
        const int steps = interpreter.getValueAsInt();
        actions().zoom(steps);
    } else if (name == "predict-key") {
        const std::string letters = interpreter.getValueAsString();
        actions().predictKey(toText(letters));
    } else if (name == "predict-next" || name == "predict-erase") {
        // With no word being typed, the key named (if any) is sent instead.
        std::string key;
        // The key is optional, so the next character decides: in (predict-next "Down") a double
        // quote follows and the key is read, in (predict-next) the parenthesis follows and key
        // stays empty.
        interpreter.skipSpace();
        if (interpreter.nextChar() == '"')
            key = interpreter.getValueAsString();
        // The key has to be read before this call, because the read position must reach the
        // parenthesis even when the key turns out not to be needed.
        const bool done =
            name == "predict-next" ? actions().predictNext() : actions().predictErase();
        if (!done && !key.empty())
            interpreter.syntaxCheck(actions().sendKey(toText(key)), "Unknown key: \"" + key + "\"");
    } else if (name == "suggest-char") {
        const std::string chars = interpreter.getValueAsString();
        actions().suggestChar(toText(chars));
    } else if (name == "shift-lock_caps-lock") {
        actions().shiftLockCapsLock();
    } else if (name == "send") {
        const std::string text = interpreter.getValueAsString();
        actions().send(toText(text));
    } else if (name == "toggle-kbd-mode") {
        const std::string mode = interpreter.getValueAsString();
        actions().toggleKbdMode(toText(mode));
    } else if (name == "send-key") {
        const std::string key = interpreter.getValueAsString();
        // sendKey does the work and its result is the check: false means that the name is no key,
        // and the error then carries the name.
        interpreter.syntaxCheck(actions().sendKey(toText(key)), "Unknown key: \"" + key + "\"");
    } else if (name == "accept-char-or-key") {
        const std::string key = interpreter.getValueAsString();
        // This is why the function is exempt from the acceptance at the top: had the character
        // been taken there, charProposed could no longer tell the two cases apart. With a
        // character proposed, the key is read but not sent.
        if (interpreter.actions && actions().charProposed())
            actions().acceptPendingChar();
        else
            interpreter.syntaxCheck(actions().sendKey(toText(key)), "Unknown key: \"" + key + "\"");
    } else if (name == "one-shot") {
        const std::string modifier = interpreter.getValueAsString();
        interpreter.syntaxCheck(actions().oneShot(toText(modifier)),
                                "Unknown modifier: \"" + modifier + "\"");
    } else if (name == "pick-char" || name == "pick-key") {
        QStringList pages;
        // At least one page is required. The comma expression first skips blanks, then looks for
        // another opening quote, so (pick-char "abc" "def") gives two pages and stops at the
        // parenthesis.
        do
            pages << toText(interpreter.getValueAsString());
        while ((interpreter.skipSpace(), interpreter.nextChar() == '"'));
        if (name == "pick-char")
            actions().pickChar(pages);
        else
            actions().pickKey(pages);
    } else if (name == "pick-control") {
        // Three separate statements fix the reading order; as arguments of one call the strings
        // could be read in any order, since C++ leaves that open.
        const QString cells = toText(interpreter.getValueAsString());
        const QString held = toText(interpreter.getValueAsString());
        const QString arrows = toText(interpreter.getValueAsString());
        actions().pickControl(cells, held, arrows);
    } else if (name == "write-screen") {
        const std::string file = interpreter.getValueAsString();
        writeScreen(actions().screenText(), file);
    } else if (name == "show-message") {
        const std::string text = interpreter.getValueAsString();
        actions().report(toText(text));
    } else if (name == "paste") {
        actions().pasteClipboard();
    } else if (name == "menu") {
        // The second string is itself script text. It is handed over as text and not run here.
        const std::string path = interpreter.getValueAsString();
        const std::string script = interpreter.getValueAsString();
        actions().addMenuItem(toText(path), toText(script));
    } else if (name == "search-dlg") {
        actions().askAndSearch();
    } else if (name == "search") {
        const std::string text = interpreter.getValueAsString();
        // The detour through QString converts Latin-1 to UTF-8, the form search expects: byte 0xE9
        // becomes the two bytes 0xC3 0xA9.
        actions().search(toText(text).toStdString());
    } else if (name == "search-next") {
        const int direction = interpreter.getValueAsInt();
        actions().searchNext(direction);
    } else {
        // Reached by any name not matched above; the exception ends the script, so functions after
        // this one do not run.
        interpreter.syntaxCheck(false, "Unknown function: \"" + name + "\"");
    }
}
