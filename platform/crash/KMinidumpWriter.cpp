/*
 * Writes a minidump of the running process to an open descriptor, from inside a signal handler,
 * with static storage in place of allocation. PrepareMinidumpWriter gathers the processor and
 * system facts beforehand, so that a fault needs no lookups for them. WriteMinidump then stores
 * the registers in a static context image, takes a snapshot of the memory maps and sends the
 * streams in file order through one buffered writer. Each stream writer returns its size and
 * offset; the header and directory that hold these go in last, over space reserved at the start.
 * The statics serve one dump at a time.
 */
#include "platform/crash/KMinidumpWriter.h"

#include "platform/crash/KMinidumpFormat.h"
#include "platform/crash/KProcessMaps.h"
#include "platform/crash/KSignalSafe.h"

#include <cpuid.h>
#include <signal.h>
#include <sys/ucontext.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

using namespace KMinidump;

// Also sets the space reserved at the front: 32 + 6 * 12 = 104 bytes, so the first stream starts
// at offset 104. A further stream needs a larger count, plus a type in WriteHeaderAndDirectory and
// a location in WriteMinidump at the same index.
constexpr uint32_t kStreamCount = 6;
// The x86-64 System V ABI lets a leaf function keep data in the 128 bytes below its stack pointer,
// so the stack copy starts that much lower.
constexpr uint64_t kRedZone = 128;
// A longer id is passed over, not cut short, because a partial id would match no symbol file.
constexpr uint32_t kMaxBuildId = 32;

struct KSystemFacts {
    uint16_t Level = 0, Revision = 0;
    uint8_t ProcessorCount = 1;
    uint32_t Major = 0, Minor = 0, Build = 0;
    uint32_t Vendor[3] = {};
    uint32_t VersionInformation = 0, FeatureInformation = 0, ExtendedFeatures = 0;
    char Description[256] = {};
};
// Holds these defaults until PrepareMinidumpWriter has run; the dump itself only reads it.
KSystemFacts g_Facts;

uint8_t g_Context[ContextSize];
uint8_t g_BuildIds[KProcessMaps::MaxModules][kMaxBuildId];
uint32_t g_BuildIdLengths[KProcessMaps::MaxModules];

// Sequential little-endian output through a static buffer.
class KDumpOut {
public:
    // The writer is a static object that outlives a dump, so the counters and the error state of
    // the previous one must be cleared here.
    void Reset(int fd)
    {
        Fd = fd;
        Used = 0;
        Flushed = 0;
        Good = true;
    }
    // The file offset of the next byte, counting what still sits in the buffer. Stream offsets are
    // taken from it, so it is right only if the descriptor starts at offset zero.
    uint32_t Position() const { return uint32_t(Flushed + Used); }
    bool Ok() const { return Good; }
    void Bytes(const void* data, size_t size)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i)
            U8(bytes[i]);
    }
    void U8(uint8_t value)
    {
        if (Used == sizeof Buffer)
            Flush();
        Buffer[Used++] = value;
    }
    void U16(uint16_t value) { Le(value, 2); }
    void U32(uint32_t value) { Le(value, 4); }
    void U64(uint64_t value) { Le(value, 8); }
    void Zeros(size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            U8(0);
    }
    // The outer remainder turns a full step into none: at position 101 with 8 it adds 3 zeros, at
    // 104 it adds 0 and not 8.
    void Align(uint32_t to) { Zeros((to - Position() % to) % to); }
    void Flush()
    {
        // A failure is remembered, not returned, so the stream writers can run on without checks;
        // WriteMinidump asks once at the end.
        if (Used > 0 && !KSignalSafe::WriteAll(Fd, Buffer, Used))
            Good = false;
        // Counted even after a failed write, so that positions go on as planned.
        Flushed += Used;
        Used = 0;
    }
    // Bytes straight from memory to the file: a page that cannot be read ends
    // the copy and the rest is written as zeros, so every offset stays right.
    void Memory(uint64_t address, uint64_t size)
    {
        // The copy goes round the buffer, so bytes already buffered must reach the file first or
        // they would land after it.
        Flush();
        uint64_t done = 0;
        while (done < size) {
            const long wrote = KSignalSafe::Write(Fd, reinterpret_cast<const void*>(address + done), size - done);
            // The kernel reports an unreadable page as an error from the write, where reading it
            // here would fault again. With 8192 bytes asked for and the second page unreadable,
            // 4096 are copied and 4096 zeros follow. Good is left alone, so a gap in the stack
            // does not fail the dump.
            if (wrote <= 0)
                break;
            done += uint64_t(wrote);
        }
        Flushed += done;
        Zeros(size - done);
    }

