/*
 * Holds the one application object and the state around it: quitting, pausing, edit mode, focus,
 * user folders and configuration. Pausing has two sides that must agree: PauseCount decides when
 * OnPauseChanged runs, while IsPaused reads edit mode, console and menus afresh. Exit raises the
 * quitting flag, after which Get creates nothing and SetPaused does nothing.
 */
#include "core/KApplication.h"

#include "audio/KAudio.h"
#include "config/KIniFile.h"
#include "config/KSettings.h"
#include "console/KConsole.h"
#include "console/prompt/KConsolePrompt.h"
#include "core/KEngineDrawables.h"
#include "base/KFrameStrings.h"
#include "core/KTaskList.h"
#include "entity/KSceneCamera.h"
#include "base/KText.h"
#include "input/KInputMgr.h"
#include "menu/KMenuMgr.h"
#include "online/KHttpClient.h"
#include "online/KMatchmakingInfo.h"
#include "online/KPatchCheck.h"
#include "platform/KPlatformEvents.h"
#include "platform/KPlatformFiles.h"
#include "platform/KPlatformSystem.h"

#include <atomic>
#include <cstring>

namespace {

KApplication* g_Application = nullptr;
std::atomic<bool> g_Quitting{false};

// Paths the engine builds are bounded like the system's (259 characters).
constexpr size_t kMaxPath = 259;

} // namespace

KApplication::KApplication() = default;

KApplication::~KApplication()
{
    // The registry points into this object's fields.
    KSettings::Instance().Clear();
    // A session that never ended may still have the query running into it.
    if (Matchmaking)
        WaitForHttpRequests();
    // Another object may have been registered since, and its pointer must stay.
    if (g_Application == this)
        g_Application = nullptr;
}

KApplication* KApplication::Get()
{
    // No object is made while quitting, so the result can be null during shutdown.
    if (!g_Application && !IsQuitting())
        g_Application = new KApplication();
    return g_Application;
}

KApplication* KApplication::Peek() { return g_Application; }
// Replaces the pointer without deleting the object it pointed to.
void KApplication::Register(KApplication* application) { g_Application = application; }
bool KApplication::IsQuitting() { return g_Quitting.load(std::memory_order_acquire); }
void KApplication::SetQuitting(bool quitting) { g_Quitting.store(quitting, std::memory_order_release); }

// The settings start at the build configuration's values.
const char* KApplication::GetWebSiteUrl() { return WebSiteUrl.c_str(); }
const char* KApplication::GetWebServiceHost() { return WebServiceHost.c_str(); }

const char* KApplication::GetEngineVersion()
{
    static const KFixedName version("Version"), engineVersion("EngineVersion");
    // Build 37 gives "1.05.0037"; without VersionInfo the build is 0 and the text "1.05.0000".
    int build = VersionInfo ? KParseLeadingInt(VersionInfo->GetOr(version, engineVersion)) : 0;
    return FormatTemp("%d.%02d.%04d", 1, 5, build);
}

KNameId KApplication::GetReleaseName()
{
    static const KFixedName release("Base Release");
    return release;
}

void KApplication::OnActivate()
{
    ReapplyDisplayModeOnActivate();
    if (KAudio::Exists())
        KAudio::Instance().SetFocused(true);
    if (KInputMgr::Exists())
        KInputMgr::Instance().Reacquire();
}

void KApplication::OnDeactivate()
{
    if (KAudio::Exists())
        KAudio::Instance().SetFocused(false);
    if (KInputMgr::Exists())
        KInputMgr::Instance().EnableControllers(false);
}

void KApplication::RequestQuit()
{
    // Makes a queue when there is none, so the request has somewhere to go. The quitting flag
    // itself is raised in Exit, not here.
    if (!Events)
        SetEventQueue(KCreateSdlEventQueue());
    Events->PostQuit();
}

void KApplication::SetPaused(bool on)
{
    if (IsQuitting())
        return;
    if (on) {
        // Pauses nest: two holders take the count through 0, 1, 2, 1, 0, and OnPauseChanged runs
        // only at the first and last step. A release at 0 is ignored.
        if (PauseCount == 0)
            OnPauseChanged(true);
        ++PauseCount;
    } else if (PauseCount > 0) {
        --PauseCount;
        if (PauseCount == 0)
            OnPauseChanged(false);
    }
}

void KApplication::OnPauseChanged(bool paused)
{
    if (KInputMgr::Exists())
        KInputMgr::Instance().SetRumblePaused(paused);
    if (IsQuitting())
        return;
    UpdatePointerFree();
}

