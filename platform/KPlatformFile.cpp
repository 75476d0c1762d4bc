/*
 * Turns a path into an owned descriptor with a window (Begin, Length) and a Position, then moves
 * bytes through it. The three factories open the file and check its type before calling the
 * private constructor, so an object they return starts with an open descriptor. Read goes through
 * ReadAt, which gives pread an explicit offset, so the kernel's file offset plays no part in
 * reading; Write advances that kernel offset instead. Writable separates the two uses, and reads,
 * seeks and writes refuse a handle of the other kind or one already closed.
 */
#include "platform/KPlatformFile.h"

#include "platform/KPlatformFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A regular file's descriptor and size, or -1.
int OpenRegular(std::string_view path, uint64_t& size)
{
    // Non-blocking, so a pipe under a content name is refused below instead of
    // waiting for a writer; the flag changes nothing for a regular file.
    int descriptor = open(KPlatform::NativePath(path).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
        return -1;
    struct stat info {};
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(descriptor);
        return -1;
    }
    size = uint64_t(info.st_size);
    return descriptor;
}

} // namespace

KPlatformFile::KPlatformFile(int descriptor, uint64_t begin, uint64_t length, bool writable)
    : Descriptor(descriptor), Begin(begin), Length(length), Writable(writable)
{
}

KPlatformFile::~KPlatformFile() { Close(); }

std::unique_ptr<KPlatformFile> KPlatformFile::OpenRead(std::string_view path)
{
    uint64_t size = 0;
    int descriptor = OpenRegular(path, size);
    if (descriptor < 0)
        return nullptr;
    return std::unique_ptr<KPlatformFile>(new KPlatformFile(descriptor, 0, size, false));
}

std::unique_ptr<KPlatformFile> KPlatformFile::OpenRange(std::string_view path, uint64_t offset, uint64_t size)
{
    uint64_t fileSize = 0;
    int descriptor = OpenRegular(path, fileSize);
    if (descriptor < 0)
        return nullptr;
    // The subtraction is reached only when offset is within the file, so it cannot wrap, while
    // offset + size could. In a 100-byte file, offset 90 with size 10 passes, size 11 fails, and
    // offset 100 with size 0 gives an empty window.
    if (offset > fileSize || size > fileSize - offset) {
        close(descriptor);
        return nullptr;
    }
    return std::unique_ptr<KPlatformFile>(new KPlatformFile(descriptor, offset, size, false));
}

std::unique_ptr<KPlatformFile> KPlatformFile::Create(std::string_view path)
{
    int descriptor = open(KPlatform::NativePath(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return nullptr;
    struct stat info {};
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(descriptor);
        return nullptr;
    }
    return std::unique_ptr<KPlatformFile>(new KPlatformFile(descriptor, 0, 0, true));
}

int64_t KPlatformFile::Read(void* buffer, size_t size)
{
    if (Descriptor < 0 || Writable)
        return -1;
    // Seek and Read keep Position at or below Length, so this cannot wrap. At position 8 of a
    // 10-byte window, a request for 5 bytes becomes 2.
    uint64_t left = Length - Position;
    size_t wanted = size < left ? size : size_t(left);
    if (wanted == 0)
        return 0;
    if (!ReadAt(Position, buffer, wanted))
        return -1;
    // Moved only after the full count arrived, so a failed read can be retried from the same
    // position.
    Position += wanted;
    return int64_t(wanted);
}

bool KPlatformFile::ReadAt(uint64_t offset, void* buffer, size_t size)
{
    if (Descriptor < 0 || Writable || offset > Length || size > Length - offset)
        return false;
    char* bytes = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < size) {
        ssize_t got = pread(Descriptor, bytes + done, size - done, off_t(Begin + offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false; // an error, or the file shrank since it was opened
        done += size_t(got);
    }
    return true;
}

bool KPlatformFile::Write(const void* data, size_t size)
{
    if (Descriptor < 0 || !Writable)
        return false;
    const char* bytes = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size) {
        ssize_t wrote = write(Descriptor, bytes + done, size - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += size_t(wrote);
    }
    Position += size;
    Length = Position;
    return true;
}

bool KPlatformFile::Seek(uint64_t position)
{
    if (Descriptor < 0 || Writable || position > Length)
        return false;
    Position = position;
    return true;
}

bool KPlatformFile::Close()
{
    if (Descriptor < 0)
        return true;
    // The descriptor is forgotten even when close fails: its number may already belong to another
    // file, which a second close from the destructor would then hit.
    bool ok = close(Descriptor) == 0;
    Descriptor = -1;
    return ok;
}