private:
    void Le(uint64_t value, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            U8(uint8_t(value >> (8 * i)));
    }

    int Fd = -1;
    uint8_t Buffer[65536];
    size_t Used = 0;
    uint64_t Flushed = 0;
    bool Good = true;
};

// Little-endian store into memory, for the context image and the header, whose fields are not
// written in sequence through KDumpOut.
void Put(uint8_t* at, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = uint8_t(value >> (8 * i));
}

// The machine's registers from the kernel's signal frame (or getcontext),
// in the x86-64 context layout.
void FillContext(const ucontext_t* context)
{
    KSignalSafe::Fill(g_Context, 0, sizeof g_Context);
    // Set before the null check, so a missing context still gives a well-formed record with zero
    // registers.
    Put(g_Context + ContextFlagsOffset, ContextFull, 4);
    if (!context)
        return;
    const greg_t* g = context->uc_mcontext.gregs;
    const uint64_t segments = uint64_t(g[REG_CSGSFS]);
    Put(g_Context + ContextSegCsOffset, segments & 0xFFFF, 2);
    Put(g_Context + ContextSegCsOffset + 8, (segments >> 32) & 0xFFFF, 2); // fs
    Put(g_Context + ContextSegCsOffset + 6, (segments >> 16) & 0xFFFF, 2); // gs
    Put(g_Context + ContextSegCsOffset + 10, (segments >> 48) & 0xFFFF, 2); // ss
    Put(g_Context + ContextEFlagsOffset, uint64_t(g[REG_EFL]), 4);
    // The signal frame numbers its registers in another order, so this table maps them. Index 4
    // takes REG_RSP to 0x78 + 8 * 4 = 0x98, where WriteMinidump later reads the stack pointer
    // back.
    const int order[16] = {REG_RAX, REG_RCX, REG_RDX, REG_RBX, REG_RSP, REG_RBP, REG_RSI, REG_RDI,
                           REG_R8,  REG_R9,  REG_R10, REG_R11, REG_R12, REG_R13, REG_R14, REG_R15};
    for (uint32_t i = 0; i < 16; ++i)
        Put(g_Context + ContextRaxOffset + 8 * i, uint64_t(g[order[i]]), 8);
    Put(g_Context + ContextRipOffset, uint64_t(g[REG_RIP]), 8);
    if (context->uc_mcontext.fpregs) {
        const uint8_t* fx = reinterpret_cast<const uint8_t*>(context->uc_mcontext.fpregs);
        for (uint32_t i = 0; i < ContextFloatSaveSize; ++i)
            g_Context[ContextFloatSaveOffset + i] = fx[i];
        // The record has a field of its own for mxcsr besides the copy inside the floating-point
        // image; both come from the same frame and agree.
        Put(g_Context + ContextMxCsrOffset, context->uc_mcontext.fpregs->mxcsr, 4);
    }
}

// Reads a 64-bit register back out of g_Context, so FillContext must have run for this fault.
uint64_t ContextValue(uint32_t offset)
{
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | g_Context[offset + uint32_t(i)];
    return value;
}

// Reads of the process's own mapped images: the bytes are ELF headers and
// notes, never instrumented objects, and the sanitizer's shadow must not be
// consulted from a signal handler.
__attribute__((no_sanitize("address"))) uint64_t Load(uint64_t address, int bytes)
{
    // Built from single bytes, highest first, so the address needs no alignment. There is no range
    // check here: callers test the range with Inside before they load.
    uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | *reinterpret_cast<const volatile uint8_t*>(address + uint64_t(i));
    return value;
}

bool Inside(const KProcessMaps::KModule& module, uint64_t address, uint64_t size)
{
    // Written as subtractions so that a huge size or address cannot wrap round and pass. With
    // 0x1000 readable bytes and a size of 0x40, the last offset accepted is 0xFC0.
    return module.HeadReadable && address >= module.Base && size <= module.HeadEnd - module.Base &&
           address - module.Base <= module.HeadEnd - module.Base - size;
}

