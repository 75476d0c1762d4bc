#pragma once
// KApplication: the one application object and the frame loop.
//
// The engine is driven by one object of this class or of a class the game
// derives from it. Run calls Startup, StartSession and BeginSession in that
// order, loops while PumpMessages says so, then calls EndSession. Everything
// the engine does is reached through the virtual operations below; the game
// customises the engine only by overriding them, calling the base where it
// extends it.
//
// Frame order (other subsystems rely on it): messages; BeginFrame (clocks and
// timing, input, controls kind 1, profiler, frame strings, audio, tick kind 1,
// frame tasks, menus, network, update menu); when the window is shown: every
// game step (TickTime, Tick: controls kind 2, tick kind 2, game tasks, entity
// sweep), InterpolatedTime, UpdateEngine, UpdateFrame (tick kind 4), Render;
// then yield the time slice. No sleep and no frame cap: vertical sync or
// FixedEngineFPS paces the loop.
//
// Quitting is the only way out of the loop: the quit request (window close,
// signal, KILN_QUIT_AFTER_FRAMES) reaches the next pump, which calls Exit; Exit
// sets Quitting and the pump reports false after dispatching the rest of the
// queue. While Quitting is set no application object is created, nothing is
// rendered and pause changes are ignored.
//
// Operations whose work belongs to subsystems that are not built yet are
// declared with their engine default and do nothing until that subsystem
// arrives; each such body says so.
#include "content/KNameTable.h"
#include "core/KClock.h"
#include "core/window/KDisplayModes.h"
#include "core/window/KDisplaySizes.h"
#include "entity/KEntityList.h"
#include "platform/KPlatformWindow.h"
#include "platform/KSetupDialog.h"
#include "platform/KSplashWindow.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class KEventQueue;
struct KEvent;
class KIniFile;
class KMenu;
class KConfirmationMenu;
class KCamera;
class KEntity;
class KSceneCamera;
class KFont;
class KMaterial;
class KConsolePrompt;
struct KServerEntry;
struct KEngineDrawables;
class KPatchCheck;
struct KWebService;
class KMatchmakingInfo;
struct KMatchmakingServer;

using KTokens = std::vector<std::string>;

class KApplication {
public:
    KApplication();
    virtual ~KApplication();
    KApplication(const KApplication&) = delete;
    KApplication& operator=(const KApplication&) = delete;

    // The registered instance; creates a plain KApplication when none is
    // registered and the process is not quitting.
    static KApplication* Get();
    // The registered instance or null; never creates one.
    static KApplication* Peek();
    static void Register(KApplication* application);
    static bool IsQuitting();
    static void SetQuitting(bool quitting);
    static int Run(const KTokens& commandLine, KApplication* application);
    // The crash handler and the report modes (core/KApplicationCrash.cpp).
    static bool IsReportCommandLine(const KTokens& commandLine);
    void InstallCrashHandler();
    int RunReportMode(const KTokens& commandLine);
    void OpenBugReport();
    // Names the session's journal as the crash and bug reports' attachment
    // (once the journal has started).
    void AttachJournalToReports();

    // Per-user folder names, each ending in a backslash.
    virtual const char* GetConfigFolder() { return "Config\\"; }
    virtual const char* GetLocalizationFolder() { return "Localization\\"; }
    virtual const char* GetContentDumpFolder() { return "Content Dump\\"; }
    virtual const char* GetLogsFolder() { return "Logs\\"; }
    virtual const char* GetBugReportsFolder() { return "Bug Reports\\"; }
    virtual const char* GetCrashDumpsFolder() { return "Crash Dumps\\"; }
    virtual const char* GetModsFolder() { return "Mods\\"; }
    virtual const char* GetScreenshotsFolder() { return "Screenshots\\"; }
    virtual const char* GetUserFolderName() { return GetGameName(); }

