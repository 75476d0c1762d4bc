#pragma once
// Facts about threads the standard library does not give.
#include <thread>

namespace KPlatform {

// Processor time the running thread has used so far, in seconds; 0 when the
// system cannot tell.
double ThreadCpuSeconds(std::thread& thread);
// The same for the calling thread.
double CurrentThreadCpuSeconds();

} // namespace KPlatform
