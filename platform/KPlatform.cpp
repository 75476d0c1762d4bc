#include "platform/KPlatform.h"

#include "platform/KPlatformTime.h"

#include <SDL.h>
#include <atomic>
#include <csignal>
#include <ctime>
#include <cstring>
#include <sched.h>
#include <unistd.h>
#include <x86intrin.h>

namespace {

std::atomic<bool> g_SignalQuit{false};
// When the run's first quit signal arrived (monotonic nanoseconds), 0 before.
std::atomic<int64_t> g_FirstQuitSignalNs{0};
// The last quit signal's number, for the exit status of a forced end.
std::atomic<int> g_LastQuitSignal{SIGTERM};
bool g_Initialised = false;

// Signals this close to the first are the same request delivered twice:
// timeout(1) signals both the program and its process group, a terminal's
// Ctrl+C reaches every process of the foreground group.
constexpr int64_t kSameRequestNs = 500'000'000;

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free &&
                  std::atomic<int64_t>::is_always_lock_free,
              "signal handlers may only touch lock-free atomics");

// Async-signal-safe: clock_gettime, write and _exit only.
int64_t MonotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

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
    const int64_t now = MonotonicNs();
    int64_t first = 0;
    if (g_FirstQuitSignalNs.compare_exchange_strong(first, now)) {
        g_LastQuitSignal.store(signal);
        alarm(KPlatform::QuitGraceSeconds);
    } else if (now - first >= kSameRequestNs) {
        g_LastQuitSignal.store(signal);
        EndNow("a second quit signal arrived\n");
    }
    g_SignalQuit.store(true, std::memory_order_release);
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

void KPlatform::ResetQuitSignals()
{
    if (!g_SignalQuit.load(std::memory_order_acquire))
        g_FirstQuitSignalNs.store(0);
}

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
