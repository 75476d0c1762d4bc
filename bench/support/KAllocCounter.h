#pragma once
// Counts every heap allocation the benchmark program makes (operator new is
// replaced for the whole executable), so a benchmark can show that a steady
// frame allocates nothing: read the count before and after a run of frames.
#include <cstdint>

uint64_t KAllocationCount();
