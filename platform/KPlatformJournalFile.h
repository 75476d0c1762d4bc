#pragma once
// KPlatformJournalFile: the file an input journal is written to.
//
// Writes go to explicit offsets, so the crash path can write the journal's
// last records while another thread may be writing earlier ones: the same
// bytes at the same place, whoever writes them first. WriteAtFromSignal is
// async-signal-safe (pwrite only, nothing allocated).
//
// Only regular files: a symbolic link, a folder or a device at the path is
// refused, never written through.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class KPlatformJournalFile {
public:
    enum class Mode {
        Replace,   // a regular file there is emptied (the session's own journal)
        CreateNew, // a file there is left alone and the open fails
    };

    ~KPlatformJournalFile();
    KPlatformJournalFile(const KPlatformJournalFile&) = delete;
    KPlatformJournalFile& operator=(const KPlatformJournalFile&) = delete;

    // Native path; null with a short English reason ("it exists", "the disk is full").
    static std::unique_ptr<KPlatformJournalFile> Open(std::string_view path, Mode mode, std::string& error);

    // Every byte at offset; false with the reason.
    bool WriteAt(const void* data, size_t size, uint64_t offset, std::string& error);
    bool WriteAtFromSignal(const void* data, size_t size, uint64_t offset) noexcept;
    // Exactly size bytes at offset.
    bool ReadAt(void* data, size_t size, uint64_t offset);
    // Closes now; false with the reason when the last writes did not reach the file.
    bool Close(std::string& error);

private:
    explicit KPlatformJournalFile(int descriptor) : Descriptor(descriptor) {}
    int Descriptor = -1;
};
