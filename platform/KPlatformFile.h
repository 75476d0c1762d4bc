#pragma once
// KPlatformFile: one open file, for reading or for writing.
//
// A read handle may be limited to a window of its file (a package entry): its
// positions, size and reads are then relative to the window's first byte, and
// no read ever returns a byte outside the window. Callers that read a loose
// file and callers that read a file inside a package use the same code.
//
// Only regular files open: a folder, a device or a pipe is refused, as it
// would be on the system the content was made for.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

class KPlatformFile {
public:
    ~KPlatformFile();
    KPlatformFile(const KPlatformFile&) = delete;
    KPlatformFile& operator=(const KPlatformFile&) = delete;

    // The whole regular file for reading; null when it cannot be opened.
    static std::unique_ptr<KPlatformFile> OpenRead(std::string_view path);
    // Bytes [offset, offset + size) of the regular file, positioned at offset;
    // null when the range does not lie inside the file.
    static std::unique_ptr<KPlatformFile> OpenRange(std::string_view path, uint64_t offset, uint64_t size);
    // Creates or truncates a regular file for writing.
    static std::unique_ptr<KPlatformFile> Create(std::string_view path);

    // Up to size bytes from the current position; the count read, 0 at the
    // window's end, -1 on an error.
    int64_t Read(void* buffer, size_t size);
    // Exactly size bytes at offset (window-relative); false when any of them
    // lies outside the window or cannot be read. The position is unchanged.
    bool ReadAt(uint64_t offset, void* buffer, size_t size);
    // All of the bytes, or false.
    bool Write(const void* data, size_t size);
    // Window-relative; false (and no move) past the window's end.
    bool Seek(uint64_t position);
    uint64_t Tell() const { return Position; }
    uint64_t Size() const { return Length; }
    // Closes now and reports whether everything written reached the file.
    bool Close();

private:
    KPlatformFile(int descriptor, uint64_t begin, uint64_t length, bool writable);

    int Descriptor = -1;
    uint64_t Begin = 0;
    uint64_t Length = 0;
    uint64_t Position = 0;
    bool Writable = false;
};
