// The run function and the work of one frame.
#include "core/KApplication.h"
#include "audio/KAudio.h"

#include "base/KFrameStrings.h"
#include "core/KFrameStatistics.h"
#include "core/KProfiler.h"
#include "core/KSessionJournal.h"
#include "core/KTaskList.h"
#include "crash/KCrashHandler.h"
#include "base/KTickRegistry.h"
#include "input/KControlMgr.h"
#include "input/KInputMgr.h"
#include "menu/KMenuMgr.h"
#include "net/KLobby.h"
#include "render/effects/KShader.h"
#include "render/KRenderer.h"
#include "platform/KPlatform.h"
#include "platform/KPlatformEvents.h"
#include "platform/KPlatformSystem.h"
#include "platform/KPlatformTime.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <thread>

int KApplication::Run(const KTokens& commandLine, KApplication* application)
{
    if (!application)
        return 0;
    if (!Peek())
        Register(application);
    application->CommandLine = commandLine;
    if (IsReportCommandLine(commandLine))
        return application->RunReportMode(commandLine);
    KPlatform::ResetQuitSignals();
    application->QuitAfterFrames = KPlatform::GetEnvInt("KILN_QUIT_AFTER_FRAMES", 0);
    application->ScreenshotAtFrame = KPlatform::GetEnvInt("KILN_SCREENSHOT_AT_FRAME", 0);
    application->TimePasses = KPlatform::GetEnvInt("KILN_TIME_PASSES", 0) != 0;
    // Tests hold the game at a low frame rate this way, so that input arriving
    // several keys a frame is tried on any machine.
    const int64_t slowFrameMs = std::clamp<int64_t>(KPlatform::GetEnvInt("KILN_SLOW_FRAME_MS", 0), 0, 10000);
    // A timed run measures frames, not the allocator: its samples never grow the heap mid-run.
    if (application->QuitAfterFrames > 0)
        application->MeasuredFrameMs.reserve(size_t(std::min<int64_t>(application->QuitAfterFrames, 1 << 24)));

    KSessionJournal::Instance().Prepare(*application);
    application->Startup();
    application->StartSession();
    KSessionJournal::Instance().Begin(*application);
    application->AttachJournalToReports();
    application->BeginSession();
    if (application->ScreenshotAtFrame == 1)
        application->RequestScreenshot();
    while (application->PumpMessages()) {
        application->RunFrame();
        if (slowFrameMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(slowFrameMs));
        KPlatform::YieldThread();
    }
    application->FinishRun();
    return 0;
}

void KApplication::RunFrame()
{
    BeginFrame();
    if (IsWindowShown()) {
        for (int32_t i = 0; i < TickCount; ++i) {
            TickTime += TickStep;
            Tick();
            // A frame of millions of ticks must still hear a quit signal.
            if ((i & 0xFFF) == 0xFFF && (KPlatform::IsQuitSignalled() || IsQuitting()))
                break;
        }
        InterpolatedTime = FixedTickDt > 0.0f ? TickTime + TickAlpha * FixedTickDt : TickTime;
        UpdateEngine();
        UpdateFrame();
        Render();
    }
    KSessionJournal::Instance().EndFrame(*this);
    CountFrameForRunSwitches();
}

void KApplication::FinishRun()
{
    // The last frame drawn is still in the virtual backbuffer.
    if (KPlatform::GetEnvInt("KILN_SCREENSHOT_AT_EXIT", 0) != 0)
        SaveScreenshot();
    KSessionJournal::Instance().Finish(*this);
    // Every texture parameter lets go of its texture before any texture can be
    // destroyed, and the effects' GPU objects go while the device still exists.
    if (KShaderRegistry::Exists()) {
        KShaderRegistry::Instance().ResetAllParameters();
        KShaderRegistry::Instance().ReleaseAllDeviceObjects();
    }
    // The passes go with the session; their times are taken first.
    const std::string passTimes = DescribePassTimes();
    EndSession();
    PrintFrameStatistics(passTimes);
}

bool KApplication::PumpMessages()
{
    if (!Events)
        SetEventQueue(KCreateSdlEventQueue());
    bool keepRunning = !IsQuitting();
    KEvent event;
    while (Events->Poll(event)) {
        if (event.Type == KEventType::Quit) {
            Exit();
            keepRunning = false;
            continue; // the rest of the queue is still dispatched
        }
        DispatchEvent(event);
    }
    return keepRunning;
}

