// Start-up, the session's beginning and its end.
#include "core/KApplication.h"

#include "config/KIniFile.h"
#include "config/KSettings.h"
#include "content/KStreamMgr.h"
#include "content/KStrings.h"
#include "base/KFrameStrings.h"
#include "core/KProfiler.h"
#include "core/KSessionLog.h"
#include "core/KTaskList.h"
#include "base/KTickRegistry.h"
#include "render/effects/KShader.h"
#include "platform/KPlatformRandom.h"
#include "render/KRenderer.h"
#include "platform/KPlatformSystem.h"

#include <ctime>

namespace {

// Once per process: later Startups (a test running several sessions) skip it.
void BootstrapEngine()
{
    static bool done = false;
    if (!done) {
        done = true;
        // The crash handler arrives with its subsystem.
        KPlatform::SetCurrentFolder(KPlatform::ExecutableFolder());
        KClock::Engine().Start();
    }
    // Loose files beside the executable come first. The teardown destroys the
    // stream manager, so a later session in this process mounts it again.
    if (!KStreamMgr::Exists())
        KStreamMgr::Instance().AddFolder("");
}

} // namespace

void KApplication::Startup()
{
    BootstrapEngine();
    SessionClock.Start();
    OnStartup();
    RegisterContentSources();
    ReadDesktopSize();
    RegisterSettings();

    VersionInfo = std::make_unique<KIniFile>();
    VersionInfo->Read(GetVersionFileName(), false);
    CreateUserFolders();
    LogVersionBanner();

    std::string configPath = GetConfigPath();
    if (!configPath.empty())
        KSettings::Instance().Load(configPath.c_str());

    RegisterStringTables();
    KStrings::Instance().LoadDefaults(true);
    KStrings::Instance().ApplyLanguageSetting(Language, true);
    ProcessCommandLine(CommandLine);
    EnumerateDisplayModes(DisplayModes);
    QuitRequested = false;
    if (ShowInitialSetup && !RunInitialSetup()) {
        QuitRequested = true;
        SetQuitting(true);
    }
    if (QuitRequested)
        return;
    ShowSplash(GetSplashFileName());
    KStrings::Instance().LoadDefaults(false);
    KStrings::Instance().ApplyLanguageSetting(Language, false);
}

// Every per-user folder exists from the first run on, so a person finds where
// screenshots, reports and mods go before the first one is written.
void KApplication::CreateUserFolders()
{
    const char* folders[] = {GetConfigFolder(),     GetLocalizationFolder(), GetContentDumpFolder(),
                             GetLogsFolder(),       GetBugReportsFolder(),   GetCrashDumpsFolder(),
                             GetModsFolder(),       GetScreenshotsFolder()};
    for (const char* folder : folders)
        MakeUserFolder(folder);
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
    LogSessionStartup();
    CreateMainWindow();
    KPlatform::Srand(uint32_t(time(nullptr)));
    AllocateFrameRings();
    EditMode = false;
    // Input arrives with the input layer.
    CreateRenderDevice();
    // Audio, the network session and the console arrive with their subsystems.
    CreateRenderPasses();
    CreateFinalPass();
    CreateObjectGroups();
    AttachGroupsToPasses();
    CreateAudioGroups();
    RegisterEngineControls();
    LoadControlBindings();
    CreateGlyphSets();
    // The camera arrives with the entity framework.
    CreateEngineDrawables();
}

void KApplication::BeginSession()
{
    if (!QuitRequested) {
        CloseSplash();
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
    ReleaseEngineDrawables();
    FreeFrameRings();
    LogSessionShutdown();
    LastPlayedVersion = GetReleaseName();
    ++SessionID;
    if (!QuitRequested)
        ShowInitialSetup = false;
    SaveConfig();
    // Bindings, console memory and the updater arrive with their subsystems.
    if (KSessionLog::Exists())
        KSessionLog::Instance().Close();
    // Waiting for running HTTP requests arrives with the HTTP client.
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
    KShaderRegistry::Destroy();
    KStreamMgr::Destroy();
    KTaskList::Destroy();
    KSessionLog::Destroy();
    KStrings::Destroy();
    KProfiler::Destroy();
}
