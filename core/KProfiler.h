#pragma once
// The profiler: a frame counter and named timing scopes that add up the time
// spent inside them, for the console's dumps. Main thread only.
#include "content/KNameTable.h"

#include <cstdint>
#include <map>

class KProfiler {
public:
    static KProfiler& Instance();
    static bool Exists();
    static void Destroy();

    void NextFrame() { ++Frame; }
    uint64_t GetFrame() const { return Frame; }
    void AddTime(KNameId scope, double seconds);
    double GetTotal(KNameId scope) const;

private:
    uint64_t Frame = 0;
    std::map<KNameId, double> Totals;
};

// Adds the time between construction and destruction to a named scope.
class KProfileScope {
public:
    explicit KProfileScope(KNameId scope);
    ~KProfileScope();

private:
    KNameId Scope;
    uint64_t StartCount;
};
