#pragma once
// A fuzz body is written once and built two ways: as libFuzzer's entry point in
// the fuzz executables (fuzz/Fuzz<Name>.cpp -> fuzz_<Name>), and as a function
// that registers itself with the test suite, which replays the checked-in corpus
// fuzz/corpus/<Name>/ on every build.
#include <cstddef>
#include <cstdint>

#ifdef KILN_FUZZ_ENTRY
#define KILN_FUZZ_TARGET(name) extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
#else
using KFuzzFunction = int (*)(const uint8_t* data, size_t size);
// Defined by the test suite's corpus replay.
void KRegisterFuzzTarget(const char* name, KFuzzFunction function);
struct KFuzzRegistrar {
    KFuzzRegistrar(const char* name, KFuzzFunction function) { KRegisterFuzzTarget(name, function); }
};
#define KILN_FUZZ_TARGET(name)                                               \
    int KFuzz_##name(const uint8_t* data, size_t size);                      \
    static const KFuzzRegistrar s_FuzzRegistrar_##name(#name, KFuzz_##name); \
    int KFuzz_##name(const uint8_t* data, size_t size)
#endif
