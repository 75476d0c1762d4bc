/*
 * Keeps one heap-allocated profiler, made on first use, and feeds it from scope objects whose
 * destructors add their elapsed counts as seconds.
 */
#include "core/KProfiler.h"

#include "platform/KPlatformTime.h"

namespace {
KProfiler* g_Instance = nullptr;
} // namespace

KProfiler& KProfiler::Instance()
{
    if (!g_Instance)
        g_Instance = new KProfiler();
    return *g_Instance;
}

// Lets a caller ask without creating the profiler, which Instance would do.
bool KProfiler::Exists() { return g_Instance != nullptr; }

void KProfiler::Destroy()
{
    delete g_Instance;
    g_Instance = nullptr;
}

void KProfiler::AddTime(KNameId scope, double seconds) { Totals[scope] += seconds; }

double KProfiler::GetTotal(KNameId scope) const
{
    // Looks up with find because operator[] would add an entry for an unknown scope.
    auto found = Totals.find(scope);
    return found == Totals.end() ? 0.0 : found->second;
}

KProfileScope::KProfileScope(KNameId scope) : Scope(scope), StartCount(KPlatform::Counter()) {}

KProfileScope::~KProfileScope()
{
    double seconds = double(KPlatform::Counter() - StartCount) / double(KPlatform::CounterFrequency());
    KProfiler::Instance().AddTime(Scope, seconds);
}
