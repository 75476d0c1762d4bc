/*
 * Forwards the engine's crash settings and requests to the platform layer, which holds the
 * installed state that the query methods read back.
 */
#include "crash/KCrashHandler.h"

#include "crash/KBugReport.h"
#include "crash/KCrashReport.h"
#include "platform/KPlatformSystem.h"
#include "platform/crash/KCrashSignals.h"

void KCrashHandler::Install(const std::string& description, const std::string& dumpFolder)
{
    // A '/' in the description would otherwise split the dump's name into folders. The setup only
    // borrows pointers into prefix and dumpFolder, which are sure to be valid only during this
    // call.
    const std::string prefix = KSafeFileName(description);
    KPlatform::KCrashSetup setup;
    setup.DumpFolder = dumpFolder.c_str();
    setup.DumpNamePrefix = prefix.c_str();
    KPlatform::InstallCrashSignals(setup);
}

bool KCrashHandler::IsInstalled() { return KPlatform::CrashSignalsInstalled(); }

void KCrashHandler::UseThisProgramForReports()
{
    KPlatform::SetCrashReportProgram(KPlatform::OwnExecutablePath(), KCrashReportSwitch);
}

bool KCrashHandler::ReportsEnabled() { return KPlatform::CrashReportProgram()[0] != '\0'; }

void KCrashHandler::SetPreDumpHook(void (*hook)()) { KPlatform::SetCrashPreDumpHook(hook); }

void KCrashHandler::SetAttachmentPath(const char* path) { KPlatform::SetCrashAttachmentPath(path); }

bool KCrashHandler::RunReportWithoutFault() { return KPlatform::RunCrashReportWithoutFault(); }

void KCrashHandler::RaiseFault() { KPlatform::RaiseSegmentationFault(); }

void KCrashHandler::CrashAtFrameForTests(int64_t framesRun)
{
    // Read from the environment once, on the first call; zero or less disables it. A value of 100
    // faults only when framesRun is exactly 100.
    static const int64_t crashFrame = KPlatform::GetEnvInt("KILN_CRASH_AT_FRAME", 0);
    if (crashFrame > 0 && framesRun == crashFrame)
        RaiseFault();
}
