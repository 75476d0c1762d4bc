#pragma once
// Inside the platform layer only: what the crash handler may call while the
// process is in an unknown state. Every function here is safe in a signal
// handler: no allocation, no locks, no stdio, and the system calls go to the
// kernel directly, so no library wrapper (nor a sanitizer's interceptor) can
// take a lock or inspect the memory being written.
#include <cstddef>
#include <cstdint>

namespace KSignalSafe {

int OpenRead(const char* path);
// A new file replacing any of that name, readable by its owner only; never
// follows a symbolic link in the last part of the path.
int CreateFile(const char* path);
// Creates the folder (owner only) if missing. True when afterwards it is a
// folder owned by this user, not reached through a symbolic link.
bool EnsureOwnFolder(const char* path);
long Read(int fd, void* buffer, size_t size);
// One write: the count written, or -1.
long Write(int fd, const void* data, size_t size);
// Writes every byte at the descriptor's position; false on any failure.
bool WriteAll(int fd, const void* data, size_t size);
bool WriteAllAt(int fd, const void* data, size_t size, uint64_t offset);
void Close(int fd);
int ThreadId();
int ProcessId();
// Seconds since the epoch.
int64_t Now();

// Fixed-size text: appends are cut at the capacity, the text stays terminated.
class KText {
public:
    KText(char* buffer, size_t capacity) : Buffer(buffer), Capacity(capacity) { Buffer[0] = '\0'; }
    KText& Add(const char* text);
    KText& AddChar(char c);
    // Decimal with at least width digits, zero-padded.
    KText& AddNumber(uint64_t value, int width = 1);
    const char* Get() const { return Buffer; }
    size_t Length() const { return Used; }
    bool Truncated() const { return Cut; }

private:
    char* Buffer;
    size_t Capacity;
    size_t Used = 0;
    bool Cut = false;
};

size_t Length(const char* text);
bool Equal(const char* a, size_t aLength, const char* b, size_t bLength);
void Copy(char* target, size_t capacity, const char* source);
void Fill(void* target, uint8_t value, size_t size);

// The civil date and time of seconds since the epoch (already moved into the
// local zone by the caller).
struct KCivilTime {
    int Year, Month, Day, Hour, Minute, Second;
};
KCivilTime CivilTime(int64_t seconds);

} // namespace KSignalSafe
