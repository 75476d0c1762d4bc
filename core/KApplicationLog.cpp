// What the application records about a run in the session log.
#include "core/KApplication.h"

#include "core/KSessionLog.h"
#include "platform/KPlatformSystem.h"
#include "platform/KPlatformTime.h"

#include <chrono>
#include <climits>
#include <thread>

namespace {

// The CPU speed is time-stamp ticks per second of the high-resolution clock.
// Counting them across a busy-waited second would hold the first frame back by
// that second, so the window opens when the engine boots and closes when the
// start-up section is written; the ratio is the same number. With both ends
// read as tight counter/time-stamp pairs, 50 ms already pins the figure well
// below a megahertz; only a shorter window is topped up (by sleeping).
struct KCpuSample {
    uint64_t Count = 0;
    uint64_t Ticks = 0;
};

constexpr double MinCpuWindowSeconds = 0.05;
KCpuSample CpuWindowStart;

// A counter read and a time-stamp read as close together as three tries give:
// a thread switch between the two would skew a short window.
KCpuSample PairedSample()
{
    KCpuSample best;
    uint64_t bestGap = UINT64_MAX;
    for (int attempt = 0; attempt < 3; ++attempt) {
        uint64_t before = KPlatform::Counter();
        uint64_t ticks = KPlatform::CpuTimestamp();
        uint64_t after = KPlatform::Counter();
        if (after - before < bestGap) {
            bestGap = after - before;
            best.Count = before + (after - before) / 2;
            best.Ticks = ticks;
        }
    }
    return best;
}

int MeasureCpuMhz()
{
    double frequency = double(KPlatform::CounterFrequency());
    if (CpuWindowStart.Count == 0 || frequency <= 0.0)
        CpuWindowStart = PairedSample();
    double elapsed = double(KPlatform::Counter() - CpuWindowStart.Count) / frequency;
    if (elapsed < MinCpuWindowSeconds)
        std::this_thread::sleep_for(std::chrono::duration<double>(MinCpuWindowSeconds - elapsed));
    KCpuSample end = PairedSample();
    double seconds = double(end.Count - CpuWindowStart.Count) / frequency;
    if (seconds <= 0.0)
        return 0;
    return int(double(end.Ticks - CpuWindowStart.Ticks) / seconds / 1e6 + 0.5);
}

int Megabytes(uint64_t bytes) { return int(bytes / 1048576); }

} // namespace

void KApplication::StartCpuSpeedWindow()
{
    CpuWindowStart = PairedSample();
}

void KApplication::LogVersionBanner()
{
    KSessionLog& log = KSessionLog::Instance();
    log.Logf("; %s %s", GetGameName(), GetGameVersion());
    log.Logf("; %s %s", GetEngineName(), GetEngineVersion());
    log.Logf("; %s", KNameText(GetReleaseName()));
    log.Logf("; %s %s", GetLegalLine(), GetAuthor());
    log.Log("");
}

void KApplication::LogSessionStartup()
{
    KSessionLog& log = KSessionLog::Instance();
    log.Log("[User]");
    log.Logf("Computer name hash: 0x%08x", KComputerNameHash(KPlatform::ComputerName()));
    log.Log("");
    log.Log("[SessionStartup]");
    KPlatform::KLocalTime now = KPlatform::LocalTimeNow();
    log.Logf("Date: %s", KFormatUsDate(now.Year, now.Month, now.Day, now.WeekDay).c_str());
    log.Logf("Time: %s", KFormatUsTime(now.Hour, now.Minute, now.Second).c_str());
    int major = 0, minor = 0;
    KPlatform::OsVersion(major, minor);
    log.Logf("OS version: %d.%d", major, minor);
    log.Logf("CPU speed: %d MHz", MeasureCpuMhz());
    log.Logf("Number of CPUs: %d", KPlatform::LogicalCpuCount());
    KPlatform::KMemoryStatus memory;
    if (KPlatform::ReadMemoryStatus(memory)) {
        log.Logf("Percent memory used: %d%%", memory.PercentUsed);
        log.Logf("Total physical memory: %d MB", Megabytes(memory.TotalPhysical));
        log.Logf("Available physical memory: %d MB", Megabytes(memory.AvailablePhysical));
        log.Logf("Total paging file: %d MB", Megabytes(memory.TotalPaging));
        log.Logf("Available paging file: %d MB", Megabytes(memory.AvailablePaging));
        log.Logf("Total virtual memory: %d MB", Megabytes(memory.TotalVirtual));
        log.Logf("Available virtual memory: %d MB", Megabytes(memory.AvailableVirtual));
        log.Logf("Total extended memory: %d MB", Megabytes(memory.AvailableExtendedVirtual));
    } else {
        log.Log("Memory logging failed.");
    }
    log.Logf("Desktop resolution: %dx%d", DesktopWidth, DesktopHeight);
}

void KApplication::LogSessionShutdown()
{
    if (!UploadStats || QuitRequested)
        return;
    KSessionLog& log = KSessionLog::Instance();
    log.Log("");
    log.Log("[SessionShutdown]");
    log.Logf("Session ID: %d", SessionID);
    SessionClock.Update();
    int seconds = int(SessionClock.GetTimeSinceStart());
    log.Logf("Session time: %02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    LogDisplaySizes();
    log.Logf("Tate: %d", Tate);
    log.Logf("Fullscreen: %s", Fullscreen ? "On" : "Off");
    log.Logf("VSync: %s", VSync ? "On" : "Off");

    if (LastPlayedVersion != GetReleaseName())
        SessionID = 0;
    if (WantsStatsUpload() && (!UploadStatsOnceOnly || SessionID == 0)) {
        log.RequestUpload(MakeStatsUpload());
    }
}

void KApplication::LogDisplaySizes()
{
    KSessionLog& log = KSessionLog::Instance();
    log.Logf("Resolution (actual): %dx%d", ActualWidth, ActualHeight);
    log.Logf("Resolution (fullscreen): %dx%d", WidthFullscreen, HeightFullscreen);
    log.Logf("Resolution (windowed): %dx%d", WidthWindowed, HeightWindowed);
    log.Logf("Resolution (virtual): %dx%d", VirtualWidth, VirtualHeight);
}
