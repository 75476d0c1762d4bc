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
// Seconds since this program's code first ran (after the dynamic loader, not
// at the fork or an earlier exec of the same process); negative where the
// system has no monotonic clock.
double ProcessAgeSeconds();

} // namespace KPlatform
