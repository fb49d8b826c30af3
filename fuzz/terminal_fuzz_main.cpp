// The libFuzzer entry of a target of the terminal model, which needs no Qt:
// FUZZER_HEADER and FUZZER_CLASS name its driver (see fuzz/CMakeLists.txt,
// and run_all.sh for building and running).
#include FUZZER_HEADER

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FUZZER_CLASS::run(data, size);
}
