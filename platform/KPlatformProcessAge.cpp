#include "platform/KPlatformTime.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <unistd.h>

// The kernel keeps the process's start in clock ticks since boot (field 22 of
// /proc/self/stat); the boot-time clock gives "now" on the same scale.
double KPlatform::ProcessAgeSeconds()
{
    FILE* file = fopen("/proc/self/stat", "r");
    if (!file)
        return -1.0;
    char text[1024];
    size_t length = fread(text, 1, sizeof(text) - 1, file);
    fclose(file);
    text[length] = '\0';
    // The command name may hold spaces and parentheses: fields count from the last ')'.
    const char* field = strrchr(text, ')');
    unsigned long long startTicks = 0;
    if (!field || sscanf(field + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu",
                         &startTicks) != 1)
        return -1.0;
    long ticksPerSecond = sysconf(_SC_CLK_TCK);
    timespec now{};
    if (ticksPerSecond <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return -1.0;
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9 - double(startTicks) / double(ticksPerSecond);
}
