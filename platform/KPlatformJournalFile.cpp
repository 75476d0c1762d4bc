/*
 * Holds one descriptor for a journal, opened for both writing and reading. Open settles the file's
 * type and, for Replace, empties it before an object exists. Later reads and writes pass their own
 * offsets to the system, so they share no file position and one cannot shift another. Failures
 * outside the signal path are turned into text by Reason, except in ReadAt, which only returns
 * false.
 */
#include "platform/KPlatformJournalFile.h"

#include "platform/crash/KSignalSafe.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A fixed table, not strerror: the texts stay the same in every locale.
std::string Reason(int error)
{
    switch (error) {
    case ENOSPC: return "the disk is full";
    case EDQUOT: return "the disk quota is used up";
    case EACCES:
    case EPERM: return "permission denied";
    case EEXIST: return "a file of that name exists";
    case ELOOP: return "it is a symbolic link";
    case ENOENT: return "its folder does not exist";
    case EISDIR: return "it is a folder";
    case EROFS: return "the file system is read-only";
    case EIO: return "an input/output error";
    default: return "the system refused (error " + std::to_string(error) + ")";
    }
}

} // namespace

KPlatformJournalFile::~KPlatformJournalFile()
{
    if (Descriptor >= 0)
        close(Descriptor);
}

std::unique_ptr<KPlatformJournalFile> KPlatformJournalFile::Open(std::string_view path, Mode mode, std::string& error)
{
    int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    if (mode == Mode::CreateNew)
        flags |= O_EXCL;
    // Read back too: a copy of the journal is made from the file itself.
    flags = (flags & ~O_WRONLY) | O_RDWR;
    // The path is used as given, with no backslash conversion. The copy supplies the terminating
    // zero that a string_view need not have.
    const int descriptor = open(std::string(path).c_str(), flags, 0644);
    if (descriptor < 0) {
        error = Reason(errno);
        return nullptr;
    }
    struct stat info {};
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(descriptor);
        error = "it is not a regular file";
        return nullptr;
    }
    // Emptied only once known to be a regular file of ours to replace.
    if (mode == Mode::Replace && ftruncate(descriptor, 0) != 0) {
        // The reason is taken before close, which could overwrite errno.
        error = Reason(errno);
        close(descriptor);
        return nullptr;
    }
    return std::unique_ptr<KPlatformJournalFile>(new KPlatformJournalFile(descriptor));
}

bool KPlatformJournalFile::WriteAt(const void* data, size_t size, uint64_t offset, std::string& error)
{
    const char* bytes = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size) {
        // After a partial write both the pointer and the offset advance: if 60 of 100 bytes at
        // 4096 are accepted, the next call writes 40 at 4156.
        const ssize_t wrote = pwrite(Descriptor, bytes + done, size - done, off_t(offset + done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            // A result of 0 sets no errno, so a stale value is not consulted and a full disk is
            // reported.
            error = wrote < 0 ? Reason(errno) : Reason(ENOSPC);
            return false;
        }
        done += size_t(wrote);
    }
    return true;
}

bool KPlatformJournalFile::WriteAtFromSignal(const void* data, size_t size, uint64_t offset) noexcept
{
    // The signal may arrive after Close, hence the descriptor test. No reason is returned, since
    // building a string could allocate.
    return Descriptor >= 0 && KSignalSafe::WriteAllAt(Descriptor, data, size, offset);
}

bool KPlatformJournalFile::ReadAt(void* data, size_t size, uint64_t offset)
{
    char* bytes = static_cast<char*>(data);
    size_t done = 0;
    while (done < size) {
        const ssize_t got = pread(Descriptor, bytes + done, size - done, off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        // Reaching the end of the file early is a failure too, and the buffer may then be partly
        // filled.
        if (got <= 0)
            return false;
        done += size_t(got);
    }
    return true;
}

bool KPlatformJournalFile::Close(std::string& error)
{
    if (Descriptor < 0)
        return true;
    const int result = close(Descriptor);
    // Cleared whatever close returned, so the destructor does not close the number again.
    Descriptor = -1;
    if (result != 0) {
        error = Reason(errno);
        return false;
    }
    return true;
}
