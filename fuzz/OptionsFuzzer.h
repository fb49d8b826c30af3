#pragma once

#include <cstddef>
#include <cstdint>

// Reads arbitrary configuration through a fresh OptionsImpl per input. The
// input is parts separated by NUL bytes: the command line (one argument a
// line, after the program name), the main configuration file, then up to
// eight more files named c1 ... c8 that conf-file lines can name, in chains
// and cycles. A parse either fails with an exception derived from
// std::exception or leaves a registry in which every option reads with its
// declared type, every file read is distinct and has its viewing entry, and
// the command after "-e" ends with the null entry. A broken rule aborts.
// Returns -1 for an input that is skipped (see FuzzEnvironment).
class OptionsFuzzer {
public:
    static int run(const uint8_t* data, size_t size);
};