uint32_t FindBuildIdInNotes(const KProcessMaps::KModule& module, uint64_t notes, uint64_t size, uint8_t* id)
{
    uint64_t at = notes;
    // Each turn moves on by at least the 12-byte note header, so the loop ends even when both
    // sizes are zero.
    while (at + 12 <= notes + size && Inside(module, at, 12)) {
        const uint64_t nameSize = Load(at, 4), descSize = Load(at + 4, 4), type = Load(at + 8, 4);
        // Name and descriptor are each padded to 4 bytes. A 4-byte name with a 20-byte id puts the
        // name at 12, the id at 16 and the next note at 36, counted from this one.
        const uint64_t name = at + 12, desc = name + ((nameSize + 3) & ~uint64_t(3));
        const uint64_t next = desc + ((descSize + 3) & ~uint64_t(3));
        // Covers name and descriptor together before either is read, so the loads below stay in
        // the readable mapping.
        if (next > notes + size || !Inside(module, name, next - name))
            return 0;
        if (type == 3 && nameSize == 4 && Load(name, 4) == 0x00554E47u && descSize <= kMaxBuildId) { // "GNU"
            for (uint64_t i = 0; i < descSize; ++i)
                id[i] = uint8_t(Load(desc + i, 1));
            return uint32_t(descSize);
        }
        at = next;
    }
    return 0;
}

// The GNU build id from the image's notes, read from its first mapping only
// (a later one may be unreadable); 0 when there is none.
uint32_t ReadBuildId(const KProcessMaps::KModule& module, uint8_t* id)
{
    if (!Inside(module, module.Base, 64) || Load(module.Base, 4) != 0x464C457Fu || Load(module.Base + 4, 1) != 2)
        return 0;
    const uint64_t phoff = Load(module.Base + 0x20, 8);
    const uint64_t phentsize = Load(module.Base + 0x36, 2), phnum = Load(module.Base + 0x38, 2);
    // Bounding phoff first keeps the header address below from overflowing; the other two factors
    // are 16-bit values.
    if (phentsize < 56 || phoff > module.HeadEnd - module.Base)
        return 0;
    // The bias is what turns an address in the file into one in memory. An image linked at
    // 0x400000 and mapped there has bias 0; one linked at 0 has its base as bias. The base also
    // serves when no segment settles it.
    uint64_t bias = module.Base;
    bool biasKnown = false;
    // Two passes, because a note segment may come before the load segment that gives the bias, and
    // its address cannot be worked out until then.
    for (uint64_t pass = 0; pass < 2; ++pass) {
        for (uint64_t i = 0; i < phnum; ++i) {
            const uint64_t header = module.Base + phoff + i * phentsize;
            if (!Inside(module, header, 56))
                return 0;
            const uint64_t type = Load(header, 4), offset = Load(header + 8, 8), vaddr = Load(header + 0x10, 8);
            if (pass == 0 && type == 1 && offset == 0 && !biasKnown) {
                bias = module.Base - vaddr;
                biasKnown = true;
            }
            if (pass == 1 && type == 4) {
                const uint32_t length = FindBuildIdInNotes(module, bias + vaddr, Load(header + 0x20, 8), id);
                if (length > 0)
                    return length;
            }
        }
    }
    return 0;
}

// UTF-16 code units of a UTF-8 path, decoded leniently (a bad byte is U+FFFD).
template <typename F>
void ForEachUtf16(const char* text, uint32_t length, F emit)
{
    for (uint32_t i = 0; i < length;) {
        const uint8_t lead = uint8_t(text[i]);
        // The lead byte's high bits give the number of continuation bytes; 4 marks a byte that
        // cannot start a sequence.
        uint32_t extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : 4;
        uint32_t code = extra == 0 ? lead : extra == 1 ? lead & 0x1F : extra == 2 ? lead & 0x0F : lead & 0x07;
        bool bad = extra == 4;
        for (uint32_t k = 1; !bad && k <= extra; ++k) {
            if (i + k >= length || (uint8_t(text[i + k]) >> 6) != 2)
                bad = true;
            else
                code = (code << 6) | (uint8_t(text[i + k]) & 0x3F);
        }
        if (bad) {
            emit(uint16_t(0xFFFD));
            // Only the bad lead is skipped, so decoding resumes at the very next byte: C3 41 gives
            // U+FFFD and then the letter A.
            ++i;
            continue;
        }
        i += extra + 1;
        if (code >= 0x10000) {
            // Code points past 16 bits become a surrogate pair: 0x1F600 leaves 0xF600, which gives
            // D83D and DE00.
            code -= 0x10000;
            emit(uint16_t(0xD800 + (code >> 10)));
            emit(uint16_t(0xDC00 + (code & 0x3FF)));
        } else {
            emit(uint16_t(code));
        }
    }
}

