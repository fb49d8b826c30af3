/*
 * Parses and runs scripts of the form (name arguments) (name arguments) in one pass, with no
 * syntax tree in between. eval installs the script as text and pos, processList walks the
 * parentheses, and getFunctionEval hands each name to BuiltinFunctions, which calls back into the
 * readers here. All readers share text and pos, so each must leave pos just behind what it
 * consumed. A syntax error unwinds to eval, which logs it; functions that ran before the error are
 * not undone.
 */
#include "script/ScriptInterpreter.h"

#include "app/diagnostics/utils.h"
#include "options/Options.h"
#include "script/BuiltinFunctions.h"

#include <charconv>

namespace {

// Character classes of the "C" locale; bytes above 127 are in none of them.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isSymbolChar(char c) {
    return isLetter(c) || isDigit(c) || c == '-' || c == '_';
}

// The marker goes behind the character at pos: for "(foo) (quit)" with pos 4 the text shows as
// "(foo)[<--] (quit)". With pos at or past the end, the script is left out, which also keeps
// substr within its range.
std::string composeMessage(const std::string& reason, const std::string& text, std::size_t pos) {
    std::string message = "ScriptInterpreter::EvalException: " + reason;
    if (!text.empty() && pos < text.size())
        message += " when interpreting \"" + text.substr(0, pos + 1) + "[<--]" +
                   text.substr(pos + 1) + "\"";
    return message;
}

} // namespace

ScriptInterpreter::SyntaxException::SyntaxException(const std::string& reason,
                                                    const std::string& text, std::size_t pos)
    : std::runtime_error(composeMessage(reason, text, pos)), reason(reason), text(text), pos(pos) {}

ScriptInterpreter::SyntaxException::~SyntaxException() = default;

ScriptInterpreter::ScriptInterpreter() {
    // nextChar yields endChar at the end of the text. If that counted as white space, skipSpace
    // would never stop.
    logicCheck(!isSpace(endChar), "This program's writer glitch");
}

void ScriptInterpreter::connect(ScriptActions* target) {
    // The pointer is stored without taking ownership; null disconnects the window.
    actions = target;
}

void ScriptInterpreter::eval(const std::string& script) {
    // A function may run another script before it returns (a key typed into
    // a dialog it opened): the outer one goes on where it stood.
    struct Resume {
        // The destructor restores the outer script on every way out, including exceptions that the
        // handler below does not catch.
        ScriptInterpreter& self;
        std::string text;
        std::size_t pos;
        ~Resume() {
            self.text = std::move(text);
            self.pos = pos;
        }
    } resume{*this, std::move(text), pos};
    text = script;
    pos = 0;
    try {
        // Only a script of length zero is an error; one made of blanks passes and does nothing.
        syntaxCheck(!text.empty(), "Nothing to process");
        processList();
    } catch (const SyntaxException& e) {
        printMessage(e.what(), "WARN");
    }
}

char ScriptInterpreter::nextChar() const {
    // A NUL byte inside the script looks the same as the end here, so code that must tell them
    // apart asks isEndOfInput.
    return pos < text.size() ? text[pos] : endChar;
}

void ScriptInterpreter::goNext() {
    ++pos;
}

bool ScriptInterpreter::isEndOfInput() const {
    return pos >= text.size();
}

void ScriptInterpreter::skipSpace() {
    while (isSpace(nextChar()))
        goNext();
}

void ScriptInterpreter::syntaxCheck(bool ok, const char* reason) const {
    if (!ok)
        throw SyntaxException(reason, text, pos);
}

void ScriptInterpreter::syntaxCheck(bool ok, const std::string& reason) const {
    syntaxCheck(ok, reason.c_str());
}

int ScriptInterpreter::getValueAsInt() {
    skipSpace();
    const std::size_t start = pos;
    if (nextChar() == '-')
        goNext();
    // Rejects a lone minus sign, and a plus sign as well.
    syntaxCheck(isDigit(nextChar()), "Number starts with a digit");
    while (isDigit(nextChar()))
        goNext();
    int value = 0;
    const char* first = text.data() + start;
    const char* last = text.data() + pos;
    // Converts exactly the characters scanned, sign included: for "-12)" the range is "-12" and
    // the parenthesis stays unread. A number too large for int sets error and is reported instead
    // of wrapping.
    const auto [end, error] = std::from_chars(first, last, value);
    syntaxCheck(error == std::errc() && end == last, "Something's wrong with your number");
    return value;
}

std::string ScriptInterpreter::getValueAsString() {
    skipSpace();
    syntaxCheck(nextChar() == '"', "<double quotes> expected as string constant start");
    goNext();
    const std::size_t start = pos;
    while (!isEndOfInput() && nextChar() != '"') {
        // A backslash takes the next character along, so an escaped quote does not end the string.
        // A backslash as the last character moves pos past the end, which is why isEndOfInput
        // tests with >=.
        if (nextChar() == '\\')
            goNext();
        goNext();
    }
    syntaxCheck(!isEndOfInput(), "<double quotes> expected as string constant end");
    const std::string raw = text.substr(start, pos - start);
    goNext();
    // Escapes are translated only after the end is found; translating first would make an escaped
    // quote look like the closing one.
    return opts::translateEscSeqBackslash(raw);
}

std::string ScriptInterpreter::getSymbolAsString() {
    skipSpace();
    syntaxCheck(isLetter(nextChar()), "Symbol name starts with alphabetic character");
    const std::size_t start = pos;
    while (isSymbolChar(nextChar()))
        goNext();
    return text.substr(start, pos - start);
}

std::string ScriptInterpreter::getUnevalSymbolAsString() {
    // No blanks are skipped before the quote; getFunctionEval has already done so behind the
    // function's name.
    syntaxCheck(nextChar() == '\'', "' expected at start of unevaluated symbol expression");
    goNext();
    return getSymbolAsString();
}

void ScriptInterpreter::processList() {
    skipSpace();
    // pos is at most text.size() here, as compare requires. The word nil stands for an empty list
    // and ends the script.
    if (text.compare(pos, 3, "nil") == 0) {
        pos += 3;
        skipSpace();
        return;
    }
    while (!isEndOfInput()) {
        syntaxCheck(nextChar() == '(', "\"(\" expected");
        goNext();
        getFunctionEval();
        // The function has already acted when this is checked, so an absent parenthesis stops the
        // rest of the script but takes nothing back.
        syntaxCheck(nextChar() == ')', "\")\" expected");
        goNext();
        skipSpace();
    }
}

void ScriptInterpreter::getFunctionEval() {
    const std::string name = getSymbolAsString();
    skipSpace();
    BuiltinFunctions functions(*this);
    functions.run(name);
}
