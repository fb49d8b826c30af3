#pragma once

#include <string>

class MainWindow;
class ScriptInterpreter;

// The thirteen built-in functions of the script language: each reads its
// arguments through the interpreter's readers and acts on the window.
class BuiltinFunctions {
public:
    explicit BuiltinFunctions(ScriptInterpreter& interpreter);

    // Runs the function called name; the interpreter stands just after the
    // white space behind the name.
    void run(const std::string& name);

private:
    MainWindow& window() const;

    ScriptInterpreter& interpreter;
};