    // The loop. Run pumps and calls RunFrame until the quit request; FinishRun
    // ends the session. Both are public so a benchmark can drive the same frames.
    void RunFrame();
    void FinishRun();
    virtual bool PumpMessages();
    virtual bool IsWindowShown();
    virtual void BeginFrame();
    // The patch check's answer, once it asked for it: replaces the checking screen.
    void ShowPendingUpdateMenu();
    virtual void UpdateEngine();
    virtual void Tick();
    virtual void UpdateFrame();
    virtual void Render();
    virtual bool ExecuteCommand(const KTokens& tokens);
    virtual void ProcessCommandLine(const KTokens& tokens);
    virtual void Startup();
    virtual void StartSession();
    virtual void BeginSession();
    virtual void RegisterContentSources();
    virtual void RegisterSettings();
    virtual void CreateMainWindow();
    virtual void EndSession();

    // Factories run by StartSession.
    virtual void CreateRenderPasses();
    virtual void CreateFinalPass();
    virtual void CreateObjectGroups();
    virtual void AttachGroupsToPasses();
    virtual void CreateAudioGroups();
    virtual void RegisterEngineControls();
    virtual void LoadControlBindings();
    virtual void SetDefaultEngineBindings();
    virtual void RegisterStringTables();
    virtual void CreateGlyphSets();

    // Names of passes, groups and audio groups.
    virtual const char* GetDefaultPassName() { return "__KILN_Default_Pass"; }
    virtual const char* GetHudPassName() { return "__KILN_HUD_Pass"; }
    virtual const char* GetFinalPassName() { return "__KILN_Final_Pass"; }
    virtual const char* GetDefaultGroupName() { return "__KILN_Default_Group"; }
    virtual const char* GetDefaultAlphaGroupName() { return "__KILN_Default_Alpha_Group"; }
    virtual const char* GetHudGroupName() { return "__KILN_HUD_Group"; }
    virtual const char* GetHudGlyphGroupName() { return "__KILN_HUD_Glyph_Group"; }
    virtual const char* GetMenuBackdropGroupName() { return "__KILN_Menu_Backdrop_Group"; }
    virtual const char* GetConsoleBackdropGroupName() { return "__KILN_Console_Backdrop_Group"; }
    virtual const char* GetConsoleGroupName() { return "__KILN_Console_Group"; }
    virtual const char* GetFinalGroupName() { return "__KILN_Final_Group"; }
    virtual const char* GetSfxAudioGroupName() { return "__KILN_AudioGroup_SFX"; }
    virtual const char* GetBgmAudioGroupName() { return "__KILN_AudioGroup_BGM"; }

    // File names.
    virtual const char* GetConfigFileName() { return "Config.ini"; }
    virtual const char* GetConsoleMemoryFileName() { return "ConsoleMemory.txt"; }
    virtual const char* GetControlBindingsFileName() { return "ControlBindings.bnd"; }
    virtual const char* GetSplashFileName() { return "splash.bmp"; }
    virtual const char* GetVersionFileName() { return "Version.ini"; }
    // The installed data folder relative to the executable's (core/KContentFolder.h);
    // "" when the packages only ever sit beside the executable.
    virtual const char* GetInstalledContentFolder() { return ""; }
    virtual const char* GetScreenshotPrefix() { return "screen_"; }

    // Identity.
    virtual const char* GetGameName() { return "KILN Base Game"; }
    virtual const char* GetGameVersion() { return "1.00.0000"; }
    virtual const char* GetWebSiteUrl();
    virtual const char* GetEngineName() { return "KILN Game Engine"; }
    virtual const char* GetEngineVersion();
    virtual const char* GetLegalLine() { return "KILN Game Engine. All rights reserved."; }
    virtual const char* GetAuthor() { return "Brindle"; }
    virtual const char* GetWebServiceHost();

