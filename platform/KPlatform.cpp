#include "platform/KPlatform.h"

#include "platform/KPlatformTime.h"

#include <SDL.h>
#include <atomic>
#include <csignal>
#include <sched.h>
#include <x86intrin.h>

namespace {

std::atomic<bool> g_SignalQuit{false};
bool g_Initialised = false;

void OnQuitSignal(int) { g_SignalQuit.store(true, std::memory_order_release); }

void InstallQuitSignals()
{
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

} // namespace

namespace KPlatform {
bool TakeSignalQuit() { return g_SignalQuit.exchange(false, std::memory_order_acq_rel); }
} // namespace KPlatform

bool KPlatform::IsQuitSignalled() { return g_SignalQuit.load(std::memory_order_acquire); }

bool KPlatform::Init()
{
    if (g_Initialised)
        return true;
    // SDL's own handlers would also map the signals to SDL_QUIT, but only while
    // its event loop runs; ours work before the window exists too.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0)
        return false;
    InstallQuitSignals();
    g_Initialised = true;
    return true;
}

void KPlatform::Shutdown()
{
    if (!g_Initialised)
        return;
    SDL_Quit();
    g_Initialised = false;
}

uint64_t KPlatform::Counter() { return SDL_GetPerformanceCounter(); }
uint64_t KPlatform::CounterFrequency() { return SDL_GetPerformanceFrequency(); }
void KPlatform::YieldThread() { sched_yield(); }
uint64_t KPlatform::CpuTimestamp() { return __rdtsc(); }
