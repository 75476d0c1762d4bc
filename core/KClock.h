#pragma once
// The engine's high-resolution timer record. One process-wide instance is the
// engine clock (RealTime, frame lengths); the application keeps another as the
// session clock. A frozen clock reports intervals of zero.
#include <cstdint>

class KClock {
public:
    // Reads the frequency and the counter; false when the machine has none
    // (the fields then stay zero and every interval is 0).
    bool Start();
    void Update();

    double GetInterval() const { return Interval; }
    double GetTimeSinceStart() const { return double(LastCount - StartCount) * SecondsPerCount; }
    void SetFrozen(bool frozen) { Frozen = frozen; }

    static KClock& Engine();

private:
    uint64_t StartCount = 0;
    uint64_t LastCount = 0;
    double SecondsPerCount = 0.0;
    double Interval = 0.0;
    bool Frozen = false;
};
