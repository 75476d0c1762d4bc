// The crash handler's side of the application: installing it at start-up with
// the build's names and the user's Crash Dumps folder, the report modes the
// handler (and the `bug` command) start this program in, and the console's
// crash commands.
#include "core/KApplication.h"

#include "config/KIniFile.h"
#include "config/KSettings.h"
#include "console/KConsole.h"
#include "content/KStreamMgr.h"
#include "core/KBuildConfig.h"
#include "core/KSessionJournal.h"
#include "crash/KCrashHandler.h"
#include "crash/KCrashReport.h"
#include "online/KHttpClient.h"
#include "online/KUploader.h"
#include "platform/KPlatformFiles.h"
#include "platform/crash/KCrashSignals.h"

#include <cstdio>
#include <cstdlib>

namespace {

KBuildIdentity IdentityOf(KApplication& application)
{
    KBuildIdentity identity;
    identity.GameName = application.GetGameName();
    identity.GameVersion = application.GetGameVersion();
    identity.EngineName = application.GetEngineName();
    identity.EngineVersion = application.GetEngineVersion();
    identity.LegalLine = application.GetLegalLine();
    identity.Author = application.GetAuthor();
    return identity;
}

// A network setting as text when it is registered, else the build's default.
std::string NetworkSetting(const char* key, const char* fallback)
{
    std::string value;
    if (KSettings::Instance().GetText(KName("Network"), KName(key), value) && !value.empty())
        return value;
    return fallback;
}

KWebService ReportWebService(KApplication& application)
{
    KWebService service;
    service.Host = NetworkSetting("WebServiceHost", application.GetWebServiceHost());
    const int port = std::atoi(NetworkSetting("WebServicePort", KILN_WEB_SERVICE_PORT).c_str());
    service.Port = uint16_t(port > 0 && port < 65536 ? port : 80);
    service.ProjectId = application.GetPatchProductName();
    return service;
}

KCrashReportServices ReportServices(const KWebService& service, const std::string& description)
{
    KCrashReportServices services;
    services.Upload = [service, description](const KUploadJob& job) { return UploadData(service, description, job); };
    services.UploadsRunning = []() { return ActiveHttpRequests() > 0; };
    services.Box = KPlatform::ShowMessageBox;
    services.Window = [](KBugReportWindowFields& fields, const std::function<bool()>& confirmCancel) {
        return KBugReportWindow::Create()->Run(fields, confirmCancel);
    };
    services.Now = KPlatform::LocalTimeNow;
    return services;
}

} // namespace

bool KApplication::IsReportCommandLine(const KTokens& commandLine)
{
    return !commandLine.empty() && (commandLine[0] == KCrashReportSwitch || commandLine[0] == KBugReportSwitch);
}

void KApplication::InstallCrashHandler()
{
    const std::string folder = MakeUserFolder(GetCrashDumpsFolder());
    KCrashHandler::Install(KDescribeBuild(IdentityOf(*this)), folder.empty() ? "" : KPlatform::NativePath(folder));
    // The session's journal ends on disk before the dump is written, so the
    // fault can be played again from what the report carries.
    KCrashHandler::SetPreDumpHook(&KSessionJournal::FlushFromSignal);
}

namespace {

// The session's journal, or null when none is written.
const char* AttachedJournal()
{
    const char* path = KSessionJournal::GetJournalPath();
    return path && *path ? path : nullptr;
}

} // namespace

void KApplication::AttachJournalToReports() { KCrashHandler::SetAttachmentPath(AttachedJournal()); }

// A light start: the settings and the version file for the names and the web
// service, nothing of the game's window, sound or session; nothing is saved.
int KApplication::RunReportMode(const KTokens& commandLine)
{
    KCrashReportRequest request;
    if (!KParseCrashReportRequest(commandLine, request)) {
        fprintf(stderr, "%s: the report mode takes {%s <signal> <dump> <attachment>} or {%s}\n", GetGameName(),
                KCrashReportSwitch, KBugReportSwitch);
        return 2;
    }
    KPlatform::SetCurrentFolder(KPlatform::ExecutableFolder());
    if (!KStreamMgr::Exists())
        KStreamMgr::Instance().AddFolder("");
    RegisterContentSources();
    RegisterSettings();
    VersionInfo = std::make_unique<KIniFile>();
    VersionInfo->Read(GetVersionFileName(), false);
    const std::string configPath = GetConfigPath();
    if (!configPath.empty())
        KSettings::Instance().Load(configPath.c_str());

    KCrashReportSetup setup;
    setup.Identity = IdentityOf(*this);
    const std::string bugReports = MakeUserFolder(GetBugReportsFolder());
    setup.BugReportsFolder = bugReports.empty() ? "" : KPlatform::NativePath(bugReports);
    const std::string description = KDescribeBuild(setup.Identity);
    const int status = KCrashReport(setup, ReportServices(ReportWebService(*this), description)).Run(request);
    WaitForHttpRequests();
    return status;
}

void KApplication::OpenBugReport()
{
    // Only the game's own program knows the report mode (a test runner would not).
    if (!KCrashHandler::ReportsEnabled()) {
        KConsole::Print("The bug report window is not part of this program");
        return;
    }
    const std::string journal = KSessionJournal::Instance().SaveCopyForReport(*this);
    if (KPlatform::StartOwnProgramDetached(KBugReportSwitch, journal.empty() ? nullptr : journal.c_str()))
        KConsole::Print("The bug report window opens in a window of its own");
    else
        KConsole::Print("The bug report window could not be started");
}