bool KApplication::IsWindowShown()
{
    bool shown = true;
    if (KSessionJournal::Instance().ReplayedShown(shown))
        return shown;
    return !MainWindow || !MainWindow->IsMinimized();
}

void KApplication::UpdateFrameTiming()
{
    KClock& clock = KClock::Engine();
    clock.Update();
    RealTime = float(clock.GetTimeSinceStart());
    FrameDt = ForcedFrameDt > 0.0f ? ForcedFrameDt : float(clock.GetInterval());
    // A replay puts the recorded frame's clock in place of the real one.
    KSessionJournal::Instance().TakeFrame(*this);

    // A running network game is never paused this way.
    const bool networkGameRunning = KLobby::Exists() && KLobby::Instance().IsGameRunning();
    if (IsPaused() && !networkGameRunning) {
        ScaledDt = 0.0f;
        TickStep = 0.0f;
        TickCount = 1;
        return;
    }
    float dt = FrameDt;
    if (MaxFrameDt > 0.0f)
        dt = std::min(dt, MaxFrameDt);
    dt *= TimeScale;
    ScaledDt = dt;
    GameTime += dt;
    if (FixedTickDt <= 0.0f) {
        TickStep = dt;
        TickAccumulator = 0.0f;
        TickAlpha = 1.0f;
        TickCount = 1;
        return;
    }
    TickStep = FixedTickDt;
    TickAccumulator += dt;
    TickCount = ConsumeWholeTicks(TickAccumulator, FixedTickDt);
    TickAlpha = TickAccumulator / FixedTickDt;
}

int32_t KApplication::ConsumeWholeTicks(float& accumulator, float step)
{
    // Step by step, as the clock's rounding expects, for every ordinary frame.
    // A step too small to change the float (a huge FixedGameFPS) or a frame of
    // very many steps would never end that way, or would drift by the rounding
    // of each subtraction: those are counted by one division, saturated, since
    // there is no cap on the count itself.
    constexpr int32_t kSteppedLimit = 1 << 16;
    if (!(double(accumulator) / double(step) <= double(kSteppedLimit)))
        return SaturatedTickCount(0, accumulator, step);
    int32_t count = 0;
    while (accumulator >= step) {
        const float next = accumulator - step;
        if (next == accumulator || count == kSteppedLimit)
            return SaturatedTickCount(count, accumulator, step);
        accumulator = next;
        ++count;
    }
    if (!(accumulator >= 0.0f)) // NaN from an infinite frame
        accumulator = 0.0f;
    return count;
}

int32_t KApplication::SaturatedTickCount(int32_t counted, float& accumulator, float step)
{
    const double whole = std::floor(double(accumulator) / double(step));
    const double total = double(counted) + whole;
    const int32_t count = total >= double(INT32_MAX) ? INT32_MAX : (total >= 0.0 ? int32_t(total) : counted);
    const double rest = std::fmod(double(accumulator), double(step));
    accumulator = (rest >= 0.0 && rest < double(step)) ? float(rest) : 0.0f;
    if (!(accumulator < step))
        accumulator = 0.0f;
    return count;
}

void KApplication::BeginFrame()
{
    UpdateFrameTiming();
    // The profiler's zones name the frame's stages, so a measurement can say
    // where a frame's time goes (bench/game/BenchNullFrame.cpp prints them).
    static const KNameId kInput = KName("Input");
    {
        KProfileScope input(kInput);
        KInputMgr::Instance().Poll(FrameDt);
        KControlMgr::Instance().Update(FrameDt, RealTime, 1);
    }
    KProfiler::Instance().NextFrame();
    KFrameStrings::Instance().Flush();
    if (KAudio::Exists())
        KAudio::Instance().Update();
    KTickRegistry::Instance().RunPass(KTickEngineFrame, FrameDt);
    KTaskList::Instance().UpdateFrameTasks(RealTime, FrameDt);
    KMenuMgr::Instance().Update(RealTime);
    if (KLobby::Exists())
        KLobby::Instance().Update(FrameDt);
    PollPatchCheck();
    PollMatchmaking();
    ShowPendingUpdateMenu();
}

void KApplication::ShowPendingUpdateMenu()
{
    if (!UpdateMenuWanted)
        return;
    UpdateMenuWanted = false;
    KMenuMgr& menus = KMenuMgr::Instance();
    // The answer takes the checking screen's place.
    if (UpdateWaitingMenu && menus.GetTop() == UpdateWaitingMenu)
        menus.Pop();
    UpdateWaitingMenu = nullptr;
    if (menus.IsActive())
        menus.Push(CreateUpdateMenu());
}

