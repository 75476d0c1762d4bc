#pragma once
// The engine's crash handler: installed first thing at start-up, it turns any
// fault nothing else handles (a fatal signal, std::terminate) into a minidump
// in the user's Crash Dumps folder and a crash report (crash/KCrashReport.h),
// run by this program started again in its report mode. The capture itself is
// the platform's (platform/crash/KCrashSignals.h); this class gives it the
// engine's names and folders.
//
// Two hooks let other subsystems add to a crash: a pre-dump hook runs inside
// the signal handler (it must be signal-safe), and one attachment file (the
// session's input journal) travels with the report.
#include <cstdint>
#include <string>

class KCrashHandler {
public:
    // (Re)installs the handlers: dumps go into dumpFolder (a native path),
    // named after the build's description and the local time.
    static void Install(const std::string& description, const std::string& dumpFolder);
    static bool IsInstalled();
    // The running executable is started in its report mode after a dump. Only
    // a program whose start handles that mode (the game's) may ask for this.
    static void UseThisProgramForReports();
    static bool ReportsEnabled();
    static void SetPreDumpHook(void (*hook)());
    // Copied at once into static storage; "" or null for none.
    static void SetAttachmentPath(const char* path);
    // The report path without a fault (the `crash` and `softcrash` commands);
    // false when the handler is not installed.
    static bool RunReportWithoutFault();
    // A real fault: the process ends through the handler.
    [[noreturn]] static void RaiseFault();
    // KILN_CRASH_AT_FRAME=<n>: the frame loop raises a real fault after frame
    // n, so scripts can crash the running game on purpose.
    static void CrashAtFrameForTests(int64_t framesRun);
};
