/*
 * Keeps one locked random state for the whole process, so threads draw from a single sequence and
 * passing RandState's value to Srand resumes it.
 */
#include "platform/KPlatformRandom.h"

#include <mutex>

namespace {
std::mutex g_RandLock;
uint32_t g_RandState = 1; // the C library starts as if seeded with 1
KPlatform::KRandCheckpointHook g_CheckpointHook = nullptr;
} // namespace

void KPlatform::Srand(uint32_t seed)
{
    std::lock_guard<std::mutex> guard(g_RandLock);
    g_RandState = seed;
}

int KPlatform::Rand()
{
    std::lock_guard<std::mutex> guard(g_RandLock);
    // Unsigned arithmetic wraps modulo 2^32. From state 1 this gives 2745024, whose upper half
    // makes the first result 41.
    g_RandState = g_RandState * 214013u + 2531011u;
    return int((g_RandState >> 16) & 0x7FFF);
}

uint32_t KPlatform::RandState()
{
    std::lock_guard<std::mutex> guard(g_RandLock);
    return g_RandState;
}

void KPlatform::SetRandCheckpointHook(KRandCheckpointHook hook) { g_CheckpointHook = hook; }

void KPlatform::RandCheckpoint()
{
    if (g_CheckpointHook)
        g_CheckpointHook();
}
