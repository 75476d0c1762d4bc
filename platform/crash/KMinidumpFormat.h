#pragma once
// The minidump file format: the numbers and field offsets the writer and the
// project's reader share. Every structure is written and read field by field
// in little-endian at the offsets below, never as a whole struct, so nothing
// depends on the compiler's packing.
//
// A dump is a header, a directory of streams, and the streams, each found by
// its (size, offset) pair; offsets are from the start of the file. The writer
// produces a normal dump: the faulting thread with its registers and its
// stack, the exception, the loaded modules and the system; never the whole
// address space.
#include <cstdint>

namespace KMinidump {

constexpr uint32_t Signature = 0x504D444Du; // "MDMP"
constexpr uint32_t Version = 0x0000A793u;
constexpr uint32_t HeaderSize = 32;
constexpr uint32_t DirectoryEntrySize = 12;

enum StreamType : uint32_t {
    ThreadListStream = 3,
    ModuleListStream = 4,
    MemoryListStream = 5,
    ExceptionStream = 6,
    SystemInfoStream = 7,
    MiscInfoStream = 15,
};

constexpr uint32_t ThreadSize = 48;
constexpr uint32_t ModuleSize = 108;
constexpr uint32_t MemoryDescriptorSize = 16;
constexpr uint32_t ExceptionStreamSize = 168;
constexpr uint32_t SystemInfoSize = 56;
constexpr uint32_t ExceptionParameterCount = 15;
// The smallest miscellaneous-information record: its size, flags, the process id and three times.
constexpr uint32_t MiscInfoSize = 24;
constexpr uint32_t MiscInfoProcessId = 0x1;

// The x86-64 thread context record.
constexpr uint32_t ContextSize = 1232;
constexpr uint32_t ContextAmd64 = 0x00100000u;
constexpr uint32_t ContextControl = ContextAmd64 | 0x1u;
constexpr uint32_t ContextInteger = ContextAmd64 | 0x2u;
constexpr uint32_t ContextSegments = ContextAmd64 | 0x4u;
constexpr uint32_t ContextFloatingPoint = ContextAmd64 | 0x8u;
constexpr uint32_t ContextFull = ContextControl | ContextInteger | ContextSegments | ContextFloatingPoint;
constexpr uint32_t ContextFlagsOffset = 0x30;
constexpr uint32_t ContextMxCsrOffset = 0x34;
constexpr uint32_t ContextSegCsOffset = 0x38; // then ds, es, fs, gs, ss (16 bits each)
constexpr uint32_t ContextEFlagsOffset = 0x44;
// Rax, Rcx, Rdx, Rbx, Rsp, Rbp, Rsi, Rdi, R8 ... R15, 64 bits each, in this order.
constexpr uint32_t ContextRaxOffset = 0x78;
constexpr uint32_t ContextRipOffset = 0xF8;
// The 512-byte FXSAVE image of the x87 and SSE state.
constexpr uint32_t ContextFloatSaveOffset = 0x100;
constexpr uint32_t ContextFloatSaveSize = 512;
enum ContextRegister : uint32_t { Rax, Rcx, Rdx, Rbx, Rsp, Rbp, Rsi, Rdi, R8, R9, R10, R11, R12, R13, R14, R15 };
constexpr uint32_t ContextRegisterOffset(ContextRegister r) { return ContextRaxOffset + 8 * uint32_t(r); }

// System information: the processor and operating system numbers minidump
// readers know for an x86-64 Linux process.
constexpr uint16_t ArchitectureAmd64 = 9;
constexpr uint32_t PlatformLinux = 0x8201;

// A module's CodeView record carrying an ELF build id: this signature, then the id's bytes.
constexpr uint32_t CvSignatureElfBuildId = 0x4270454Cu;

} // namespace KMinidump