    // Hooks.
    virtual void OnStartup() {}
    virtual void OnActivate();
    virtual void OnDeactivate();
    virtual void RequestQuit();
    virtual void SetPaused(bool on);
    virtual void Exit();
    virtual void RestartGame() { StartGame(); }
    virtual void StartGame() { StopGame(); }
    virtual void StopGame() {}
    virtual bool PrepareNewGame();
    virtual void ReturnToTitle();
    virtual void HostSession();
    virtual void JoinSession();
    virtual bool IsPaused();
    virtual KCamera* GetCamera();
    virtual void OnPauseChanged(bool paused);
    virtual void RequestScreenshot() { ScreenshotRequested = true; }
    virtual void ClearScreenshotRequest() { ScreenshotRequested = false; }
    virtual int GetFpsHistoryLength() { return 16; }
    virtual int GetTickHistoryLength() { return 32; }
    virtual KFont* GetHudFont();
    virtual KFont* GetMenuFont();
    virtual KFont* GetConsoleFont();
    virtual bool IsEditModeAllowed() { return true; }
    virtual void ToggleEditMode();

    // Defaults of settings.
    virtual float GetDefaultFov() { return 75.0f; }
    virtual float GetDefaultFixedAspectRatio() { return 0.0f; }
    virtual float GetDefaultPixelSize() { return 1.0f; }
    virtual float GetDefaultFixedEngineFps() { return 0.0f; }
    virtual float GetDefaultFixedGameFps() { return 0.0f; }
    virtual float GetDefaultMinGameFps() { return 0.0f; }

    virtual void UpdateFinalPassViewport();
    virtual void OnDisplayResized() { UpdateFinalPassViewport(); }
    virtual const char* GetPatchProductName() { return "basegame"; }
    virtual const char* GetRemotePatchInfoFileName() { return "RemotePatchInfo.xml"; }
    virtual const char* GetLocalPatchInfoFileName() { return "LocalPatchInfo.xml"; }
    virtual int GetIconResourceId() { return 0; }
    virtual bool IsEditMode() { return EditMode; }
    virtual void OnNetMessage(const void* data, int size);
    virtual void OnNetEvent(int code, int peer);
    virtual bool WantsMatchmakingInfo() { return false; }
    virtual bool WantsPatchCheck() { return true; }
    virtual KNameId GetReleaseName();

    // Menu factories (core/KApplicationMenus.cpp): each returns a new menu
    // for the caller to push; the game replaces the ones it wants.
    virtual KMenu* CreateTitleMenu();
    virtual KMenu* CreatePauseMenu();
    virtual KMenu* CreateControlsMenu();
    virtual KMenu* CreateControlGroupsMenu();
    virtual KMenu* CreateJoysticksMenu();
    virtual KMenu* CreateMouseMenu();
    virtual KMenu* CreateOptionsMenu();
    virtual KMenu* CreateAboutMenu();
    virtual KMenu* CreateVideoMenu();
    virtual KMenu* CreateAudioMenu();
    virtual KMenu* CreateGameOptionsMenu();
    virtual KConfirmationMenu* CreateConfirmationMenu(bool hasCancel);
    virtual KMenu* CreateBindingsMenu(KNameId group, KNameId control);
    // The answer of the session's patch check (its stored result; no update
    // while there is none).
    virtual KMenu* CreateUpdateMenu();
    virtual KMenu* CreateUpdateWaitingMenu();
    // Pushes the checking-for-updates screen and remembers it, so that the
    // check's result replaces it (RequestPatchInfo calls this).
    void ShowUpdateWaitingMenu();
    // Called by that screen when it closes by any other way.
    void ForgetUpdateWaitingMenu(KMenu* menu)
    {
        if (UpdateWaitingMenu == menu)
            UpdateWaitingMenu = nullptr;
    }
    virtual KMenu* CreateServerBrowserMenu();
    virtual KMenu* CreateServerHostMenu();
    // The details screen keeps its own copy of the entry: the list it came
    // from is cleared by the next refresh.
    virtual KMenu* CreateServerDetailsMenu(const KServerEntry& entry);

    virtual bool IsConsoleAllowedInDemoMode() { return false; }
    // A new material; the caller owns it.
    virtual KMaterial* CreateFinalPassEffect();
    virtual void DestroyAllEntities();
    virtual void SetEntitiesVisible(bool on);
    // The application owns the entity from here on.
    void AddEntity(KEntity* entity) { Entities.Add(entity); }
    KEntityList& GetEntities() { return Entities; }
    virtual bool WantsStatsUpload() { return false; }

