#include "platform/crash/KCrashSignals.h"

#include "platform/crash/KMinidumpWriter.h"
#include "platform/crash/KSignalSafe.h"

#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <exception>
#include <cstdlib>

extern char** environ;

namespace {

constexpr size_t kPathSize = 4096;
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// Large enough for the handler built with sanitizers, whose frames are bigger.
constexpr size_t kAltStackSize = 256 * 1024;

alignas(64) char g_AltStack[kAltStackSize];
char g_Folder[kPathSize];
char g_Prefix[1024];
char g_Program[kPathSize];
char g_Switch[64];
char g_Attachment[kPathSize];
char g_DumpPath[kPathSize];
char g_OwnPath[kPathSize];
long g_ZoneOffset = 0;
std::atomic<void (*)()> g_PreDumpHook{nullptr};
std::atomic<bool> g_Installed{false};
std::atomic<int> g_FaultingThread{0};

// The local zone's offset is read now: the zone database cannot be consulted
// inside a handler. A change of daylight saving time during the run shifts
// the dump's name by an hour, nothing else.
void ReadZoneOffset()
{
    const time_t now = time(nullptr);
    struct tm local {};
    if (localtime_r(&now, &local))
        g_ZoneOffset = local.tm_gmtoff;
}

// Folder, '/', prefix, ' ', the local time, ".dmp".
const char* MakeDumpPath()
{
    const KSignalSafe::KCivilTime t = KSignalSafe::CivilTime(KSignalSafe::Now() + g_ZoneOffset);
    KSignalSafe::KText path(g_DumpPath, sizeof g_DumpPath);
    path.Add(g_Folder).AddChar('/').Add(g_Prefix).AddChar(' ');
    path.AddNumber(uint64_t(t.Year), 4).AddChar('-').AddNumber(uint64_t(t.Month), 2).AddChar('-');
    path.AddNumber(uint64_t(t.Day), 2).AddChar(' ').AddNumber(uint64_t(t.Hour), 2).AddChar('-');
    path.AddNumber(uint64_t(t.Minute), 2).AddChar('-').AddNumber(uint64_t(t.Second), 2).Add(".dmp");
    return path.Truncated() ? nullptr : g_DumpPath;
}

// The dump's path, or "" when none could be written.
const char* WriteDump(const KPlatform::KFaultRecord& fault)
{
    const char* path = g_Folder[0] != '\0' && KSignalSafe::EnsureOwnFolder(g_Folder) ? MakeDumpPath() : nullptr;
    const int fd = path ? KSignalSafe::CreateFile(path) : -1;
    if (fd < 0) {
        g_DumpPath[0] = '\0';
        return g_DumpPath;
    }
    const bool written = KPlatform::WriteMinidump(fd, fault);
    KSignalSafe::Close(fd);
    if (!written) {
        syscall(SYS_unlink, g_DumpPath);
        g_DumpPath[0] = '\0';
    }
    return g_DumpPath;
}

// fork and exec by the kernel's own calls: the library's fork runs handlers
// that may take locks the faulting thread holds.
void StartReportAndWait(int signal, const char* dumpPath)
{
    if (g_Program[0] == '\0')
        return;
    char number[16];
    KSignalSafe::KText(number, sizeof number).AddNumber(uint64_t(signal));
    char* const argv[] = {g_Program, g_Switch, number, const_cast<char*>(dumpPath), g_Attachment, nullptr};
    const long child = syscall(SYS_fork);
    if (child == 0) {
        // The handled signal is blocked here, and a blocked mask survives exec.
        sigset_t none;
        sigemptyset(&none);
        syscall(SYS_rt_sigprocmask, SIG_SETMASK, &none, nullptr, sizeof(uint64_t));
        syscall(SYS_execve, g_Program, argv, environ);
        syscall(SYS_exit_group, 127);
    }
    if (child < 0)
        return;
    int status = 0;
    while (syscall(SYS_wait4, child, &status, 0, nullptr) < 0 && errno == EINTR) {
    }
}

void EndBySignal(int signal)
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal);
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    syscall(SYS_tgkill, KSignalSafe::ProcessId(), KSignalSafe::ThreadId(), signal);
    // A signal the kernel would not deliver (blocked by a debugger): end anyway.
    syscall(SYS_exit_group, 128 + signal);
}