// Counts with the same decoder that WriteString writes with. The module list works out name
// offsets from this count before the names are written, so the two must agree on bad bytes as
// well.
uint32_t Utf16Units(const char* text, uint32_t length)
{
    uint32_t units = 0;
    ForEachUtf16(text, length, [&units](uint16_t) { ++units; });
    return units;
}

// A length-prefixed UTF-16 string with its terminator; its size in the file.
uint32_t StringSize(const char* text, uint32_t length) { return 4 + 2 * Utf16Units(text, length) + 2; }

void WriteString(KDumpOut& out, const char* text, uint32_t length)
{
    // The prefix is in bytes and leaves out the terminator: two ASCII letters give 4, then 4 bytes
    // of text and 2 of zero, 10 in all.
    out.U32(2 * Utf16Units(text, length));
    ForEachUtf16(text, length, [&out](uint16_t unit) { out.U16(unit); });
    out.U16(0);
}

// Size covers a stream's fixed records alone. Strings and build ids written behind them are
// reached through offsets of their own.
struct KLocation {
    uint32_t Size = 0;
    uint32_t Rva = 0;
};

KLocation WriteSystemInfo(KDumpOut& out)
{
    const KLocation location{SystemInfoSize, out.Position()};
    out.U16(ArchitectureAmd64);
    out.U16(g_Facts.Level);
    out.U16(g_Facts.Revision);
    out.U8(g_Facts.ProcessorCount);
    out.U8(0); // product type
    out.U32(g_Facts.Major);
    out.U32(g_Facts.Minor);
    out.U32(g_Facts.Build);
    out.U32(PlatformLinux);
    // With the stream at offset 104 the text lies at 104 + 56 = 160. Nothing may be written
    // between the last fixed field and the WriteString call.
    out.U32(location.Rva + SystemInfoSize); // the version text follows
    out.U16(0);
    out.U16(0);
    for (uint32_t word : g_Facts.Vendor)
        out.U32(word);
    out.U32(g_Facts.VersionInformation);
    out.U32(g_Facts.FeatureInformation);
    out.U32(g_Facts.ExtendedFeatures);
    WriteString(out, g_Facts.Description, uint32_t(KSignalSafe::Length(g_Facts.Description)));
    return location;
}

KLocation WriteExceptionStream(KDumpOut& out, const KPlatform::KFaultRecord& fault, uint32_t contextRva,
                               const ucontext_t* context)
{
    const KLocation location{ExceptionStreamSize, out.Position()};
    out.U32(uint32_t(fault.ThreadId));
    out.U32(0);
    out.U32(uint32_t(fault.Signal));
    out.U32(uint32_t(fault.Code));
    out.U64(0); // no chained record
    out.U64(ContextValue(ContextRipOffset));
    const bool dataFault = fault.Signal == SIGSEGV || fault.Signal == SIGBUS;
    // Memory faults carry two parameters, the kind of access (1 for a write) and the address;
    // other signals carry none.
    out.U32(dataFault ? 2 : 0);
    out.U32(0);
    // Bit 1 of the page fault's error code marks a write.
    const bool write = context && (context->uc_mcontext.gregs[REG_ERR] & 2) != 0;
    out.U64(dataFault ? (write ? 1 : 0) : 0);
    out.U64(dataFault ? fault.Address : 0);
    // The array has a fixed length whatever the count says: the two slots above and 13 empty ones
    // make 15.
    out.Zeros(8 * (ExceptionParameterCount - 2));
    out.U32(ContextSize);
    out.U32(contextRva);
    return location;
}

KLocation WriteThreadList(KDumpOut& out, const KPlatform::KFaultRecord& fault, uint64_t stackStart,
                          uint64_t stackSize, uint32_t stackRva, uint32_t contextRva)
{
    const KLocation location{4 + ThreadSize, out.Position()};
    out.U32(1);
    out.U32(uint32_t(fault.ThreadId));
    out.U32(0); // suspend count
    out.U32(0); // priority class
    out.U32(0); // priority
    out.U64(0); // thread environment block: none on this system
    out.U64(stackStart);
    out.U32(uint32_t(stackSize));
    // The same offset goes into the memory list, so the stack bytes are stored once and described
    // twice.
    out.U32(stackRva);
    out.U32(ContextSize);
    out.U32(contextRva);
    return location;
}

