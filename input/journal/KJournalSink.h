#pragma once
// Where a journal's bytes go: its file, or a test's stand-in for a disk that
// fills up. Offsets are explicit so that the crash path may write the last
// records beside the writer's thread (the same bytes at the same place).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class KJournalSink {
public:
    virtual ~KJournalSink() = default;
    // Every byte at offset; false with the reason.
    virtual bool WriteAt(const void* data, size_t size, uint64_t offset, std::string& error) = 0;
    // Async-signal-safe: a plain write, nothing allocated.
    virtual bool WriteAtFromSignal(const void* data, size_t size, uint64_t offset) noexcept = 0;
    virtual bool ReadAt(void* data, size_t size, uint64_t offset) = 0;
    virtual bool Close(std::string& error) = 0;
};

// The journal file at a native path. Replace empties a regular file of that
// name (the session's own journal); otherwise an existing file is left alone
// and the open fails. Null with the reason.
std::unique_ptr<KJournalSink> KOpenJournalFile(const std::string& path, bool replace, std::string& error);
