#include "platform/KPlatform.h"

#include "platform/KPlatformTime.h"

#include <SDL.h>
#include <atomic>
#include <csignal>
#include <cstring>
#include <sched.h>
#include <unistd.h>
#include <x86intrin.h>

namespace {

std::atomic<bool> g_SignalQuit{false};
// Signals of this run: the second ends the process.
std::atomic<int> g_QuitSignals{0};
// The last quit signal's number, for the exit status of a forced end.
std::atomic<int> g_LastQuitSignal{SIGTERM};
bool g_Initialised = false;

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "signal handlers may only touch lock-free atomics");

// Async-signal-safe: write and _exit only.
[[noreturn]] void EndNow(const char* why)
{
    const char prefix[] = "Ending at once: ";
    ssize_t ignored = write(STDERR_FILENO, prefix, sizeof(prefix) - 1);
    ignored = write(STDERR_FILENO, why, strlen(why));
    (void)ignored;
    _exit(128 + g_LastQuitSignal.load());
}

void OnQuitSignal(int signal)
{
    g_LastQuitSignal.store(signal);
    if (g_QuitSignals.fetch_add(1) >= 1)
        EndNow("a second quit signal arrived\n");
    g_SignalQuit.store(true, std::memory_order_release);
    alarm(KPlatform::QuitGraceSeconds);
}

void OnQuitGraceOver(int)
{
    if (g_SignalQuit.load(std::memory_order_acquire))
        EndNow("a quit signal was not taken in time (the program was loading or stuck)\n");
}

void InstallQuitSignals()
{
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    struct sigaction grace {};
    grace.sa_handler = OnQuitGraceOver;
    sigemptyset(&grace.sa_mask);
    sigaction(SIGALRM, &grace, nullptr);
}

} // namespace

namespace KPlatform {
bool TakeSignalQuit()
{
    if (!g_SignalQuit.exchange(false, std::memory_order_acq_rel))
        return false;
    // Taken: the ordinary quit path runs and saves; only a second signal cuts it short.
    alarm(0);
    return true;
}
} // namespace KPlatform

void KPlatform::ResetQuitSignals() { g_QuitSignals.store(g_SignalQuit.load(std::memory_order_acquire) ? 1 : 0); }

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
