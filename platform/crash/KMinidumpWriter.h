#pragma once
// Inside the platform layer only: the minidump writer. It runs inside the
// crash handler, so it allocates nothing, takes no lock and calls the kernel
// directly; its buffers are static and it runs once at a time.
//
// What a dump holds (a normal dump, never the whole address space):
//   - the thread list: the faulting thread alone, with its registers in the
//     x86-64 context record and its stack;
//   - the exception: the signal's number as the code, its si_code as the
//     flags, the faulting instruction as the address and, for SIGSEGV and
//     SIGBUS, the data address as the second parameter (the first says 1
//     for a write, 0 otherwise);
//   - the modules mapped from files (from /proc/self/maps) with their ELF
//     build ids, so a debugger matches them with the files on disk;
//   - the system: processor, kernel version, processor count;
//   - the process id;
//   - one memory range: the stack from just below the stack pointer (the
//     128-byte red zone) to the end of its mapping, at most MaxStackBytes.
#include <cstdint>

namespace KPlatform {

constexpr uint64_t MaxStackBytes = 1024 * 1024;

struct KFaultRecord {
    // 0 for a report that no fault raised.
    int Signal = 0;
    int Code = 0;
    uint64_t Address = 0;
    // The ucontext_t the signal handler received, or one filled by getcontext.
    const void* Context = nullptr;
    int ThreadId = 0;
};

// Reads the machine facts that are not safe to read inside a handler
// (processor count, kernel version); call once before a dump can be needed.
void PrepareMinidumpWriter();
// Writes the dump into the open, empty file; false when a write failed.
bool WriteMinidump(int fd, const KFaultRecord& fault);

} // namespace KPlatform
