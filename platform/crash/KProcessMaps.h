#pragma once
// Inside the platform layer only: the process's mappings as the crash handler
// needs them, read from /proc/self/maps with signal-safe calls into static
// storage. The loaded modules are the executable files mapped into the
// process: a module starts at the mapping of its file's offset 0 and takes in
// the later mappings of the same file; files never mapped executable (fonts,
// packages, devices) are not modules.
#include <cstdint>

namespace KProcessMaps {

constexpr int MaxModules = 1024;

struct KModule {
    uint64_t Base = 0;
    uint64_t End = 0;
    // The first mapping (the file's start, holding its ELF headers and usually its notes).
    uint64_t HeadEnd = 0;
    bool HeadReadable = false;
    bool Executable = false;
    const char* Path = nullptr;
    uint32_t PathLength = 0;
};

struct KSnapshot {
    const KModule* Modules = nullptr;
    int ModuleCount = 0;
    // The readable mapping holding the probed address, or 0..0.
    uint64_t ProbeStart = 0;
    uint64_t ProbeEnd = 0;
};

// Reads the mappings now. probe: an address whose mapping is wanted (the stack
// pointer). The snapshot's storage is static: one reader at a time.
bool Read(uint64_t probe, KSnapshot& snapshot);

} // namespace KProcessMaps
