// Start-up, the session's beginning and its end.
#include "core/KApplication.h"

#include "audio/KAudio.h"
#include "config/KIniFile.h"
#include "config/KSettings.h"
#include "content/KStreamMgr.h"
#include "content/KStrings.h"
#include "base/KFrameStrings.h"
#include "core/KContentFolder.h"
#include "core/KProfiler.h"
#include "core/KSessionJournal.h"
#include "core/KSessionLog.h"
#include "core/KTaskList.h"
#include "entity/KCollisionRegistry.h"
#include "entity/KSceneCamera.h"
#include "base/KTickRegistry.h"
#include "input/KControlMgr.h"
#include "input/KInputMgr.h"
#include "menu/KMenuMgr.h"
#include "net/KLobby.h"
#include "online/KHttpClient.h"
#include "online/KMatchmakingInfo.h"
#include "render/effects/KShader.h"
#include "platform/KPlatformRandom.h"
#include "render/KRenderer.h"
#include "platform/KPlatformSystem.h"

#include <climits>
#include <cstdint>
#include <ctime>

namespace {

// Once per process: later Startups (a test running several sessions) skip it.
// True the first time.
bool BootstrapEngine(KApplication& application)
{
    static bool done = false;
    const bool first = !done;
    if (first) {
        done = true;
        application.InstallCrashHandler();
        // Relative content paths (the packages, loose overrides) are read from
        // the content folder, so it is made current once for the whole process.
        KPlatform::SetCurrentFolder(
            KFindContentFolder(KPlatform::ExecutableFolder(), application.GetInstalledContentFolder(), "Engine.npk"));
        KClock::Engine().Start();
    }
    // Loose files beside the executable come first. The teardown destroys the
    // stream manager, so a later session in this process mounts it again.
    if (!KStreamMgr::Exists())
        KStreamMgr::Instance().AddFolder("");
    return first;
}

} // namespace

void KApplication::Startup()
{
    if (BootstrapEngine(*this))
        StartCpuSpeedWindow();
    SessionClock.Start();
    OnStartup();
    RegisterContentSources();
    ReadDesktopSize();
    RegisterSettings();

    // Quietly: a build without Version.ini runs with build numbers 0.
    VersionInfo = std::make_unique<KIniFile>();
    VersionInfo->Read(GetVersionFileName(), false);
    // The dumps' names now carry the build numbers the version file gave.
    InstallCrashHandler();
    CreateUserFolders();
    LogVersionBanner();

    std::string configPath = GetConfigPath();
    if (!configPath.empty())
        KSettings::Instance().Load(configPath.c_str());
    KSessionJournal::Instance().AfterSettingsLoaded(*this);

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
    KPlatform::Srand(KSessionJournal::Instance().TakeSessionSeed());
    AllocateFrameRings();
    EditMode = false;
    InitializeInput();
    CreateRenderDevice();
    InitialiseAudio();
    StartNetworkSession();
    StartConsole();
    CreateRenderPasses();
    CreateFinalPass();
    CreateObjectGroups();
    AttachGroupsToPasses();
    CreateAudioGroups();
    RegisterEngineControls();
    LoadControlBindings();
    CreateGlyphSets();
    SceneCamera = std::make_unique<KSceneCamera>(FOV, float(VirtualWidth) / float(VirtualHeight), 0.01f, 1000.0f);
    CreateEngineDrawables();
    // A replay is the recorded session again: an answer from the web service,
    // arriving at a frame of its own choosing, would make it another one.
    if (AutoPatch && WantsPatchCheck() && !QuitRequested && !KSessionJournal::Instance().IsReplaying())
        RequestPatchInfo(false);
    if (WantsMatchmakingInfo() && !QuitRequested)
        StartMatchmakingRequest();
}

// The stream settings are copied after the device opens and apply to every
// sound loaded from here on; the master volume follows with the groups.
void KApplication::InitialiseAudio()
{
    KAudio& audio = KAudio::Instance();
    audio.Initialise();
    audio.SetStreamSettings(StreamLength, StreamUpdatePercent, MuteWhenUnfocused);
    audio.SetMasterVolume(MasterVolume);
}

void KApplication::BeginSession()
{
    if (!QuitRequested) {
        CloseSplash();
        ShowMainWindow();
        UpdatePointerFree(true);
    }
    StartGame();
    // Previous and current agree on the first frame: nothing counts as newly pressed.
    KInputMgr::Instance().Poll(0.0f);
    KInputMgr::Instance().Poll(0.0f);
    KClock::Engine().Start();
    if (KMenuMgr::Instance().IsActive())
        KMenuMgr::Instance().Push(CreateTitleMenu());
}

void KApplication::EndSession()
{
    DestroyAllEntities();
    ReleaseEngineDrawables();
    SceneCamera.reset();
    FreeFrameRings();
    LogSessionShutdown();
    LastPlayedVersion = GetReleaseName();
    // A hand-edited count at the top of the range stays there: wrapping would
    // make it negative, or 0, which would count as a new release.
    if (SessionID < INT32_MAX)
        ++SessionID;
    if (!QuitRequested)
        ShowInitialSetup = false;
    StoreSelectedController();
    // What a replayed journal set is not the player's to keep.
    if (!KSessionJournal::Instance().WasReplayed()) {
        SaveConfig();
        SaveControlBindings();
    }
    EndConsole();
    if (WantsPatchCheck() && PatchOnExit)
        LaunchUpdater();
    if (KSessionLog::Exists())
        KSessionLog::Instance().Close();
    // No request thread may outlive the singletons its callbacks reach.
    WaitForHttpRequests();
    Matchmaking.reset();
    KEngineTeardown();
    DestroyMainWindow();
}

void KEngineTeardown()
{
    // The fixed order of the engine's singletons; those not built yet are absent.
    KMenuMgr::Destroy();
    KCollisionRegistry::Destroy();
    KLobby::Destroy();
    KRenderer::Destroy();
    KAudio::Destroy();
    KFrameStrings::Destroy();
    KTickRegistry::Destroy();
    KNameTable::Destroy();
    KControlMgr::Destroy();
    KInputMgr::Destroy();
    KShaderRegistry::Destroy();
    KStreamMgr::Destroy();
    KTaskList::Destroy();
    KSessionLog::Destroy();
    KStrings::Destroy();
    KProfiler::Destroy();
}
