/*
 * Reads a package's header and directory into memory on opening and then serves lookups and reads
 * from the open handle. Offsets and sizes from the file are checked against its real length while
 * the directory is loaded, and the result is kept as a flag on each entry. Searching and both ways
 * of reading rely on that flag, so it must be set before any of them runs.
 */
#include "content/KPackage.h"

#include "base/KText.h"

#include <cstring>
#include <new>

namespace {

uint32_t ReadU32(const uint8_t* bytes)
{
    // Assembled byte by byte, so neither the host's byte order nor the alignment of the pointer
    // matters.
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

} // namespace

KPackage::KPackage(const char* path) : Path(path ? path : "") {}

bool KPackage::Open()
{
    // Reopening starts from an empty state, so entries of an earlier open cannot survive a
    // failure.
    Close();
    Handle = KPlatformFile::OpenRead(Path);
    if (!Handle)
        return false;
    if (!ReadHeader()) {
        Close();
        return false;
    }
    // A directory that cannot be read does not fail the open; the package is then open with no
    // entries.
    ReadDirectory();
    Opened = true;
    return true;
}

void KPackage::Close()
{
    Handle.reset();
    Opened = false;
    Entries.clear();
    Magic = DirectoryOffset = DirectorySize = 0;
}

bool KPackage::ReadHeader()
{
    uint8_t header[HeaderSize];
    if (!Handle->ReadAt(0, header, sizeof(header)))
        return false;
    Magic = ReadU32(header);
    DirectoryOffset = ReadU32(header + 4);
    DirectorySize = ReadU32(header + 8);
    return true;
}

// The stored count is a claim; the file's size is the fact. Reading the whole
// directory in one go is bounded by the file's size, never by the claim.
void KPackage::ReadDirectory()
{
    const uint64_t fileSize = Handle->Size();
    uint64_t count = DirectorySize / EntrySize;
    // In a 1000-byte file with the directory at 500 and a claimed size of 1024, the claim is 4
    // entries, but 500 / 256 leaves room for 1, so 1 is read. An offset past the end gives 0 and
    // avoids a wrapped subtraction.
    uint64_t available = DirectoryOffset <= fileSize ? (fileSize - DirectoryOffset) / EntrySize : 0;
    if (count > available)
        count = available;
    std::vector<uint8_t> directory(size_t(count * EntrySize));
    if (count == 0 || !Handle->ReadAt(DirectoryOffset, directory.data(), directory.size()))
        return;
    Entries.resize(size_t(count));
    for (size_t i = 0; i < Entries.size(); ++i) {
        const uint8_t* record = directory.data() + i * EntrySize;
        KPackageEntry& entry = Entries[i];
        memcpy(entry.Path, record, KPackageEntry::PathSize);
        entry.Path[KPackageEntry::PathSize - 1] = '\0';
        entry.Offset = ReadU32(record + KPackageEntry::PathSize);
        entry.Size = ReadU32(record + KPackageEntry::PathSize + 4);
        // Added in 64 bits, because two large 32-bit values could wrap to a small sum and pass.
        entry.Valid = uint64_t(entry.Offset) + uint64_t(entry.Size) <= fileSize;
    }
}

int KPackage::Find(const char* path) const
{
    if (!Opened || !path)
        return -1;
    for (size_t i = 0; i < Entries.size(); ++i)
        if (Entries[i].Valid && KEqualsNoCase(Entries[i].Path, path))
            return int(i);
    return -1;
}

bool KPackage::ReadEntry(int index, std::unique_ptr<char[]>& buffer, int64_t& size) const
{
    buffer.reset();
    size = -1;
    if (!Opened || index < 0 || index >= GetEntryCount() || !Entries[size_t(index)].Valid)
        return false;
    const KPackageEntry& entry = Entries[size_t(index)];
    // Sizes are 32-bit; the terminator's byte is added in 64 bits so it cannot wrap.
    const uint64_t length = entry.Size;
    std::unique_ptr<char[]> bytes(new (std::nothrow) char[size_t(length + 1)]);
    // The caller's buffer and size are set only after the read succeeds; on failure they stay null
    // and -1.
    if (!bytes || !Handle->ReadAt(entry.Offset, bytes.get(), size_t(length)))
        return false;
    bytes[size_t(length)] = '\0';
    buffer = std::move(bytes);
    size = int64_t(length);
    return true;
}

bool KPackage::ReadEntryBytes(int index, uint64_t offset, void* buffer, size_t size) const
{
    if (!Opened || index < 0 || index >= GetEntryCount() || !Entries[size_t(index)].Valid)
        return false;
    const KPackageEntry& entry = Entries[size_t(index)];
    // Comparing with the remainder avoids overflow in offset + size. For a 100-byte entry, offset
    // 90 leaves 10, so a request for 20 is refused.
    if (offset > entry.Size || size > entry.Size - offset)
        return false;
    return Handle->ReadAt(entry.Offset + offset, buffer, size);
}
