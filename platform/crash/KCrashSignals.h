#pragma once
// The crash capture of the platform: handlers for the fatal signals (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGABRT) on an alternate stack, and std::terminate
// turned into SIGABRT so it takes the same path.
//
// On a fault the handler, with signal-safe calls only: runs the pre-dump hook,
// writes a minidump into the dump folder (created owner-only if missing; a
// folder that is not the user's own, or reached through a link, gets nothing),
// starts the report program with an argument vector (no shell) and waits for
// it, then ends the process by the same signal with the default action. A
// second fault while the handler runs ends the process at once; a fault on
// another thread meanwhile waits for the first to finish.
//
// Everything the handler needs is copied into static storage when it is set,
// since nothing may be allocated or looked up after the fault.
#include <cstddef>

namespace KPlatform {

struct KCrashSetup {
    // Native path of the dump folder.
    const char* DumpFolder = "";
    // The file name's first part; the handler adds " YYYY-MM-DD hh-mm-ss.dmp"
    // in local time. Must already be safe as a file name.
    const char* DumpNamePrefix = "";
};

// Installs (or re-installs with new settings) the handlers.
void InstallCrashSignals(const KCrashSetup& setup);
bool CrashSignalsInstalled();

// The program started after a dump: argv = {program, reportSwitch, signal
// number, dump path ("" when none was written), attachment path or ""}.
// An empty program starts nothing.
void SetCrashReportProgram(const char* program, const char* reportSwitch);
// The program set above, "" for none.
const char* CrashReportProgram();
// The running executable's own path, for SetCrashReportProgram.
const char* OwnExecutablePath();

// Called in the handler before the dump; it must itself be signal-safe.
void SetCrashPreDumpHook(void (*hook)());
// One file the report program is to attach to its uploads ("" for none).
void SetCrashAttachmentPath(const char* path);

// The report path without a fault: a dump of the calling thread (exception
// code 0), then the report program, waited for. False when the handler is
// not installed. The program goes on afterwards.
bool RunCrashReportWithoutFault();
// The path of the last dump written by this process, "" if none.
const char* LastCrashDumpPath();

// A real SIGSEGV from a write through a null pointer.
[[noreturn]] void RaiseSegmentationFault();

} // namespace KPlatform

namespace KPlatform {

// Starts the running executable again with the switch and, when given, one
// argument after it, detached (it outlives this process and is never waited
// for), by an argument vector.
bool StartOwnProgramDetached(const char* programSwitch, const char* argument = nullptr);

} // namespace KPlatform
