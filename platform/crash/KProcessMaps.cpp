/*
 * Reads /proc/self/maps in pieces, rebuilds its lines and folds them into a table of executable
 * files, noting on the way the readable mapping that holds the probe address. Read drives it: a
 * line that fits goes through ParseLine into a KMapping, and TakeMapping then starts a module or
 * extends the last one. The table, the path text and both buffers are file-level arrays that the
 * next call overwrites, so a snapshot describes only the latest Read. Merging looks at the last
 * module alone, which relies on the kernel listing mappings by ascending address.
 */
#include "platform/crash/KProcessMaps.h"

#include "platform/crash/KSignalSafe.h"

namespace {

constexpr uint32_t kPathPoolSize = 256 * 1024;
constexpr uint32_t kLineSize = 4352;

KProcessMaps::KModule g_Modules[KProcessMaps::MaxModules];
char g_PathPool[kPathPoolSize];
char g_Line[kLineSize];
char g_ReadBuffer[4096];

struct KMapping {
    uint64_t Start = 0, End = 0, Offset = 0;
    bool Readable = false, Executable = false;
    const char* Path = nullptr;
    uint32_t PathLength = 0;
};

struct KState {
    int ModuleCount = 0;
    uint32_t PoolUsed = 0;
    uint64_t Probe = 0;
    uint64_t ProbeStart = 0, ProbeEnd = 0;
};

// Leaves p on the first character that is not a lowercase hex digit, so the caller can check the
// separator. "1f-" gives 1 * 16 + 15 = 31 and stops on the dash; no digits give 0.
uint64_t ParseHex(const char*& p)
{
    uint64_t value = 0;
    for (;; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9')
            value = value * 16 + uint64_t(c - '0');
        else if (c >= 'a' && c <= 'f')
            value = value * 16 + uint64_t(c - 'a' + 10);
        else
            return value;
    }
}

void SkipField(const char*& p)
{
    while (*p && *p != ' ')
        ++p;
    while (*p == ' ')
        ++p;
}

// "start-end perms offset dev inode   path"
bool ParseLine(const char* line, KMapping& mapping)
{
    const char* p = line;
    mapping.Start = ParseHex(p);
    if (*p++ != '-')
        return false;
    mapping.End = ParseHex(p);
    // Evaluated left to right, so a line cut short is refused before anything past its terminator
    // is read.
    if (*p++ != ' ' || p[0] == '\0' || p[1] == '\0' || p[2] == '\0')
        return false;
    mapping.Readable = p[0] == 'r';
    mapping.Executable = p[2] == 'x';
    SkipField(p);
    mapping.Offset = ParseHex(p);
    while (*p == ' ')
        ++p;
    SkipField(p); // device
    SkipField(p); // inode
    // The path is the rest of the line, spaces included, and still points into g_Line: it must be
    // copied before the next line arrives.
    mapping.Path = p;
    mapping.PathLength = uint32_t(KSignalSafe::Length(p));
    return mapping.End > mapping.Start;
}

bool IsModuleFile(const KMapping& mapping)
{
    // Anonymous mappings have no path, and kernel names such as [stack] lack the leading slash.
    if (mapping.PathLength == 0 || mapping.Path[0] != '/')
        return false;
    const char dev[] = "/dev/";
    return !(mapping.PathLength >= 5 && KSignalSafe::Equal(mapping.Path, 5, dev, 5));
}

const char* KeepPath(KState& state, const KMapping& mapping)
{
    // The extra byte is the terminator: a 20-character path takes 21. Null tells StartModule to
    // leave the module out.
    if (state.PoolUsed + mapping.PathLength + 1 > kPathPoolSize)
        return nullptr;
    char* copy = g_PathPool + state.PoolUsed;
    for (uint32_t i = 0; i < mapping.PathLength; ++i)
        copy[i] = mapping.Path[i];
    copy[mapping.PathLength] = '\0';
    state.PoolUsed += mapping.PathLength + 1;
    return copy;
}

void StartModule(KState& state, const KMapping& mapping)
{
    // A file that was never executable does not stay a module: its slot is reused.
    if (state.ModuleCount > 0 && !g_Modules[state.ModuleCount - 1].Executable) {
        --state.ModuleCount;
        // Exactly undoes KeepPath. This works only for the last module, whose path is the last
        // text in the pool.
        state.PoolUsed -= g_Modules[state.ModuleCount].PathLength + 1;
    }
    if (state.ModuleCount >= KProcessMaps::MaxModules)
        return;
    const char* path = KeepPath(state, mapping);
    if (!path)
        return;
    KProcessMaps::KModule& module = g_Modules[state.ModuleCount++];
    module.Base = mapping.Start;
    module.End = mapping.End;
    module.HeadEnd = mapping.End;
    module.HeadReadable = mapping.Readable;
    module.Executable = mapping.Executable;
    module.Path = path;
    module.PathLength = mapping.PathLength;
}

void TakeMapping(KState& state, const KMapping& mapping)
{
    // Tested before the file filter, because a stack pointer usually lies in a mapping without a
    // file. End is exclusive.
    if (mapping.Readable && state.Probe >= mapping.Start && state.Probe < mapping.End) {
        state.ProbeStart = mapping.Start;
        state.ProbeEnd = mapping.End;
    }
    if (!IsModuleFile(mapping))
        return;
    if (mapping.Offset == 0) {
        StartModule(state, mapping);
        return;
    }
    if (state.ModuleCount == 0)
        return;
    KProcessMaps::KModule& last = g_Modules[state.ModuleCount - 1];
    // A file at 0x1000-0x2000 with a later piece at 0x2000-0x5000 becomes one module ending at
    // 0x5000, while HeadEnd stays 0x2000.
    if (KSignalSafe::Equal(last.Path, last.PathLength, mapping.Path, mapping.PathLength) && mapping.Start >= last.End) {
        last.End = mapping.End;
        last.Executable = last.Executable || mapping.Executable;
    }
}

} // namespace

bool KProcessMaps::Read(uint64_t probe, KSnapshot& snapshot)
{
    const int fd = KSignalSafe::OpenRead("/proc/self/maps");
    if (fd < 0)
        return false;
    KState state;
    state.Probe = probe;
    uint32_t lineLength = 0;
    bool overlong = false;
    for (;;) {
        const long got = KSignalSafe::Read(fd, g_ReadBuffer, sizeof g_ReadBuffer);
        if (got <= 0)
            break;
        for (long i = 0; i < got; ++i) {
            const char c = g_ReadBuffer[i];
            if (c != '\n') {
                // Keeps one byte free for the terminator. A longer line is dropped whole, since a
                // cut path could match the wrong file.
                if (lineLength + 1 < kLineSize)
                    g_Line[lineLength++] = c;
                else
                    overlong = true;
                continue;
            }
            g_Line[lineLength] = '\0';
            KMapping mapping;
            if (!overlong && ParseLine(g_Line, mapping))
                TakeMapping(state, mapping);
            lineLength = 0;
            overlong = false;
        }
    }
    KSignalSafe::Close(fd);
    // StartModule drops a non-executable file only when another file follows, so the last one is
    // checked here.
    if (state.ModuleCount > 0 && !g_Modules[state.ModuleCount - 1].Executable)
        --state.ModuleCount;
    snapshot.Modules = g_Modules;
    snapshot.ModuleCount = state.ModuleCount;
    snapshot.ProbeStart = state.ProbeStart;
    snapshot.ProbeEnd = state.ProbeEnd;
    return true;
}
