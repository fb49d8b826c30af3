#pragma once

// Writes the three version lines to standard output.
void version();
// Writes the help text to standard output.
void help();

// The program: options, version and help, then the terminal. Returns the exit code.
int velmoraMain(int argc, char** argv);