void KApplication::UpdatePointerFree(bool always)
{
    bool pointerFree = IsPaused() || IsEditMode();
    // Passing always sends the mode to the input manager again even when it has not changed.
    if (pointerFree == PointerFree && !always)
        return;
    PointerFree = pointerFree;
    KInputMgr::Instance().SetExclusive(!PointerFree);
}

void KApplication::Exit()
{
    StopGame();
    // Raised before edit mode is left, so the SetPaused call inside ToggleEditMode returns at
    // once.
    SetQuitting(true);
    if (MainWindow)
        MainWindow->Hide();
    if (EditMode)
        ToggleEditMode();
    if (KTaskList::Exists())
        KTaskList::Instance().Clear();
}

bool KApplication::PrepareNewGame()
{
    SetEntitiesVisible(true);
    return true;
}

void KApplication::ReturnToTitle()
{
    DestroyAllEntities();
    if (KTaskList::Exists())
        KTaskList::Instance().Clear();
    // PrepareNewGame is the counterpart that shows entities again.
    SetEntitiesVisible(false);
}

bool KApplication::IsPaused()
{
    // A queued push already counts: the frame that asks for a menu is not
    // followed by one more game step.
    const bool menuOpen =
        KMenuMgr::Exists() && (KMenuMgr::Instance().GetDepth() > 0 || KMenuMgr::Instance().HasQueuedPush());
    return EditMode || IsConsoleOpen() || menuOpen;
}

void KApplication::ToggleEditMode()
{
    if (!IsEditModeAllowed())
        return;
    if (IsConsoleOpen())
        Console->Toggle();
    if (KMenuMgr::Exists() && KMenuMgr::Instance().IsActive())
        KMenuMgr::Instance().CloseAllMenus(0);
    // Flipped before SetPaused, because a pause change ends in UpdatePointerFree, which reads
    // EditMode.
    EditMode = !EditMode;
    SetPaused(EditMode);
    if (EditMode) {
        // Edit mode runs in a window; leaving it centres the window but does not return to
        // fullscreen.
        if (Fullscreen)
            ToggleFullscreen();
        KConsole::Print("Edit mode enabled");
    } else {
        KConsole::Print("Edit mode disabled");
        CentreWindow();
    }
}

void KApplication::OnNetMessage(const void* /*data*/, int /*size*/) {}
void KApplication::OnNetEvent(int /*code*/, int /*peer*/) {}

KCamera* KApplication::GetCamera() { return SceneCamera.get(); }

void KApplication::DestroyAllEntities() { Entities.DestroyAll(); }

void KApplication::SetEntitiesVisible(bool on) { Entities.SetVisible(on); }

void KApplication::ProcessCommandLine(const KTokens& /*tokens*/) {}

std::string KApplication::MakeUserFolder(const char* folderName)
{
    std::string documents = KPlatform::DocumentsFolder();
    std::string userFolder = documents + "\\" + GetUserFolderName();
    std::string folder = userFolder + "\\" + folderName;
    // Checked before anything is created: 259 characters pass, 260 give an empty string, which
    // callers must test before they append to it.
    if (folder.size() > kMaxPath)
        return std::string();
    KPlatform::MakeFolder(userFolder, false);
    // The config folder holds the web service credentials, and crash dumps
    // hold the process's memory: owner only.
    bool ownerOnly = strcmp(folderName, GetConfigFolder()) == 0 || strcmp(folderName, GetCrashDumpsFolder()) == 0;
    // Owner-only access applies to this last folder, not to the user folder above it. A returned
    // path does not prove that the folder could be made.
    KPlatform::MakeFolder(folder, ownerOnly);
    return folder;
}

std::string KApplication::GetConfigPath()
{
    std::string folder = MakeUserFolder(GetConfigFolder());
    // Joined without a separator, so the name from GetConfigFolder has to end in one. The length
    // is checked again with the file name: 250 characters plus 12 make 262, and the result is
    // empty.
    std::string path = folder + GetConfigFileName();
    return (folder.empty() || path.size() > kMaxPath) ? std::string() : path;
}

void KApplication::SetEventQueue(std::unique_ptr<KEventQueue> queue) { Events = std::move(queue); }

void KApplication::DispatchEvent(const KEvent& event)
{
    // Both handlers get the event, the window's first; neither can keep it from the other by a
    // return value.
    HandleMainWindowEvent(event);
    HandleInputEvent(event);
}

void KApplication::SaveConfig()
{
    std::string path = GetConfigPath();
    // Without a usable path nothing is saved and nothing is reported.
    if (!path.empty())
        KSettings::Instance().Save(path.c_str());
}
