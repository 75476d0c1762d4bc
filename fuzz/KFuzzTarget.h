#pragma once
// A fuzz body is written once and built two ways: as libFuzzer's entry point in
// the fuzz executables, and as a named function the test suite calls to replay
// the checked-in corpus (so every build exercises the seeds).
#include <cstddef>
#include <cstdint>

#ifdef KILN_FUZZ_ENTRY
#define KILN_FUZZ_TARGET(name) extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
#else
#define KILN_FUZZ_TARGET(name) int KFuzz_##name(const uint8_t* data, size_t size)
#endif