KLocation WriteMemoryList(KDumpOut& out, uint64_t stackStart, uint64_t stackSize, uint32_t stackRva)
{
    const KLocation location{4 + MemoryDescriptorSize, out.Position()};
    out.U32(1);
    out.U64(stackStart);
    out.U32(uint32_t(stackSize));
    out.U32(stackRva);
    return location;
}

KLocation WriteModuleList(KDumpOut& out, const KProcessMaps::KSnapshot& maps)
{
    const int count = maps.ModuleCount;
    const KLocation location{4 + ModuleSize * uint32_t(count), out.Position()};
    // Ids are read before anything is written, because their lengths decide the offsets stored in
    // the records.
    for (int i = 0; i < count; ++i)
        g_BuildIdLengths[i] = ReadBuildId(maps.Modules[i], g_BuildIds[i]);
    // Names and build-id records follow the list, each 4-byte aligned.
    uint32_t extra = location.Rva + location.Size;
    out.U32(uint32_t(count));
    for (int i = 0; i < count; ++i) {
        const KProcessMaps::KModule& module = maps.Modules[i];
        const uint32_t nameRva = extra;
        // This sum has to match what the second loop writes. A 16-character ASCII path takes 4 +
        // 32 + 2 = 38 bytes, rounded to 40, and Align(4) pads the file by the same 2. It works
        // because the list itself starts and ends on a multiple of 4.
        extra += (StringSize(module.Path, module.PathLength) + 3) & ~3u;
        const uint32_t cvSize = g_BuildIdLengths[i] > 0 ? 4 + g_BuildIdLengths[i] : 0;
        const uint32_t cvRva = cvSize > 0 ? extra : 0;
        extra += (cvSize + 3) & ~3u;
        out.U64(module.Base);
        out.U32(uint32_t(module.End - module.Base));
        out.U32(0); // checksum
        out.U32(0); // time stamp
        out.U32(nameRva);
        out.Zeros(52); // version information: none
        out.U32(cvSize);
        out.U32(cvRva);
        out.Zeros(8 + 16); // misc record, reserved
    }
    // Must keep the order and padding of the loop above, whose offsets are already in the file.
    for (int i = 0; i < count; ++i) {
        const KProcessMaps::KModule& module = maps.Modules[i];
        WriteString(out, module.Path, module.PathLength);
        out.Align(4);
        if (g_BuildIdLengths[i] > 0) {
            out.U32(CvSignatureElfBuildId);
            out.Bytes(g_BuildIds[i], g_BuildIdLengths[i]);
            out.Align(4);
        }
    }
    return location;
}

KLocation WriteMiscInfo(KDumpOut& out)
{
    const KLocation location{MiscInfoSize, out.Position()};
    out.U32(MiscInfoSize);
    out.U32(MiscInfoProcessId);
    out.U32(uint32_t(KSignalSafe::ProcessId()));
    out.Zeros(12); // creation, user and kernel times: not recorded
    return location;
}

void WriteHeaderAndDirectory(int fd, const KLocation (&streams)[kStreamCount], bool& ok)
{
    // Same order as the streams array in WriteMinidump: the index is all that ties a type to its
    // location.
    const uint32_t types[kStreamCount] = {SystemInfoStream, ExceptionStream,  ThreadListStream,
                                          MemoryListStream, ModuleListStream, MiscInfoStream};
    uint8_t head[HeaderSize + kStreamCount * DirectoryEntrySize];
    Put(head, Signature, 4);
    Put(head + 4, Version, 4);
    Put(head + 8, kStreamCount, 4);
    Put(head + 12, HeaderSize, 4);
    Put(head + 16, 0, 4);
    Put(head + 20, uint64_t(KSignalSafe::Now()), 4);
    Put(head + 24, 0, 8); // the normal dump's flags
    for (uint32_t i = 0; i < kStreamCount; ++i) {
        uint8_t* entry = head + HeaderSize + i * DirectoryEntrySize;
        Put(entry, types[i], 4);
        Put(entry + 4, streams[i].Size, 4);
        Put(entry + 8, streams[i].Rva, 4);
    }
    // Written by position, so it lands on the reserved bytes wherever the descriptor stands. The
    // write comes before the test of ok, so an earlier failure does not skip it.
    ok = KSignalSafe::WriteAllAt(fd, head, sizeof head, 0) && ok;
}

} // namespace

