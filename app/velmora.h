#pragma once

class TextCodec;

// Writes the three version lines to standard output.
void version();
// Writes the help text to standard output.
void help();

// The program: options, version and help, then the terminal. Returns the exit code.
int velmoraMain(int argc, char** argv);

namespace opts {
extern const char* const ioEncoding;
// The process-wide UTF-8 codec for every conversion between the child's bytes and window text.
extern TextCodec* const textCodec;
TextCodec* getTextCodec();
} // namespace opts
