/*
 * Wraps the kernel calls and the small text, memory and calendar helpers that code inside a signal
 * handler needs. The system calls pass through Call, which turns a failure into a negative errno
 * value and leaves the thread's errno as it was. Read, Write and WriteAllAt repeat a call that a
 * signal interrupted, and the WriteAll pair also continues after a partial write. The text helpers
 * build on KText, which works in a buffer its caller owns.
 */
#include "platform/crash/KSignalSafe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace {

// Failure comes back as a negative error number, such as -EINTR, so callers test the result and
// never look at errno.
long Call(long number, long a = 0, long b = 0, long c = 0, long d = 0)
{
    // errno is per thread and the interrupted code may be reading it.
    const int saved = errno;
    long result = syscall(number, a, b, c, d);
    if (result == -1)
        result = -errno;
    errno = saved;
    return result;
}

} // namespace

int KSignalSafe::OpenRead(const char* path)
{
    return int(Call(SYS_openat, AT_FDCWD, long(path), O_RDONLY | O_CLOEXEC));
}

int KSignalSafe::CreateFile(const char* path)
{
    return int(Call(SYS_openat, AT_FDCWD, long(path), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
}

bool KSignalSafe::EnsureOwnFolder(const char* path)
{
    // The result is ignored on purpose: the folder may already exist, and the check below decides
    // either way.
    Call(SYS_mkdirat, AT_FDCWD, long(path), 0700);
    struct stat info {};
    // Without following links, a symbolic link is reported as a link and fails the S_ISDIR test.
    if (Call(SYS_newfstatat, AT_FDCWD, long(path), long(&info), AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == uid_t(Call(SYS_geteuid));
}

long KSignalSafe::Read(int fd, void* buffer, size_t size)
{
    long got;
    do
        got = Call(SYS_read, fd, long(buffer), long(size));
    while (got == -EINTR);
    return got;
}

long KSignalSafe::Write(int fd, const void* data, size_t size)
{
    long wrote;
    do
        wrote = Call(SYS_write, fd, long(data), long(size));
    while (wrote == -EINTR);
    return wrote;
}

bool KSignalSafe::WriteAll(int fd, const void* data, size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        // A write may take fewer bytes than offered: if 60 of 100 are written, the next round
        // offers the remaining 40.
        const long wrote = Write(fd, bytes, size);
        if (wrote <= 0)
            return false;
        bytes += wrote;
        size -= size_t(wrote);
    }
    return true;
}

bool KSignalSafe::WriteAllAt(int fd, const void* data, size_t size, uint64_t offset)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        // Writes at an explicit offset and leaves the descriptor's own position alone, so it can
        // be mixed with WriteAll.
        const long wrote = Call(SYS_pwrite64, fd, long(bytes), long(size), long(offset));
        if (wrote == -EINTR)
            continue;
        if (wrote <= 0)
            return false;
        bytes += wrote;
        size -= size_t(wrote);
        offset += uint64_t(wrote);
    }
    return true;
}

void KSignalSafe::Close(int fd)
{
    // A negative descriptor is ignored, so the result of a failed open may be passed in.
    if (fd >= 0)
        Call(SYS_close, fd);
}

int KSignalSafe::ThreadId() { return int(Call(SYS_gettid)); }
int KSignalSafe::ProcessId() { return int(Call(SYS_getpid)); }

int64_t KSignalSafe::Now()
{
    struct timespec now {};
    Call(SYS_clock_gettime, CLOCK_REALTIME, long(&now));
    return int64_t(now.tv_sec);
}

KSignalSafe::KText& KSignalSafe::KText::Add(const char* text)
{
    while (text && *text)
        AddChar(*text++);
    return *this;
}

KSignalSafe::KText& KSignalSafe::KText::AddChar(char c)
{
    // One byte stays reserved for the terminator: a capacity of 4 holds 3 characters. Later ones
    // are dropped and only set Cut.
    if (Used + 1 >= Capacity) {
        Cut = true;
        return *this;
    }
    Buffer[Used++] = c;
    Buffer[Used] = '\0';
    return *this;
}

KSignalSafe::KText& KSignalSafe::KText::AddNumber(uint64_t value, int width)
{
    char digits[24];
    int count = 0;
    // Digits come out lowest first and are added in reverse. The loop runs at least once, so 0
    // prints as "0"; 7 with width 2 gives "07". The largest 64-bit value has 20 digits and fits.
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0 && count < 24);
    for (int i = count; i < width; ++i)
        AddChar('0');
    while (count > 0)
        AddChar(digits[--count]);
    return *this;
}

size_t KSignalSafe::Length(const char* text)
{
    size_t length = 0;
    while (text && text[length])
        ++length;
    return length;
}

bool KSignalSafe::Equal(const char* a, size_t aLength, const char* b, size_t bLength)
{
    if (aLength != bLength)
        return false;
    for (size_t i = 0; i < aLength; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

void KSignalSafe::Copy(char* target, size_t capacity, const char* source)
{
    KText(target, capacity).Add(source);
}

void KSignalSafe::Fill(void* target, uint8_t value, size_t size)
{
    // Volatile keeps the compiler from dropping the stores or replacing the loop with a call to
    // memset.
    volatile uint8_t* bytes = static_cast<uint8_t*>(target);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = value;
}

// Days to the civil calendar (proleptic Gregorian), the well-known era method.
KSignalSafe::KCivilTime KSignalSafe::CivilTime(int64_t seconds)
{
    int64_t days = seconds / 86400;
    int64_t rest = seconds % 86400;
    // Division rounds toward zero, so times before the epoch need moving back a day: -1 becomes
    // day -1 with 86399 seconds, that is 23:59:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Counts days from 1 March of year 0, which puts the leap day at the end of a year. Day 0
    // becomes 719468: era 4, day of era 135080, year of era 369, day of year 306, month index 10,
    // hence 1 January.
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    const int day = int(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    const int month = int(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    // January and February belong to the March-based year before, so they add one: 369 + 4 * 400 +
    // 1 = 1970.
    const int year = int(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
    return {year, month, day, int(rest / 3600), int(rest / 60 % 60), int(rest % 60)};
}