    // Online services (core/KApplicationOnline.cpp).
    // The web service as the settings name it.
    KWebService MakeWebService();
    // The patch check: asked at most once per session; showProgress puts up the
    // checking screen, or shows a result already known at once.
    void RequestPatchInfo(bool showProgress);
    // Starts the updater on the check's instructions, once: at exit, when an
    // update is pending.
    void LaunchUpdater();
    // The matchmaking server the web service named, handed over on the main
    // thread once it is decided; the lobby takes it from here.
    virtual void OnMatchmakingServer(const KMatchmakingServer& server);
    virtual bool ShowsTitleText() { return true; }

    // Not virtual: paths and state helpers.
    // The per-user folder path (documents, user folder name, folderName); "" when it would not fit.
    std::string MakeUserFolder(const char* folderName);
    std::string GetConfigPath();
    // The console history file in the Config folder; "" when it would not fit.
    std::string GetConsoleMemoryPath();
    // The developer console, from StartSession to EndSession; null outside them.
    KConsolePrompt* GetConsole() { return Console.get(); }
    bool IsConsoleOpen() const;
    void SetEventQueue(std::unique_ptr<KEventQueue> queue);
    KEventQueue* GetEventQueue() { return Events.get(); }
    // Dispatches one message other than the quit message (the window procedure).
    virtual void DispatchEvent(const KEvent& event);
    // The frame-timing step of BeginFrame, separate so tests can drive it.
    void UpdateFrameTiming();
    void UpdateFrameStatistics();
    float GetAverageFps() const;
    // Saves the virtual backbuffer as the next numbered screenshot; the path, or "".
    std::string SaveScreenshot();
    const KIniFile* GetVersionInfo() const { return VersionInfo.get(); }
    // The engine's input initialisation: the devices and controller mappings,
    // pads, controller input enabled, the saved Controller selected. Menus
    // that list devices destroy the input manager and run it again.
    void InitializeInput();
    // A controller came or went: the device list is refreshed as on activation.
    void RefreshInputDevices();

    // The main window and the display sizes (core/window/KApplicationDisplay.cpp).
    void ComputeDisplaySizes();
    void ApplyDisplayMode();
    // The largest output the device and the desktop allow.
    void BoundOutputSize(int32_t& maxWidth, int32_t& maxHeight) const;
    void ToggleFullscreen();
    void SetDisplayMode(bool fullscreen, int32_t width, int32_t height, bool vsync, int32_t tate);
    void SetResolution(int32_t width, int32_t height);
    void CentreWindow();
    void GetMouseInVirtualPixels(float& x, float& y);
    void AddDisplaySizeListener(KDisplaySizeListener* listener);
    void RemoveDisplaySizeListener(KDisplaySizeListener* listener);
    KPlatformWindow* GetMainWindow() { return MainWindow.get(); }
    KDisplayModeList& GetDisplayModes() { return DisplayModes; }
    // Change callbacks of the video settings.
    void OnFullscreenOrVSyncChanged();
    void OnDisplayLayoutChanged();

    // The initial setup dialog and the splash screen (core/window/KApplicationSetup.cpp).
    // The modal dialog: true for OK (its choices stored in the settings), false for Cancel.
    bool RunInitialSetup();
    // Replaces the system's dialog (tests, scripted runs); null restores it.
    void SetSetupDialog(std::unique_ptr<KSetupDialog> dialog);
    // Shows the picture at path (a content path) with the credits, replacing any
    // splash shown; nothing when the picture is in no content source.
    void ShowSplash(const char* path);
    void CloseSplash();
    KSplashWindow* GetSplash() { return Splash.get(); }

