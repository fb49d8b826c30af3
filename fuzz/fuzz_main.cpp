// The libFuzzer entry of one target: FUZZER_HEADER and FUZZER_CLASS name its
// driver (see fuzz/CMakeLists.txt, and run_all.sh for building and running).
#include FUZZER_HEADER

#include "fuzz/FuzzEnvironment.h"

#include <QApplication>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    FuzzEnvironment::setUp();
    // Never destroyed: at exit, after libFuzzer's last run, Qt's thread
    // storage is gone before a static application would be.
    static QApplication* const application = new QApplication(*argc, *argv);
    Q_UNUSED(application);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FUZZER_CLASS::run(data, size);
}
