#pragma once
// Environment, run switches and facts about the machine.
//
// Run switches (environment variables) make the program scriptable and keep
// tests away from the user's real files:
//   KILN_USER_ROOT=<dir>        replaces the documents folder
//   KILN_NONINTERACTIVE=1       boxes and dialogs answer at once (see KPlatformDialogs.h)
//   KILN_QUIT_AFTER_FRAMES=<n>  the loop posts the quit request after n frames
//   KILN_DISPLAY_MODES=WxH,...  the display modes offered instead of the system's
#include <cstdint>
#include <string>

namespace KPlatform {

// The variable's text, or "" when it is not set.
std::string GetEnv(const char* name);
// The variable's leading integer, or fallback when it is unset or not a number.
int64_t GetEnvInt(const char* name, int64_t fallback);
bool IsNonInteractive();

// The user's documents folder without a trailing separator: KILN_USER_ROOT when
// set, else $XDG_DOCUMENTS_DIR, else ~/Documents (the home from the password
// database when HOME is unset). A relative answer means the folder the program
// was started in, not the executable's folder it changes to. Created when missing.
std::string DocumentsFolder();
// The folder of the running executable (from /proc/self/exe), no trailing separator.
std::string ExecutableFolder();
// The current folder as it was before the first SetCurrentFolder.
std::string StartupFolder();
bool SetCurrentFolder(const std::string& path);

// Opens an http or https address in the desktop's browser (xdg-open, started
// with an argument vector, never through a shell). False, and nothing
// started, for any other address or when running non-interactively.
bool OpenUrl(const char* url);

std::string ComputerName();
// Kernel release as major.minor; false when it cannot be read.
bool OsVersion(int& major, int& minor);
int LogicalCpuCount();

struct KMemoryStatus {
    int PercentUsed = 0;
    uint64_t TotalPhysical = 0, AvailablePhysical = 0;
    uint64_t TotalPaging = 0, AvailablePaging = 0;
    uint64_t TotalVirtual = 0, AvailableVirtual = 0;
    uint64_t AvailableExtendedVirtual = 0;
};
bool ReadMemoryStatus(KMemoryStatus& status);

} // namespace KPlatform

namespace KPlatform {

struct KLocalTime {
    int Year = 1970;
    int Month = 1;   // 1..12
    int Day = 1;     // 1..31
    int WeekDay = 4; // 0 = Sunday
    int Hour = 0;    // 0..23
    int Minute = 0;
    int Second = 0;
};
KLocalTime LocalTimeNow();

} // namespace KPlatform
