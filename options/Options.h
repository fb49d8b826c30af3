#pragma once

#include "options/Scripts.h"
#include "options/Settings.h"

#include <string>

// The only way the rest of the program reaches the option registry.
namespace opts {

void parse(int argc, char** argv, const std::string& confFile);
void help();

bool isVarSpecified(const std::string& name);
// Whether the option still has its default: no source gave it a value.
bool isVarDefault(const std::string& name);

// Whether a command-line word ("--font") is an option that reads its value
// from the next word; false for "--font=x", unknown names and other words.
bool takesNextWord(const std::string& word);

// T must be exactly the option's declared type; string values come back
// escape-translated, with "${MYPATH}" replaced by the program directory.
template <class T> T getVarAs(const std::string& name);

// Every option's value, made once by parse: what the program's parts are built with.
const Settings& settings();
// The bindings and start-up expressions parse read, for the window to own.
Scripts scripts();

bool haveKeyAction(const std::string& key);
// The binding of key as configured; an empty one is inserted when there is none.
std::string& getKeyAction(const std::string& key);

// The oldest start-up expression, or "" when none is left.
std::string toEvalQueuePop();

bool isExecSpecified();
// The command after "-e", ending with the null entry; null without "-e".
char** getExec();

std::string getProgramDir();
std::string translateEscSeqBackslash(std::string text);

} // namespace opts
