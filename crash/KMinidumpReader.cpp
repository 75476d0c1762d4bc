/*
 * Decodes a dump held in memory into a KMinidumpContents. ReadMinidump checks the header, then
 * walks the stream directory and hands each entry to ReadStream, which picks the parser for its
 * type. Each parser gets its own reader over its stream, while strings, contexts and build ids
 * stored elsewhere are reached by file offset through KDumpBytes, which checks the range first.
 * The first failure ends the walk, and dump then keeps whatever was filled in before it.
 */
#include "crash/KMinidumpReader.h"

#include "base/KByteReader.h"
#include "platform/crash/KMinidumpFormat.h"

namespace {

using namespace KMinidump;

// Borrows the file's bytes without copying them, so they must stay alive while it is used.
class KDumpBytes {
public:
    KDumpBytes(const uint8_t* data, size_t size) : Data(data), Size(size) {}
    // A reader over [rva, rva + size), or a failed one when that is outside the file.
    KByteReader At(uint64_t rva, uint64_t size) const
    {
        // Subtracting from Size, rather than adding rva and size, keeps huge values from wrapping
        // round: with Size 100, rva 90 and size 20, the test 20 > 10 refuses the range.
        if (rva > Size || size > Size - rva)
            return KByteReader(Data, 0);
        return KByteReader(Data + rva, size_t(size));
    }
    bool Contains(uint64_t rva, uint64_t size) const { return rva <= Size && size <= Size - rva; }
    const uint8_t* Data;
    size_t Size;
};

uint64_t U64(KByteReader& r)
{
    // The low half comes first in the file. Two statements fix that order; within one expression
    // the two reads could run either way round.
    const uint64_t low = r.U32();
    return low | (uint64_t(r.U32()) << 32);
}

// A string is a length in bytes followed by UTF-16 units, converted here to UTF-8. An odd length
// is refused, since each unit takes two bytes.
bool ReadString(const KDumpBytes& bytes, uint32_t rva, std::string& text)
{
    KByteReader length = bytes.At(rva, 4);
    const uint32_t size = length.U32();
    if (!length.Ok() || size % 2 != 0 || !bytes.Contains(uint64_t(rva) + 4, size))
        return false;
    KByteReader r = bytes.At(uint64_t(rva) + 4, size);
    text.clear();
    for (uint32_t i = 0; i < size / 2; ++i) {
        uint32_t code = r.U16();
        // A high surrogate with a unit after it consumes that unit too, hence the extra step of i.
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written below as F0 9F 98 80.
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < size / 2) {
            code = 0x10000 + ((code - 0xD800) << 10) + (r.U16() - 0xDC00u);
            ++i;
        }
        if (code < 0x80) {
            text += char(code);
        } else if (code < 0x800) {
            text += char(0xC0 | (code >> 6));
            text += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            text += char(0xE0 | (code >> 12));
            text += char(0x80 | ((code >> 6) & 0x3F));
            text += char(0x80 | (code & 0x3F));
        } else {
            text += char(0xF0 | (code >> 18));
            text += char(0x80 | ((code >> 12) & 0x3F));
            text += char(0x80 | ((code >> 6) & 0x3F));
            text += char(0x80 | (code & 0x3F));
        }
    }
    return r.Ok();
}

KMinidumpMemory ReadMemoryDescriptor(KByteReader& r)
{
    KMinidumpMemory memory;
    memory.Start = U64(r);
    memory.Size = r.U32();
    memory.Rva = r.U32();
    return memory;
}

// Fails unless the whole context lies in the file. The registers are read as one run of 17
// eight-byte values, in the order KMinidumpThread lists them.
bool ReadContext(const KDumpBytes& bytes, uint32_t size, uint32_t rva, KMinidumpThread& thread)
{
    if (size < ContextSize || !bytes.Contains(rva, size))
        return false;
    KByteReader flags = bytes.At(uint64_t(rva) + ContextFlagsOffset, 4);
    thread.ContextFlags = flags.U32();
    KByteReader registers = bytes.At(uint64_t(rva) + ContextRaxOffset, 17 * 8);
    for (uint64_t& value : thread.Registers)
        value = U64(registers);
    return registers.Ok();
}

bool ReadSystemInfo(const KDumpBytes& bytes, KByteReader r, KMinidumpContents& dump)
{
    dump.Architecture = r.U16();
    r.Skip(4);
    dump.ProcessorCount = r.U8();
    r.Skip(1);
    dump.OsMajor = r.U32();
    dump.OsMinor = r.U32();
    r.Skip(4);
    dump.PlatformId = r.U32();
    const uint32_t versionRva = r.U32();
    // A zero offset means there is no description, which is not an error.
    return r.Ok() && (versionRva == 0 || ReadString(bytes, versionRva, dump.OsDescription));
}

bool ReadException(KByteReader r, KMinidumpContents& dump)
{
    dump.HasException = true;
    dump.ExceptionThreadId = r.U32();
    r.Skip(4);
    dump.ExceptionCode = r.U32();
    dump.ExceptionFlags = r.U32();
    U64(r);
    dump.ExceptionAddress = U64(r);
    const uint32_t count = r.U32();
    r.Skip(4);
    if (count > ExceptionParameterCount)
        return false;
    // Every slot is read whatever count says, so that the reader arrives at the context fields
    // behind the fixed array. The resize then drops the unused slots.
    std::vector<uint64_t> parameters(ExceptionParameterCount);
    for (uint64_t& value : parameters)
        value = U64(r);
    parameters.resize(count);
    dump.ExceptionParameters = parameters;
    r.U32();
    dump.ExceptionContextRva = r.U32();
    return r.Ok();
}

