#pragma once
// Reads a minidump back: the header, the stream directory and the streams the
// crash handler writes (system information, exception, thread list, memory
// list, module list, miscellaneous information). Used by tests and tools to check what a dump holds; it
// trusts nothing in the file and fails on any offset or size outside it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct KMinidumpModule {
    uint64_t Base = 0;
    uint32_t Size = 0;
    std::string Name; // UTF-8
    std::vector<uint8_t> BuildId;
};

struct KMinidumpMemory {
    uint64_t Start = 0;
    uint32_t Size = 0;
    uint32_t Rva = 0;
};

struct KMinidumpThread {
    uint32_t ThreadId = 0;
    KMinidumpMemory Stack;
    uint32_t ContextFlags = 0;
    // Rax, Rcx, Rdx, Rbx, Rsp, Rbp, Rsi, Rdi, R8..R15, then Rip.
    uint64_t Registers[17] = {};
};

struct KMinidumpContents {
    uint32_t Version = 0;
    uint64_t Flags = 0;
    std::vector<uint32_t> StreamTypes;
    bool HasProcessId = false;
    uint32_t ProcessId = 0;
    // System information.
    uint16_t Architecture = 0;
    uint8_t ProcessorCount = 0;
    uint32_t PlatformId = 0;
    uint32_t OsMajor = 0, OsMinor = 0;
    std::string OsDescription;
    // Exception.
    bool HasException = false;
    uint32_t ExceptionThreadId = 0;
    uint32_t ExceptionCode = 0;
    uint32_t ExceptionFlags = 0;
    uint64_t ExceptionAddress = 0;
    std::vector<uint64_t> ExceptionParameters;
    uint32_t ExceptionContextRva = 0;
    std::vector<KMinidumpThread> Threads;
    std::vector<KMinidumpMemory> Memory;
    std::vector<KMinidumpModule> Modules;
};

// False (with a reason) when the bytes are not a well-formed dump.
bool ReadMinidump(const uint8_t* data, size_t size, KMinidumpContents& dump, std::string& error);
