/*
 * Reads the processor time of a given thread or the calling one from POSIX clocks, giving 0 when
 * the clock cannot be had or read.
 */
#include "platform/KPlatformThread.h"

#include <pthread.h>
#include <time.h>

namespace {

double ClockSeconds(clockid_t clock)
{
    timespec now{};
    if (clock_gettime(clock, &now) != 0)
        return 0.0;
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

} // namespace

double KPlatform::ThreadCpuSeconds(std::thread& thread)
{
    clockid_t clock{};
    // joinable is tested first, because a joined or detached std::thread has no handle to ask
    // about.
    if (!thread.joinable() || pthread_getcpuclockid(thread.native_handle(), &clock) != 0)
        return 0.0;
    return ClockSeconds(clock);
}

double KPlatform::CurrentThreadCpuSeconds() { return ClockSeconds(CLOCK_THREAD_CPUTIME_ID); }
