#pragma once
#include <cstdint>

namespace KPlatform {

// The high-resolution counter and its frequency in counts per second.
uint64_t Counter();
uint64_t CounterFrequency();
// Gives the rest of the time slice to other ready threads; never sleeps.
void YieldThread();
// Reads the processor's time-stamp counter (0 where there is none).
uint64_t CpuTimestamp();
// Seconds since this process was started (exec), to the kernel's clock tick
// (10 ms); negative where the system does not say.
double ProcessAgeSeconds();

} // namespace KPlatform