void KPlatform::PrepareMinidumpWriter()
{
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    // The field is one byte wide: an error result of -1 becomes 1, and 300 processors become 255.
    g_Facts.ProcessorCount = uint8_t(processors < 1 ? 1 : processors > 255 ? 255 : processors);
    struct utsname name {};
    if (uname(&name) == 0) {
        const char* p = name.release;
        uint32_t* parts[3] = {&g_Facts.Major, &g_Facts.Minor, &g_Facts.Build};
        for (uint32_t* part : parts) {
            while (*p >= '0' && *p <= '9')
                *part = *part * 10 + uint32_t(*p++ - '0');
            if (*p == '.')
                ++p;
        }
        KSignalSafe::KText(g_Facts.Description, sizeof g_Facts.Description)
            .Add(name.sysname).AddChar(' ').Add(name.release).AddChar(' ').Add(name.version).AddChar(' ').Add(name.machine);
    }
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(0, &eax, &ebx, &ecx, &edx)) {
        // In the order ebx, edx, ecx the registers hold the vendor name as it reads.
        g_Facts.Vendor[0] = ebx;
        g_Facts.Vendor[1] = edx;
        g_Facts.Vendor[2] = ecx;
    }
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
        g_Facts.VersionInformation = eax;
        g_Facts.FeatureInformation = edx;
        // Family and model each have an extension field higher up. For eax 0x000906EA the family
        // is 6, the model 0xE + 0x90 = 0x9E and the stepping 0xA, so Revision becomes 0x9E0A.
        uint32_t family = (eax >> 8) & 0xF, model = (eax >> 4) & 0xF;
        if (family == 0xF)
            family += (eax >> 20) & 0xFF;
        if (family >= 6)
            model += ((eax >> 16) & 0xF) << 4;
        g_Facts.Level = uint16_t(family);
        g_Facts.Revision = uint16_t((model << 8) | (eax & 0xF));
    }
    if (__get_cpuid(0x80000001u, &eax, &ebx, &ecx, &edx))
        g_Facts.ExtendedFeatures = ecx;
}

bool KPlatform::WriteMinidump(int fd, const KFaultRecord& fault)
{
    const ucontext_t* context = static_cast<const ucontext_t*>(fault.Context);
    // Has to come first: the stack pointer below and the exception address are both read from the
    // image it fills.
    FillContext(context);
    const uint64_t sp = ContextValue(ContextRegisterOffset(Rsp));
    static KProcessMaps::KSnapshot maps;
    KProcessMaps::Read(sp, maps);
    uint64_t stackStart = 0, stackSize = 0;
    // With no mapping found for the stack pointer, start and size stay 0 and the dump is written
    // with an empty stack.
    if (maps.ProbeEnd > maps.ProbeStart) {
        // If fewer than 128 bytes lie below the stack pointer, the copy starts at the mapping's
        // edge, not outside it.
        stackStart = sp - maps.ProbeStart >= kRedZone ? sp - kRedZone : maps.ProbeStart;
        stackSize = maps.ProbeEnd - stackStart;
        // The stack grows downwards, so cutting at the high end keeps the innermost frames and
        // drops the outermost.
        if (stackSize > MaxStackBytes)
            stackSize = MaxStackBytes;
    }

    // Static: the handler runs on a small alternate stack.
    static KDumpOut out;
    out.Reset(fd);
    // Placeholder for the header and directory, whose contents are not known until the last stream
    // is written.
    out.Zeros(HeaderSize + kStreamCount * DirectoryEntrySize);
    out.Align(8);
    KLocation streams[kStreamCount];
    streams[0] = WriteSystemInfo(out);
    out.Align(8);
    // The exception stream and the thread list both point at this one context record.
    const uint32_t contextRva = out.Position();
    out.Bytes(g_Context, sizeof g_Context);
    streams[1] = WriteExceptionStream(out, fault, contextRva, context);
    out.Align(8);
    const uint32_t stackRva = out.Position();
    out.Memory(stackStart, stackSize);
    out.Align(8);
    streams[2] = WriteThreadList(out, fault, stackStart, stackSize, stackRva, contextRva);
    streams[3] = WriteMemoryList(out, stackStart, stackSize, stackRva);
    out.Align(8);
    streams[4] = WriteModuleList(out, maps);
    out.Align(8);
    streams[5] = WriteMiscInfo(out);
    // Has to precede Ok, since a failure to write the last buffered bytes shows up only here.
    out.Flush();
    bool ok = out.Ok();
    WriteHeaderAndDirectory(fd, streams, ok);
    return ok;
}
