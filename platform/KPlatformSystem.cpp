/*
 * Answers questions about the process and its machine from environment variables, /proc, the
 * password database and system calls, with a fallback value or false where the system gives no
 * answer. DocumentsFolder builds on HomeFolder and, for relative results, on StartupFolder, whose
 * value is fixed at its first call. SetCurrentFolder makes that call before it changes folder, so
 * relative user paths keep their meaning afterwards.
 */
#include "platform/KPlatformSystem.h"

#include "platform/KPlatformFiles.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

std::string KPlatform::GetEnv(const char* name)
{
    const char* value = getenv(name);
    return value ? std::string(value) : std::string();
}

int64_t KPlatform::GetEnvInt(const char* name, int64_t fallback)
{
    std::string text = GetEnv(name);
    if (text.empty())
        return fallback;
    char* end = nullptr;
    // "12abc" gives 12; "abc" leaves end at the start of the text and gives the fallback. Values
    // beyond the range are clamped by strtoll to its limits.
    long long value = strtoll(text.c_str(), &end, 10);
    return end == text.c_str() ? fallback : int64_t(value);
}

bool KPlatform::IsNonInteractive() { return GetEnvInt("KILN_NONINTERACTIVE", 0) != 0; }

namespace {

std::string HomeFolder()
{
    std::string home = KPlatform::GetEnv("HOME");
    if (!home.empty())
        return home;
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    // The strings of entry lie in buffer, so the folder is copied into the returned string before
    // buffer goes out of scope.
    if (getpwuid_r(geteuid(), &entry, buffer, sizeof(buffer), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return std::string();
}

} // namespace

std::string KPlatform::StartupFolder()
{
    // The static is initialised once, so later changes of folder do not alter it.
    static const std::string folder = [] {
        std::string current = CurrentFolder();
        return current.empty() ? std::string(".") : current;
    }();
    return folder;
}

std::string KPlatform::DocumentsFolder()
{
    std::string folder = GetEnv("KILN_USER_ROOT");
    if (folder.empty())
        folder = GetEnv("XDG_DOCUMENTS_DIR");
    if (folder.empty()) {
        std::string home = HomeFolder();
        folder = home.empty() ? std::string("Documents") : home + "/Documents";
    }
    // folder cannot be empty here, since the step above fills it even without a home, so its first
    // character may be read.
    if (folder[0] != '/')
        folder = StartupFolder() + "/" + folder;
    // Stops at one character so that the root survives: "/data//" becomes "/data", while "//"
    // becomes "/".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    MakeFolder(folder, false);
    return folder;
}

std::string KPlatform::ExecutableFolder()
{
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return ".";
    // readlink writes no terminating zero, so the string is built from the returned length.
    std::string folder(path, size_t(length));
    size_t slash = folder.rfind('/');
    // "/opt/game/kiln" gives "/opt/game"; "/kiln" gives "/", where cutting at the slash would
    // leave nothing.
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : folder.substr(0, slash));
}

bool KPlatform::SetCurrentFolder(const std::string& path)
{
    StartupFolder(); // remembered before the first change, for relative user paths
    return chdir(NativePath(path).c_str()) == 0;
}

std::string KPlatform::ComputerName()
{
    char name[256] = {};
    // The array starts zeroed and its last byte is withheld, so the name stays terminated even
    // when it is cut.
    if (gethostname(name, sizeof(name) - 1) != 0)
        return std::string();
    return std::string(name);
}

bool KPlatform::OsVersion(int& major, int& minor)
{
    utsname info{};
    if (uname(&info) != 0)
        return false;
    major = minor = 0;
    // "5.15.0-generic" gives 5 and 15. A major number alone is enough for success and leaves minor
    // at 0.
    return sscanf(info.release, "%d.%d", &major, &minor) >= 1;
}

int KPlatform::LogicalCpuCount()
{
    long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? int(count) : 1;
}

bool KPlatform::ReadMemoryStatus(KMemoryStatus& status)
{
    struct sysinfo info {};
    if (sysinfo(&info) != 0)
        return false;
    // sysinfo counts memory in blocks of mem_unit bytes; a unit of 0 is taken as 1, so the counts
    // are then bytes.
    uint64_t unit = info.mem_unit ? info.mem_unit : 1;
    status.TotalPhysical = uint64_t(info.totalram) * unit;
    status.AvailablePhysical = uint64_t(info.freeram + info.bufferram) * unit;
    status.TotalPaging = uint64_t(info.totalram + info.totalswap) * unit;
    status.AvailablePaging = uint64_t(info.freeram + info.bufferram + info.freeswap) * unit;
    // 16 GB in total with 4 GB available gives 75. The test for 0 avoids a division by zero.
    status.PercentUsed = status.TotalPhysical
        ? int((status.TotalPhysical - status.AvailablePhysical) * 100 / status.TotalPhysical)
        : 0;
    rlimit limit{};
    // The soft limit on address space applies when one is set. Total and available both take this
    // figure, so the available one does not shrink with use.
    uint64_t addressSpace = (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        ? uint64_t(limit.rlim_cur)
        : (uint64_t(1) << 47); // the user half of the x86-64 address space
    status.TotalVirtual = addressSpace;
    status.AvailableVirtual = addressSpace;
    status.AvailableExtendedVirtual = 0;
    return true;
}

KPlatform::KLocalTime KPlatform::LocalTimeNow()
{
    time_t now = time(nullptr);
    struct tm parts {};
    KLocalTime local;
    if (!localtime_r(&now, &parts))
        return local;
    // struct tm counts years from 1900 and months from 0, so 125 and 0 become 2025 and 1.
    local.Year = parts.tm_year + 1900;
    local.Month = parts.tm_mon + 1;
    local.Day = parts.tm_mday;
    local.WeekDay = parts.tm_wday;
    local.Hour = parts.tm_hour;
    local.Minute = parts.tm_min;
    local.Second = parts.tm_sec;
    return local;
}
