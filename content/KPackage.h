#pragma once
// KPackage: one ".npk" package file, open for the life of its source.
//
// Layout, little-endian: a 12-byte header (magic "npk.", directory offset,
// directory size), the files' bytes stored whole, and a directory of 256-byte
// entries (a 248-byte NUL-terminated relative path, the file's offset from the
// start of the package, its size). The magic is not checked.
//
// A package is read as untrusted input, because players swap packages around:
// - every entry path is cut to 247 characters and terminated, whatever its bytes;
// - the entry count is capped to the whole entries that lie inside the file;
// - an entry whose bytes run past the end of the file is kept in the directory
//   (indices stay as stored) but is never found or read;
// nothing of this is reported: a malformed directory yields what the file holds.
#include "platform/KPlatformFile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct KPackageEntry {
    static constexpr size_t PathSize = 248;
    char Path[PathSize] = {};
    uint32_t Offset = 0;
    uint32_t Size = 0;
    // The entry's bytes lie inside the file.
    bool Valid = false;
};

class KPackage {
public:
    static constexpr size_t HeaderSize = 12;
    static constexpr size_t EntrySize = 256;

    explicit KPackage(const char* path);

    // Opens the file and reads its header and directory; false (and closed)
    // when the file cannot be opened or is shorter than a header.
    bool Open();
    void Close();
    bool IsOpen() const { return Opened; }

    // The first valid entry whose path equals path ignoring ASCII case; -1 when none.
    int Find(const char* path) const;
    int GetEntryCount() const { return int(Entries.size()); }
    const KPackageEntry& GetEntry(int index) const { return Entries[size_t(index)]; }
    const std::string& GetPath() const { return Path; }

    // The entry's bytes followed by a NUL in a new buffer (size + 1 bytes);
    // false for an invalid entry, a failed read or a failed allocation.
    bool ReadEntry(int index, std::unique_ptr<char[]>& buffer, int64_t& size) const;
    // Exactly size bytes at offset inside the entry; false outside it.
    bool ReadEntryBytes(int index, uint64_t offset, void* buffer, size_t size) const;

    uint32_t GetMagic() const { return Magic; }
    uint32_t GetDirectoryOffset() const { return DirectoryOffset; }
    uint32_t GetDirectorySize() const { return DirectorySize; }

private:
    bool ReadHeader();
    void ReadDirectory();

    std::string Path;
    bool Opened = false;
    std::unique_ptr<KPlatformFile> Handle;
    uint32_t Magic = 0;
    uint32_t DirectoryOffset = 0;
    uint32_t DirectorySize = 0;
    std::vector<KPackageEntry> Entries;
};
