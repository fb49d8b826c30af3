#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

// What the fuzz targets of the program need once per process, and the
// tests that replay their inputs too: diagnostics that go nowhere, dialogs
// that cancel themselves, a private runtime directory for the local channel,
// and a private working directory in which the inputs' file names resolve.
class FuzzEnvironment {
public:
    static void setUp();
    static QString workDir();

    // Whether an input may name a file outside the working directory: a
    // "/" in it, or a "\x2f" escape that becomes one. Such inputs are
    // skipped, so that no input reads a device such as /dev/zero forever.
    static bool mayLeaveWorkDir(const uint8_t* data, size_t size);
};