void KApplication::Tick()
{
    static const KNameId kSteps = KName("Steps"), kEntities = KName("Entities");
    KProfileScope step(kSteps);
    KControlMgr::Instance().Update(TickStep, TickTime, 2);
    {
        KProfileScope entities(kEntities);
        KTickRegistry::Instance().RunPass(KTickGameStep, TickStep);
    }
    KTaskList::Instance().UpdateTickTasks(TickTime, TickStep);
    Entities.SweepDeleted();
}

void KApplication::UpdateFrame() { KTickRegistry::Instance().RunPass(KTickFrame, ScaledDt); }

void KApplication::UpdateEngine()
{
    UpdateFrameStatistics();
    UpdateEngineControls();
    DrawFrameRate();
    UpdateConsole();
}

void KApplication::UpdateFrameStatistics()
{
    if (!FpsHistory.empty() && FrameDt > 0.0f) {
        float fps = 1.0f / FrameDt;
        FpsHistorySum += fps - FpsHistory[size_t(FpsHistoryIndex)];
        FpsHistory[size_t(FpsHistoryIndex)] = fps;
        FpsHistoryIndex = (FpsHistoryIndex + 1) % int(FpsHistory.size());
    }
    if (!TickHistory.empty()) {
        float ticks = float(TickCount);
        TickHistorySum += ticks - TickHistory[size_t(TickHistoryIndex)];
        TickHistory[size_t(TickHistoryIndex)] = ticks;
        TickHistoryIndex = (TickHistoryIndex + 1) % int(TickHistory.size());
    }
}

float KApplication::GetAverageFps() const
{
    return FpsHistory.empty() ? 0.0f : FpsHistorySum / float(FpsHistory.size());
}

void KApplication::Render()
{
    static const KNameId kRender = KName("Render");
    KProfileScope render(kRender);
    if (IsQuitting() || !KRenderer::Exists())
        return;
    KRenderer& renderer = KRenderer::Instance();
    if (renderer.IsDeviceLost()) {
        ApplyDisplayMode();
        return;
    }
    renderer.RenderFrame(DelayPresentation);
    if (ScreenshotRequested) {
        SaveScreenshot();
        ClearScreenshotRequest();
    }
}

void KApplication::CountFrameForRunSwitches()
{
    if (++FramesRun == 1 && QuitAfterFrames > 0)
        FirstFrameAgeSeconds = KPlatform::ProcessAgeSeconds();
    // A request made now is saved at the end of the next frame's Render.
    if (ScreenshotAtFrame > 0 && FramesRun + 1 == ScreenshotAtFrame)
        RequestScreenshot();
    KCrashHandler::CrashAtFrameForTests(FramesRun);
    if (QuitAfterFrames <= 0)
        return;
    MeasuredFrameMs.push_back(float(KClock::Engine().GetInterval() * 1000.0));
    if (FramesRun == QuitAfterFrames)
        RequestQuit();
}

std::string KApplication::DescribePassTimes() const
{
    if (QuitAfterFrames <= 0 || !TimePasses || !KRenderer::Exists())
        return {};
    const KRenderer& renderer = KRenderer::Instance();
    std::vector<KPassTimeLine> lines;
    for (size_t i = 0; i < renderer.GetPassTimes().size() && i < renderer.GetPassCount(); ++i) {
        const KRenderer::PassTime& time = renderer.GetPassTimes()[i];
        lines.push_back(
            {KNameText(renderer.GetPasses()[i]->Name), time.Frames > 0 ? time.TotalMs / time.Frames : 0.0, time.Frames});
    }
    return KFormatPassTimes(lines);
}

void KApplication::PrintFrameStatistics(const std::string& passTimes)
{
    if (QuitAfterFrames <= 0 || MeasuredFrameMs.empty())
        return;
    KFrameStatistics stats = KComputeFrameStatistics(MeasuredFrameMs);
    stats.StartupMs = FirstFrameAgeSeconds >= 0.0 ? FirstFrameAgeSeconds * 1000.0 : -1.0;
    fputs(KFormatFrameStatistics(stats).c_str(), stdout);
    fputs(passTimes.c_str(), stdout);
    fflush(stdout);
}
