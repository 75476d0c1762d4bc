#include "platform/KPlatformTime.h"

#include <ctime>

// The kernel's record of a process's start (/proc/self/stat) is its fork, and
// an exec keeps it: a game started by a script that builds and then execs it
// would count the build as its own start-up. So the program notes its own
// start the moment its code first runs, before any other initialiser of the
// executable; only the dynamic loader's work before that goes uncounted.
namespace {

double MonotonicSeconds()
{
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        return -1.0;
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double ProgramStartSeconds = -1.0;

__attribute__((constructor(101))) void NoteProgramStart() { ProgramStartSeconds = MonotonicSeconds(); }

} // namespace

double KPlatform::ProcessAgeSeconds()
{
    const double now = MonotonicSeconds();
    if (ProgramStartSeconds < 0.0 || now < 0.0)
        return -1.0;
    return now - ProgramStartSeconds;
}
