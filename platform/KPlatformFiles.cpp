/*
 * Wraps the system's file calls behind engine paths: the functions that take a path first pass it
 * through NativePath, then work on the native string. Queries use stat, which follows links, so a
 * link to a regular file counts as one. Reading and creating report why they failed through result
 * enums, and both retry interrupted or partial transfers until done. FindFileNoCase rebuilds a
 * path one folder at a time, using the helpers above it to list a folder only when the exact name
 * is not there.
 */
#include "platform/KPlatformFiles.h"
#include "platform/KPosixWrite.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Takes group and other rights from a folder of ours. Opened without following
// a link, so a folder a link points at (someone's arranged setup) is never
// changed, and the check and the change concern the same folder.
void TightenFolder(const std::string& native)
{
    int fd = open(native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat info {};
    // The mask 07700 keeps the owner's rights and the special bits and drops the rest: 0755
    // becomes 0700, and 0500 stays 0500. Folders of another user are skipped.
    if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) != 0)
        fchmod(fd, info.st_mode & 07700);
    close(fd);
}

} // namespace

std::string KPlatform::NativePath(std::string_view enginePath)
{
    std::string path(enginePath);
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

bool KPlatform::MakeFolder(std::string_view path, bool ownerOnly)
{
    std::string native = NativePath(path);
    // Trailing slashes must go before TightenFolder, because a link named with one would be
    // followed in spite of O_NOFOLLOW. The last character is kept so that "/" stays the root.
    while (native.size() > 1 && native.back() == '/')
        native.pop_back();
    if (mkdir(native.c_str(), ownerOnly ? 0700 : 0755) == 0)
        return true;
    if (errno != EEXIST)
        return false;
    struct stat info {};
    // EEXIST only says the name is taken, perhaps by a file. Since stat follows links, a link to a
    // folder passes here.
    if (stat(native.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    if (ownerOnly)
        TightenFolder(native);
    return true;
}

bool KPlatform::IsRegularFile(std::string_view path)
{
    struct stat info {};
    return stat(NativePath(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool KPlatform::IsFolder(std::string_view path)
{
    struct stat info {};
    return stat(NativePath(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

int64_t KPlatform::FileSize(std::string_view path)
{
    struct stat info {};
    if (stat(NativePath(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    return int64_t(info.st_size);
}

KPlatform::KReadResult KPlatform::ReadWholeFile(std::string_view path, std::vector<char>& bytes, uint64_t maxBytes)
{
    bytes.clear();
    const std::string native = NativePath(path);
    struct stat info {};
    // ENOTDIR means a parent in the path is itself a file, so nothing can exist below it; that
    // counts as missing too.
    if (stat(native.c_str(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? KReadResult::Missing : KReadResult::Failed;
    if (!S_ISREG(info.st_mode))
        return KReadResult::NotRegular;
    if (uint64_t(info.st_size) > maxBytes)
        return KReadResult::TooLarge;
    int fd = open(native.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? KReadResult::Missing : KReadResult::Failed;
    // The name may have been swapped for something else since the stat.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return KReadResult::NotRegular;
    }
    // Checked again on the open descriptor, since the file may have grown or been replaced after
    // the first check. The buffer is sized from this second result, and bytes appended later are
    // not read, so maxBytes holds.
    if (uint64_t(info.st_size) > maxBytes) {
        close(fd);
        return KReadResult::TooLarge;
    }
    bytes.resize(size_t(info.st_size));
    size_t done = 0;
    bool failed = false;
    while (done < bytes.size()) {
        ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        failed = got < 0;
        if (got <= 0)
            break;
        done += size_t(got);
    }
    close(fd);
    bytes.resize(done); // a file that shrank while being read gives what was there
    if (failed)
        bytes.clear();
    return failed ? KReadResult::Failed : KReadResult::Read;
}

// A write may accept only part of the data, so the loop resumes after the accepted bytes. Size 0
// succeeds without a system call. The descriptor stays open for the caller to close.
bool KPlatform::WriteAllBytes(int fd, const void* data, size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size) {
        ssize_t wrote = write(fd, bytes + done, size - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += size_t(wrote);
    }
    return true;
}

const char* KPlatform::ReadResultText(KReadResult result)
{
    switch (result) {
    case KReadResult::Read: return "read";
    case KReadResult::Missing: return "it does not exist";
    case KReadResult::NotRegular: return "it is not a regular file";
    case KReadResult::TooLarge: return "it is too large";
    case KReadResult::Failed: return "it cannot be read";
    }
    return "";
}

KPlatform::KCreateResult KPlatform::WriteNewFile(std::string_view path, const void* data, size_t size)
{
    std::string target = NativePath(path);
    int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno == EEXIST ? KCreateResult::Exists : KCreateResult::Failed;
    bool ok = KPlatform::WriteAllBytes(fd, data, size);
    // close stands first so that it runs even when the write failed; it can also report a delayed
    // write error, which then counts as a failure.
    ok = (close(fd) == 0) && ok;
    // O_EXCL made sure this call created the file, so removing the partial result cannot delete a
    // file that was there before.
    if (!ok)
        unlink(target.c_str());
    return ok ? KCreateResult::Created : KCreateResult::Failed;
}

namespace {

// Only A to Z are folded, by adding 32; other bytes must match exactly. Both names must end
// together: "Map" against "maps" agrees for three letters, then fails because b has one left.
bool SameNoCase(const char* a, const std::string& b)
{
    size_t i = 0;
    for (; a[i] && i < b.size(); ++i) {
        char x = (a[i] >= 'A' && a[i] <= 'Z') ? char(a[i] + 32) : a[i];
        char y = (b[i] >= 'A' && b[i] <= 'Z') ? char(b[i] + 32) : b[i];
        if (x != y)
            return false;
    }
    return a[i] == 0 && i == b.size();
}

bool HasKind(const std::string& path, bool wantFolder)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return false;
    return wantFolder ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode);
}

// The smallest name in folder that equals wanted ignoring ASCII case and has the
// wanted kind; "" when none does.
std::string MatchInFolder(const std::string& folder, const std::string& wanted, bool wantFolder)
{
    DIR* listing = opendir(folder.empty() ? "." : folder.c_str());
    if (!listing)
        return std::string();
    std::string best;
    while (dirent* entry = readdir(listing)) {
        if (!SameNoCase(entry->d_name, wanted))
            continue;
        // Compares bytes, so "CONFIG" wins over "Config". Testing this before HasKind saves a stat
        // for names that could not win anyway.
        if (!best.empty() && best.compare(entry->d_name) <= 0)
            continue;
        // Plain joining works because folder is either empty or ends with a slash.
        if (HasKind(folder + entry->d_name, wantFolder))
            best = entry->d_name;
    }
    closedir(listing);
    return best;
}

} // namespace

// For "Data\MAP.txt" where the disk holds "data/map.TXT", the first pass matches "data" and sets
// resolved to "data/", and the second matches "map.TXT" inside it. Parts before the last must be
// folders, the last a regular file; a part without a match ends the search.
std::string KPlatform::FindFileNoCase(std::string_view enginePath)
{
    std::string native = NativePath(enginePath);
    if (native.empty() || HasKind(native, false))
        return native.empty() ? std::string() : native;
    std::string resolved;
    size_t start = 0;
    while (start <= native.size()) {
        size_t slash = native.find('/', start);
        bool last = slash == std::string::npos;
        std::string part = native.substr(start, last ? std::string::npos : slash - start);
        // Empty parts come from a leading or doubled slash. They are copied through unchanged, so
        // "/a" first sets resolved to "/" and then looks for "a" in the root.
        bool passThrough = part.empty() || part == "." || part == "..";
        std::string candidate = resolved + part;
        if (!passThrough && !HasKind(candidate, !last)) {
            std::string match = MatchInFolder(resolved, part, !last);
            if (match.empty())
                return std::string();
            candidate = resolved + match;
        }
        // A path ending in a slash arrives here with an empty last part and a folder as candidate,
        // so it yields "".
        if (last)
            return HasKind(candidate, false) ? candidate : std::string();
        resolved = candidate + "/";
        start = slash + 1;
    }
    return std::string();
}

std::string KPlatform::CurrentFolder()
{
    char path[PATH_MAX];
    return getcwd(path, sizeof(path)) ? std::string(path) : std::string();
}

std::string KPlatform::TemporaryFilePath(std::string_view prefix)
{
    // The atomic step gives simultaneous callers different numbers. Only a name is built here; no
    // file is created.
    static std::atomic<unsigned> counter{0};
    const char* folder = getenv("TMPDIR");
    std::string path = (folder && *folder) ? folder : "/tmp";
    if (path.back() != '/')
        path += '/';
    path += prefix;
    path += std::to_string(getpid()) + "_" + std::to_string(counter.fetch_add(1));
    return path;
}
