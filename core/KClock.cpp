/*
 * Turns the platform's counter into seconds: Start fixes the scale and the origin, and each Update
 * measures from the one before.
 */
#include "core/KClock.h"

#include "platform/KPlatformTime.h"

bool KClock::Start()
{
    uint64_t frequency = KPlatform::CounterFrequency();
    if (frequency == 0)
        return false;
    SecondsPerCount = 1.0 / double(frequency);
    StartCount = LastCount = KPlatform::Counter();
    Interval = 0.0;
    return true;
}

void KClock::Update()
{
    if (SecondsPerCount == 0.0)
        return;
    uint64_t now = KPlatform::Counter();
    Interval = Frozen ? 0.0 : double(now - LastCount) * SecondsPerCount;
    // Moves on while frozen too, so the first interval after thawing leaves the pause out.
    LastCount = now;
}

KClock& KClock::Engine()
{
    static KClock engineClock;
    return engineClock;
}
