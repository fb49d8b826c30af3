#pragma once

#include <stdexcept>
#include <string>

class ScriptActions;

// Reads a key binding, menu entry or start-up expression from left to right
// and runs each built-in function as soon as its arguments are read. Syntax
// errors are reported as "WARN" messages; the program goes on.
class ScriptInterpreter {
public:
    class SyntaxException : public std::runtime_error {
    public:
        SyntaxException(const std::string& reason, const std::string& text, std::size_t pos);
        ~SyntaxException() override;

        const std::string reason;
        const std::string text;
        const std::size_t pos;
    };

    ScriptInterpreter();

    // What the built-in functions act on; none: they report an error.
    void connect(ScriptActions* actions);
    void eval(const std::string& script);

private:
    friend class ScriptInterpreterTest;
    friend class BuiltinFunctions;

    char nextChar() const;
    void goNext();
    bool isEndOfInput() const;
    void skipSpace();
    void syntaxCheck(bool ok, const char* reason) const;
    void syntaxCheck(bool ok, const std::string& reason) const;

    int getValueAsInt();
    std::string getValueAsString();
    std::string getSymbolAsString();
    std::string getUnevalSymbolAsString();

    void processList();
    void getFunctionEval();

    ScriptActions* actions = nullptr;
    std::string text;
    std::size_t pos = 0;
    const char endChar = '\0';
};
