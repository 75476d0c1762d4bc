#pragma once
// A tick target is anything the tick registry updates: entities, managers,
// fonts. It names the kinds it ticks on (a mask of KTickKind bits) and is
// registered for them from construction to destruction.
#include <cstdint>

enum KTickKind : uint8_t {
    KTickEngineFrame = 1, // every loop iteration, on the frame clock
    KTickGameStep = 2,    // every fixed game step, on the game clock
    KTickFrame = 4,       // once per drawn frame, after the steps
};

class KTickTarget {
public:
    explicit KTickTarget(uint8_t kindMask);
    virtual ~KTickTarget();
    KTickTarget(const KTickTarget&) = delete;
    KTickTarget& operator=(const KTickTarget&) = delete;

    virtual void Update(float dt, int kind) = 0;
    virtual void PostUpdate(float dt, int kind) = 0;
    // Lower values tick first.
    virtual int GetPriority() const { return Priority; }
    virtual void SetPriority(int priority) { Priority = priority; }

    uint8_t GetKindMask() const { return KindMask; }

private:
    uint8_t KindMask;
    int Priority = 0;
};