void HandleFault(int signal, siginfo_t* info, void* context)
{
    const int self = KSignalSafe::ThreadId();
    int expected = 0;
    if (!g_FaultingThread.compare_exchange_strong(expected, self)) {
        if (expected == self)
            EndBySignal(signal);
        for (;;)
            pause();
    }
    if (void (*hook)() = g_PreDumpHook.load())
        hook();
    KPlatform::KFaultRecord fault;
    fault.Signal = signal;
    fault.Code = info ? info->si_code : 0;
    fault.Address = info ? uint64_t(reinterpret_cast<uintptr_t>(info->si_addr)) : 0;
    fault.Context = context;
    fault.ThreadId = self;
    StartReportAndWait(signal, WriteDump(fault));
    EndBySignal(signal);
}

[[noreturn]] void TerminateByAbort()
{
    // The handler of SIGABRT writes the dump, with this thread's stack.
    abort();
}

void InstallAlternateStack()
{
    stack_t stack {};
    stack.ss_sp = g_AltStack;
    stack.ss_size = sizeof g_AltStack;
    sigaltstack(&stack, nullptr);
}

} // namespace

void KPlatform::InstallCrashSignals(const KCrashSetup& setup)
{
    KSignalSafe::Copy(g_Folder, sizeof g_Folder, setup.DumpFolder);
    KSignalSafe::Copy(g_Prefix, sizeof g_Prefix, setup.DumpNamePrefix);
    ReadZoneOffset();
    PrepareMinidumpWriter();
    InstallAlternateStack();
    struct sigaction action {};
    action.sa_sigaction = HandleFault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals)
        sigaction(signal, &action, nullptr);
    std::set_terminate(TerminateByAbort);
    g_Installed = true;
}

bool KPlatform::CrashSignalsInstalled() { return g_Installed; }

void KPlatform::SetCrashReportProgram(const char* program, const char* reportSwitch)
{
    KSignalSafe::Copy(g_Program, sizeof g_Program, program ? program : "");
    KSignalSafe::Copy(g_Switch, sizeof g_Switch, reportSwitch ? reportSwitch : "");
}

const char* KPlatform::CrashReportProgram() { return g_Program; }

const char* KPlatform::OwnExecutablePath()
{
    const ssize_t length = readlink("/proc/self/exe", g_OwnPath, sizeof g_OwnPath - 1);
    g_OwnPath[length > 0 ? length : 0] = '\0';
    return g_OwnPath;
}

void KPlatform::SetCrashPreDumpHook(void (*hook)()) { g_PreDumpHook = hook; }

void KPlatform::SetCrashAttachmentPath(const char* path)
{
    KSignalSafe::Copy(g_Attachment, sizeof g_Attachment, path ? path : "");
}

bool KPlatform::RunCrashReportWithoutFault()
{
    if (!g_Installed)
        return false;
    ucontext_t context {};
    getcontext(&context);
    if (void (*hook)() = g_PreDumpHook.load())
        hook();
    KFaultRecord fault;
    fault.Context = &context;
    fault.ThreadId = KSignalSafe::ThreadId();
    StartReportAndWait(0, WriteDump(fault));
    return true;
}

const char* KPlatform::LastCrashDumpPath() { return g_DumpPath; }

void KPlatform::RaiseSegmentationFault()
{
    // An address the compiler cannot see is null, so the store stays a store
    // (a visible null store may be compiled into a trap instruction instead).
    volatile uintptr_t nowhere = 0;
    *reinterpret_cast<volatile int*>(nowhere) = 1;
    __builtin_unreachable();
}

bool KPlatform::StartOwnProgramDetached(const char* programSwitch, const char* argument)
{
    const char* program = OwnExecutablePath();
    if (program[0] == '\0')
        return false;
    // The intermediate child ends at once, so the program is nobody's child
    // to wait for and never lingers as a zombie of the game.
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        setsid();
        if (fork() == 0) {
            char* const argv[] = {const_cast<char*>(program), const_cast<char*>(programSwitch),
                                  const_cast<char*>(argument), nullptr};
            execve(program, argv, environ);
        }
        _exit(0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
