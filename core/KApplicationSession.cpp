// Start-up, the session's beginning and its end.
#include "core/KApplication.h"

#include "config/KIniFile.h"
#include "config/KSettings.h"
#include "core/KFrameStrings.h"
#include "core/KProfiler.h"
#include "core/KTaskList.h"
#include "core/KTickRegistry.h"
#include "platform/KPlatformRandom.h"
#include "render/KRenderer.h"
#include "platform/KPlatformSystem.h"

#include <ctime>

namespace {

// Once per process: later Startups (a test running several sessions) skip it.
void BootstrapEngine()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // The crash handler and the stream manager's current-folder source arrive
    // with their subsystems.
    KPlatform::SetCurrentFolder(KPlatform::ExecutableFolder());
    KClock::Engine().Start();
}

} // namespace

void KApplication::Startup()
{
    BootstrapEngine();
    SessionClock.Start();
    OnStartup();
    RegisterContentSources();
    RegisterSettings();

    VersionInfo = std::make_unique<KIniFile>();
    VersionInfo->Read(GetVersionFileName(), false);
    // The version banner of the session log arrives with the session log.

    std::string configPath = GetConfigPath();
    if (!configPath.empty())
        KSettings::Instance().Load(configPath.c_str());

    RegisterStringTables();
    ProcessCommandLine(CommandLine);
    EnumerateDisplayModes(DisplayModes);
    // The initial setup dialog, the splash screen and the remaining string
    // tables arrive with their subsystems.
    QuitRequested = false;
}

void KApplication::ZeroTiming()
{
    RealTime = FrameDt = GameTime = ScaledDt = TickTime = TickStep = 0.0f;
    TickAccumulator = TickAlpha = InterpolatedTime = 0.0f;
    TickCount = 0;
    TimeScale = 1.0f;
}

void KApplication::AllocateFrameRings()
{
    FpsHistory.assign(size_t(std::max(1, GetFpsHistoryLength())), 0.0f);
    TickHistory.assign(size_t(std::max(1, GetTickHistoryLength())), 0.0f);
    FpsHistoryIndex = TickHistoryIndex = 0;
    FpsHistorySum = TickHistorySum = 0.0f;
}

void KApplication::FreeFrameRings()
{
    FpsHistory.clear();
    TickHistory.clear();
}

void KApplication::StartSession()
{
    ZeroTiming();
    ComputeDisplaySizes();
    // The session log's sections arrive with the session log.
    CreateMainWindow();
    KPlatform::Srand(uint32_t(time(nullptr)));
    AllocateFrameRings();
    EditMode = false;
    // Input arrives with the input layer.
    CreateRenderDevice();
    // Audio, the network session, the console, passes, groups, controls, fonts
    // and the camera arrive with their subsystems.
}

void KApplication::BeginSession()
{
    if (!QuitRequested) {
        ShowMainWindow();
        UpdatePointerFree();
    }
    StartGame();
    // Polling input twice arrives with the input layer.
    KClock::Engine().Start();
    // The title menu arrives with the menus.
}

void KApplication::EndSession()
{
    DestroyAllEntities();
    FreeFrameRings();
    // The session-shutdown log section and the statistics upload arrive with the session log.
    LastPlayedVersion = GetReleaseName();
    ++SessionID;
    if (!QuitRequested)
        ShowInitialSetup = false;
    SaveConfig();
    // Bindings, console memory, the updater, closing the log and waiting for
    // HTTP requests arrive with their subsystems.
    KEngineTeardown();
    DestroyMainWindow();
}

void KEngineTeardown()
{
    // The fixed order of the engine's singletons; those not built yet are absent.
    KRenderer::Destroy();
    KFrameStrings::Destroy();
    KTickRegistry::Destroy();
    KNameTable::Destroy();
    KTaskList::Destroy();
    KProfiler::Destroy();
}