bool ReadThreads(const KDumpBytes& bytes, KByteReader r, KMinidumpContents& dump)
{
    const uint32_t count = r.U32();
    // Limiting count by the bytes left stops an absurd value before the loop starts, and dividing
    // avoids a product that could overflow.
    if (count > r.Remaining() / ThreadSize)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        KMinidumpThread thread;
        thread.ThreadId = r.U32();
        r.Skip(12 + 8);
        thread.Stack = ReadMemoryDescriptor(r);
        const uint32_t contextSize = r.U32(), contextRva = r.U32();
        // A thread is added only once its context has been read and its stack bytes are known to
        // lie in the file.
        if (!r.Ok() || !ReadContext(bytes, contextSize, contextRva, thread) ||
            !bytes.Contains(thread.Stack.Rva, thread.Stack.Size))
            return false;
        dump.Threads.push_back(thread);
    }
    return true;
}

// Records where each range lies; the memory's bytes must be inside the file but are not copied.
bool ReadMemoryList(const KDumpBytes& bytes, KByteReader r, KMinidumpContents& dump)
{
    const uint32_t count = r.U32();
    if (count > r.Remaining() / MemoryDescriptorSize)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        const KMinidumpMemory memory = ReadMemoryDescriptor(r);
        if (!bytes.Contains(memory.Rva, memory.Size))
            return false;
        dump.Memory.push_back(memory);
    }
    return r.Ok();
}

bool ReadModules(const KDumpBytes& bytes, KByteReader r, KMinidumpContents& dump)
{
    const uint32_t count = r.U32();
    if (count > r.Remaining() / ModuleSize)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        KMinidumpModule module;
        module.Base = U64(r);
        module.Size = r.U32();
        r.Skip(8);
        const uint32_t nameRva = r.U32();
        r.Skip(52);
        const uint32_t cvSize = r.U32(), cvRva = r.U32();
        r.Skip(24);
        if (!r.Ok() || !ReadString(bytes, nameRva, module.Name))
            return false;
        // Size 0 means the module has no build id. Otherwise a four-byte signature precedes the
        // id, so 24 bytes hold a 20-byte id. Testing for less than 4 first keeps cvSize - 4 from
        // wrapping.
        if (cvSize > 0) {
            KByteReader cv = bytes.At(cvRva, cvSize);
            if (cvSize < 4 || cv.U32() != CvSignatureElfBuildId || !cv.Ok())
                return false;
            const uint8_t* id = cv.Take(cvSize - 4);
            module.BuildId.assign(id, id + (cvSize - 4));
        }
        dump.Modules.push_back(module);
    }
    return true;
}

bool ReadMiscInfo(KByteReader r, KMinidumpContents& dump)
{
    r.U32();
    const uint32_t flags = r.U32();
    const uint32_t processId = r.U32();
    // The id counts only when its flag is set; otherwise it is reported as 0, whatever the field
    // holds.
    dump.HasProcessId = (flags & MiscInfoProcessId) != 0;
    dump.ProcessId = dump.HasProcessId ? processId : 0;
    return r.Ok();
}

// Fixed-layout streams are held to their minimum size here, while the lists check their own
// counts. A repeated list stream appends to the entries already read.
bool ReadStream(const KDumpBytes& bytes, uint32_t type, uint32_t size, uint32_t rva, KMinidumpContents& dump)
{
    if (!bytes.Contains(rva, size))
        return false;
    const KByteReader r = bytes.At(rva, size);
    switch (type) {
    case SystemInfoStream: return size >= SystemInfoSize && ReadSystemInfo(bytes, r, dump);
    case ExceptionStream: return size >= ExceptionStreamSize && ReadException(r, dump);
    case ThreadListStream: return ReadThreads(bytes, r, dump);
    case MemoryListStream: return ReadMemoryList(bytes, r, dump);
    case ModuleListStream: return ReadModules(bytes, r, dump);
    case MiscInfoStream: return size >= MiscInfoSize && ReadMiscInfo(r, dump);
    default: return true; // streams of other writers are skipped
    }
}

} // namespace

bool ReadMinidump(const uint8_t* data, size_t size, KMinidumpContents& dump, std::string& error)
{
    // Drops the results of an earlier call, because the parsers append to the vectors.
    dump = KMinidumpContents();
    const KDumpBytes bytes(data, size);
    KByteReader header(data, size);
    const uint32_t signature = header.U32();
    dump.Version = header.U32();
    const uint32_t streams = header.U32(), directoryRva = header.U32();
    header.Skip(8);
    dump.Flags = U64(header);
    if (!header.Ok() || signature != Signature) {
        error = "not a minidump (no MDMP header)";
        return false;
    }
    // Only the low 16 bits carry the format version; the high half is up to the writer.
    if ((dump.Version & 0xFFFF) != Version) {
        error = "unknown minidump version";
        return false;
    }
    // Widening before the multiplication keeps a huge stream count from wrapping to a small
    // directory size.
    if (!bytes.Contains(directoryRva, uint64_t(streams) * DirectoryEntrySize)) {
        error = "the stream directory lies outside the file";
        return false;
    }
    KByteReader directory = bytes.At(directoryRva, uint64_t(streams) * DirectoryEntrySize);
    for (uint32_t i = 0; i < streams; ++i) {
        const uint32_t type = directory.U32(), streamSize = directory.U32(), rva = directory.U32();
        // Recorded before parsing, so skipped and malformed streams are listed too.
        dump.StreamTypes.push_back(type);
        if (!ReadStream(bytes, type, streamSize, rva, dump)) {
            error = "stream " + std::to_string(type) + " is malformed";
            return false;
        }
    }
    return true;
}