    // Settings-backed fields, in registration order.
    bool UploadStats = true;
    bool UploadStatsOnceOnly = false;
    int32_t SessionID = 0;
    bool AutoPatch = true;
    bool ShowInitialSetup = true;
    KNameId LastPlayedVersion;
    KNameId Language;
    float FixedEngineFPS = 0.0f;
    float FixedGameFPS = 0.0f;
    float MinGameFPS = 0.0f;
    float FOV = 75.0f;
    bool ShowFPS = false;
    bool DemoMode = false;
    int32_t WidthWindowed = 1024;
    int32_t HeightWindowed = 768;
    int32_t WidthFullscreen = 0;
    int32_t HeightFullscreen = 0;
    bool Fullscreen = true;
    bool VSync = true;
    bool DelayPresentation = false;
    int32_t Tate = 0;
    float FixedAspectRatio = 0.0f;
    float PixelSize = 1.0f;
    float BackgroundColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float MasterVolume = 0.7f;
    float MusicVolume = 0.3f;
    float SoundVolume = 0.7f;
    float StreamLength = 0.5f;
    float StreamUpdatePercent = 0.25f;
    bool MuteWhenUnfocused = false;
    float MouseScalar = 0.0f;
    KNameId Controller;
    bool UsePreferredController = true;
    KNameId ServerAddress;
    KNameId ServerPort;
    KNameId LocalPort;
    KNameId ServerName;
    KNameId WebServiceUser;
    // Exact text: a password keeps its letter case, unlike a name.
    std::string WebServicePassword;
    // Where the web service and the web site are; tests point them at a stand-in.
    std::string WebServiceHost;
    int32_t WebServicePort = 80;
    std::string WebSiteUrl;
    int32_t EditorWidth = 480;
    int32_t EditorHeight = 640;

    // Frame timing.
    float RealTime = 0.0f;
    float FrameDt = 0.0f;
    float GameTime = 0.0f;
    float ScaledDt = 0.0f;
    float TickTime = 0.0f;
    float TickStep = 0.0f;
    float TickAccumulator = 0.0f;
    float TickAlpha = 0.0f;
    int32_t TickCount = 0;
    float InterpolatedTime = 0.0f;
    float ForcedFrameDt = 0.0f;
    float FixedTickDt = 0.0f;
    float MaxFrameDt = 0.0f;
    float TimeScale = 1.0f;

    // Flags.
    bool ScreenshotRequested = false;
    bool EditMode = false;
    bool ConsoleKeyBlocked = false;
    bool QuitRequested = false;
    bool PointerFree = false;
    bool UpdateMenuWanted = false;
    // The checking-for-updates screen on the stack, until the answer replaces it.
    KMenu* UpdateWaitingMenu = nullptr;
    bool PatchOnExit = false;
    // The session's patch check: made at the first request, never again; its
    // outcome is handled once on the main thread, and again whenever the
    // player asks to see it.
    std::shared_ptr<KPatchCheck> PatchCheck;
    bool PatchOutcomeHandled = false;
    bool PatchResultTaken = false;
    int32_t PauseCount = 0;

    // Desktop size, for the default window size; the window layer fills it.
    int32_t DesktopWidth = 1920;
    int32_t DesktopHeight = 1080;

