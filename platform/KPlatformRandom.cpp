#include "platform/KPlatformRandom.h"

#include <mutex>

namespace {
std::mutex g_RandLock;
uint32_t g_RandState = 1; // the C library starts as if seeded with 1
} // namespace

void KPlatform::Srand(uint32_t seed)
{
    std::lock_guard<std::mutex> guard(g_RandLock);
    g_RandState = seed;
}

int KPlatform::Rand()
{
    std::lock_guard<std::mutex> guard(g_RandLock);
    g_RandState = g_RandState * 214013u + 2531011u;
    return int((g_RandState >> 16) & 0x7FFF);
}
