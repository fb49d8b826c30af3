#include "script/BuiltinFunctions.h"

#include "app/utils.h"
#include "input/Input.h"
#include "screen/view/TextArea.h"
#include "script/ScriptInterpreter.h"
#include "window/MainWindow.h"

#include <QFile>
#include <QString>

namespace {

// Script strings become window text one character per byte, ending at the first NUL.
QString toText(const std::string& bytes) {
    return QString::fromLatin1(bytes.c_str());
}

// The live screen as UTF-8 text, one line per row, trailing blanks cut;
// readable by its owner only, as the output log is.
void writeScreen(const TextArea& screen, const std::string& name) {
    QFile file(QString::fromLocal8Bit(name.c_str()));
    runtimeCheck(
        file.open(QIODevice::WriteOnly | QIODevice::Truncate,
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner),
        ("Screen isn't written to \"" + name + "\": " + file.errorString().toStdString()).c_str());
    const std::string text = screen.terminal().screenText();
    runtimeCheck(
        file.write(text.data(), qint64(text.size())) == qint64(text.size()),
        ("Screen isn't written to \"" + name + "\": " + file.errorString().toStdString()).c_str());
}

} // namespace

BuiltinFunctions::BuiltinFunctions(ScriptInterpreter& interpreter) : interpreter(interpreter) {}

MainWindow& BuiltinFunctions::window() const {
    logicCheck(interpreter.window != nullptr, "Script functions need a window to act on");
    return *interpreter.window;
}

void BuiltinFunctions::run(const std::string& name) {
    // A pending multi-press character becomes final before any other action.
    if (name != "suggest-char" && interpreter.window)
        interpreter.window->input.slotAcceptLast();

    if (name == "scroll-home") {
        window().slotHome();
    } else if (name == "quit") {
        window().slotQuitApp();
    } else if (name == "send-char-dlg") {
        window().slotSendChar();
    } else if (name == "send-hex-char-dlg") {
        window().slotSendHexChar();
    } else if (name == "send-string-dlg") {
        window().slotSendString(QString());
    } else if (name == "cat-dlg") {
        const std::string file = interpreter.getValueAsString();
        window().slotCatDlg(toText(file));
    } else if (name == "toggle") {
        const std::string variable = interpreter.getUnevalSymbolAsString();
        if (variable == "fullscreen")
            window().setFullScreenMode(!window().getFullScreenMode());
        else if (variable == "hide")
            window().slotHide();
        else
            interpreter.syntaxCheck(false,
                                    "Attempt to toggle unknown variable: \"" + variable + "\"");
    } else if (name == "scroll-page") {
        const int pages = interpreter.getValueAsInt();
        window().textArea->scrollDeltaPages(pages);
    } else if (name == "suggest-char") {
        const std::string chars = interpreter.getValueAsString();
        window().input.suggestChar(toText(chars));
    } else if (name == "shift-lock_caps-lock") {
        window().input.shiftLockCapsLock();
    } else if (name == "send") {
        const std::string text = interpreter.getValueAsString();
        window().send(toText(text));
    } else if (name == "toggle-kbd-mode") {
        const std::string mode = interpreter.getValueAsString();
        window().toggleKbdMode(toText(mode));
    } else if (name == "write-screen") {
        const std::string file = interpreter.getValueAsString();
        writeScreen(*window().textArea, file);
    } else if (name == "menu") {
        const std::string path = interpreter.getValueAsString();
        const std::string script = interpreter.getValueAsString();
        window().addMenuItem(toText(path), toText(script));
    } else {
        interpreter.syntaxCheck(false, "Unknown function: \"" + name + "\"");
    }
}
