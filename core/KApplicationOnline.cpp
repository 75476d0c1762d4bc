// The application's side of the online services: the web service it talks
// to, the session's patch check and its screens, the updater at exit and the
// statistics upload.
#include "core/KApplication.h"

#include "console/KConsole.h"
#include "content/KStreamMgr.h"
#include "content/KStrings.h"
#include "menu/KMenuMgr.h"
#include "menu/KMessageMenu.h"
#include "menu/KUpdateMenu.h"
#include "net/KLobby.h"
#include "online/KMatchmakingInfo.h"
#include "online/KPatchCheck.h"
#include "online/KUploader.h"
#include "online/KWebService.h"
#include "platform/KPlatformFiles.h"
#include "platform/KPlatformProcess.h"
#include "platform/KPlatformSystem.h"

namespace {
// The updater's entry in the engine's package.
const char* const kUpdaterEntry = "kiln_updater";
} // namespace

KWebService KApplication::MakeWebService()
{
    KWebService service;
    service.Host = GetWebServiceHost();
    service.Port = uint16_t(WebServicePort);
    service.User = KNameText(WebServiceUser);
    service.Password = WebServicePassword;
    service.ProjectId = GetPatchProductName();
    return service;
}

void KApplication::RequestPatchInfo(bool showProgress)
{
    if (showProgress)
        ShowUpdateWaitingMenu();
    if (!PatchCheck) {
        StartPatchCheck();
        return;
    }
    // A known outcome is shown again at once; while the check still runs,
    // the checking screen simply stays until it ends.
    if (showProgress)
        PatchOutcomeHandled = false;
}

void KApplication::StartPatchCheck()
{
    PatchCheck = std::make_shared<KPatchCheck>();
    PatchOutcomeHandled = PatchResultTaken = false;
    KPatchCheck& check = *PatchCheck;
    check.InstalledRelease = GetReleaseName();
    check.Target.Exe = KPlatform::ExecutableName();
    check.Target.RemotePath = std::string(GetPatchProductName()) + "/";
    // The files a patch replaces are the content the game reads: in an
    // installed tree that folder is not the executable's (bin/ holds only the
    // program), and start-up made it current.
    check.Target.LocalPath = KPlatform::CurrentFolder() + "/";
    check.Target.Host = GetWebServiceHost();
    check.Target.Port = uint16_t(WebServicePort);
    std::string folder;
    if (KPlatform::PrivateWorkFolder(folder))
        check.InstructionPath = folder + GetLocalPatchInfoFileName();
    else
        KConsole::Print("The working folder for updates (\"KILN Game Engine\" in the temporary folder) is not "
                        "private to this user; no update can be installed");
    KPatchCheck::Start(PatchCheck, MakeWebService());
}

void KApplication::PollPatchCheck()
{
    if (!PatchCheck || PatchOutcomeHandled)
        return;
    const KPatchCheck::Outcome outcome = PatchCheck->GetOutcome();
    if (outcome == KPatchCheck::Outcome::Running)
        return;
    // A push waits in the menus' queue until the fades let it through: the
    // answer waits for its checking screen to be on top, or it could not take
    // that screen's place and the screen would be left behind for good.
    if (UpdateWaitingMenu && KMenuMgr::Instance().GetTop() != UpdateWaitingMenu)
        return;
    PatchOutcomeHandled = true;
    if (outcome == KPatchCheck::Outcome::Unreachable) {
        // An automatic check keeps quiet about it; a player who asked is told.
        if (UpdateWaitingMenu)
            ShowServiceUnreachable();
        return;
    }
    if (!PatchResultTaken) {
        PatchResultTaken = true; // once: "donotpatch" must stick
        PatchOnExit = PatchCheck->GetResult().UpdateAvailable;
    }
    if (PatchOnExit || UpdateWaitingMenu)
        UpdateMenuWanted = true;
}

void KApplication::ShowServiceUnreachable()
{
    KMenuMgr& menus = KMenuMgr::Instance();
    if (UpdateWaitingMenu && menus.GetTop() == UpdateWaitingMenu)
        menus.Pop();
    UpdateWaitingMenu = nullptr;
    if (menus.IsActive())
        menus.Push(KMessageMenu::Create(KMenu::Text("UpdateMenu", "ServiceUnreachable"), "UpdateMenu", "Back"));
}

KMenu* KApplication::CreateUpdateMenu()
{
    if (PatchCheck && PatchCheck->GetOutcome() == KPatchCheck::Outcome::Answered) {
        const KPatchResult& result = PatchCheck->GetResult();
        return KUpdateMenu::Create(PatchOnExit, KNameText(result.TargetRelease), result.Choked);
    }
    return KUpdateMenu::Create(false, std::string(), false);
}

void KApplication::LaunchUpdater()
{
    PatchOnExit = false;
    if (!PatchCheck || PatchCheck->GetOutcome() != KPatchCheck::Outcome::Answered || !PatchCheck->HasInstructions())
        return;
    std::string folder;
    std::unique_ptr<char[]> program;
    int64_t size = -1;
    // Only the packages the game shipped with: a loose file or a mod named
    // like the updater must never be what runs with the player's rights.
    if (!KPlatform::PrivateWorkFolder(folder) || !KStreamMgr::Exists() ||
        !KStreamMgr::Instance().ReadPackagedFile(kUpdaterEntry, program, size))
        return;
    const std::string path = folder + kUpdaterEntry;
    if (!KPlatform::WriteOwnerExecutable(path, program.get(), size_t(size)))
        return;
    // Credentials go through the updater's standard input: never on its
    // command line (any user can read that) nor in the instruction file.
    const std::string credentials = std::string(KNameText(WebServiceUser)) + "\n" + WebServicePassword + "\n";
    KPlatform::StartDetachedProcess(path, {PatchCheck->InstructionPath}, credentials);
}

void KApplication::StartMatchmakingRequest()
{
    Matchmaking = std::make_unique<KMatchmakingInfo>();
    Matchmaking->Request(MakeWebService(), KNameText(ServerAddress), KNameText(ServerPort));
}

void KApplication::PollMatchmaking()
{
    KMatchmakingServer server;
    if (Matchmaking && Matchmaking->TakeServer(server))
        OnMatchmakingServer(server);
}

// The lobby resolves the server, keeps it as its matchmaking server and asks
// it for the list of the game's sessions.
void KApplication::OnMatchmakingServer(const KMatchmakingServer& server)
{
    if (KLobby::Exists())
        KLobby::Instance().SetMatchmakingServer(server.Host.c_str(), server.Port.c_str(), server.GameId);
}

std::function<void(const std::string& text)> KApplication::MakeStatsUpload()
{
    const KWebService service = MakeWebService();
    const std::string description = std::string(GetGameName()) + " (" + GetGameVersion() + ") " + GetEngineName() +
                                    " (" + GetEngineVersion() + ")";
    return [service, description](const std::string& text) {
        KUploadJob job;
        job.Data = text;
        job.Category = "kiln_user_info";
        job.Extension = ".txt";
        job.Scrambled = true;
        UploadData(service, description, job);
    };
}
