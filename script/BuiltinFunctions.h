#pragma once

#include <string>

class ScriptActions;
class ScriptInterpreter;

// The built-in functions of the script language: each reads its arguments
// through the interpreter's readers and acts through the window's actions.
class BuiltinFunctions {
public:
    explicit BuiltinFunctions(ScriptInterpreter& interpreter);

    // Runs the function called name; the interpreter stands just after the
    // white space behind the name.
    void run(const std::string& name);

private:
    ScriptActions& actions() const;

    ScriptInterpreter& interpreter;
};