    // Display sizes, recomputed by ComputeDisplaySizes.
    int32_t ActualWidth = 0;
    int32_t ActualHeight = 0;
    int32_t VirtualWidth = 1;
    int32_t VirtualHeight = 1;
    float VirtualAspect = 1.0f;
    KInterfaceMapping Interface;

protected:
    void ZeroTiming();
    // Takes the whole steps out of accumulator; always ends, saturates at INT32_MAX.
    static int32_t ConsumeWholeTicks(float& accumulator, float step);
    static int32_t SaturatedTickCount(int32_t counted, float& accumulator, float step);
    void AllocateFrameRings();
    void FreeFrameRings();
    // Tells the input manager to take or free the mouse when PointerFree
    // changes, or always.
    void UpdatePointerFree(bool always = false);
    void SaveConfig();
    void CountFrameForRunSwitches();
    std::string DescribePassTimes() const;
    void PrintFrameStatistics(const std::string& passTimes);
    void CreateUserFolders();
    bool HasDrawDevice() const;
    void CreateEngineDrawables();
    void ReleaseEngineDrawables();
    void DrawFrameRate();
    // Opens the window the start-up section's CPU speed is measured over.
    static void StartCpuSpeedWindow();
    void LogVersionBanner();
    void LogSessionStartup();
    void LogSessionShutdown();
    void LogDisplaySizes();
    // Window and device steps of the session (core/window/KApplicationDisplay.cpp).
    void ReadDesktopSize();
    void CreateRenderDevice();
    void InitialiseAudio();
    void ShowMainWindow();
    void DestroyMainWindow();
    void ContinueDisplayModeChange();
    void HandleMainWindowEvent(const KEvent& event);
    void ReapplyDisplayModeOnActivate();
    // Input and controls (core/KApplicationControls.cpp).
    void HandleInputEvent(const KEvent& event);
    void StoreSelectedController();
    void SaveControlBindings();
    std::string GetControlBindingsPath();
    void UpdateEngineControls();
    // The network session (core/KApplicationNetwork.cpp): the lobby bound to
    // LocalPort with this object's handlers, pointed at the ServerAddress and
    // ServerPort settings' matchmaking server when both are set.
    void StartNetworkSession();
    // Console commands with arguments (core/KApplicationCommands.cpp).
    void ClearConsole();
    void SetCommand(const KTokens& tokens);
    void ResetCommand(const KTokens& tokens);
    void SetResolutionCommand(const KTokens& tokens);
    void SlomoCommand(const KTokens& tokens);
    // The console's session (core/KApplicationConsole.cpp).
    void StartConsole();
    void EndConsole();
    // True when the console's keys were pressed (whether or not demo mode let
    // them toggle it): the pause menu and menu navigation then wait.
    bool ToggleConsoleFromControls();
    void UpdateConsole();
    // The engine controls without the focus test, for the engine frame and tests.
    void RunEngineControls();
    // Menu navigation and the pointer, while the game is paused.
    void DriveMenus(bool altDown);
    // Online services (core/KApplicationOnline.cpp).
    void StartPatchCheck();
    // Main thread, every frame: turns the check's outcome into screens.
    void PollPatchCheck();
    // The checking screen gives way to the message that the service could not be reached.
    void ShowServiceUnreachable();
    void StartMatchmakingRequest();
    // Main thread, every frame: a decided matchmaking server goes to OnMatchmakingServer.
    void PollMatchmaking();
    // The statistics upload the session log's worker makes with its lines.
    std::function<void(const std::string& text)> MakeStatsUpload();

    KTokens CommandLine;
    KClock SessionClock;
    std::unique_ptr<KEventQueue> Events;
    std::unique_ptr<KIniFile> VersionInfo;
    std::unique_ptr<KEngineDrawables> Drawables;
    std::string FpsLabel;
    std::unique_ptr<KPlatformWindow> MainWindow;
    std::unique_ptr<KSetupDialog> SetupDialog;
    std::unique_ptr<KSplashWindow> Splash;
    KDisplayModeList DisplayModes;
    std::vector<KDisplaySizeListener*> DisplaySizeListeners;
    // Declared after the listeners it removes itself from.
    std::unique_ptr<KSceneCamera> SceneCamera;
    KEntityList Entities;
    std::unique_ptr<KConsolePrompt> Console;
    // The matchmaking query and its answer; kept until no request can reach it.
    std::unique_ptr<KMatchmakingInfo> Matchmaking;

    std::vector<float> FpsHistory;
    int FpsHistoryIndex = 0;
    float FpsHistorySum = 0.0f;
    std::vector<float> TickHistory;
    int TickHistoryIndex = 0;
    float TickHistorySum = 0.0f;

    // KILN_QUIT_AFTER_FRAMES: the frame count to quit after (0: never) and the
    // measured real frame lengths for the statistics line printed at exit.
    int64_t QuitAfterFrames = 0;
    // KILN_SCREENSHOT_AT_FRAME: the frame whose picture is saved (0: none).
    int64_t ScreenshotAtFrame = 0;
    bool TimePasses = false; // KILN_TIME_PASSES: the pass breakdown of a timed run
    int64_t FramesRun = 0;
    std::vector<float> MeasuredFrameMs;
    double FirstFrameAgeSeconds = -1.0;
};

// Teardown of every engine singleton, in the engine's fixed order.
void KEngineTeardown();
