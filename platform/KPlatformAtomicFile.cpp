#include "platform/KPlatformAtomicFile.h"

#include "platform/KPlatformFiles.h"
#include "platform/KPosixWrite.h"

#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The system's own limit on links followed in one path (Linux: 40).
constexpr int kMaxLinkHops = 40;

std::string FolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool InGroup(gid_t group)
{
    if (getegid() == group)
        return true;
    int count = getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    count = getgroups(count, groups.data());
    for (int i = 0; i < count; ++i)
        if (groups[size_t(i)] == group)
            return true;
    return false;
}

// The pid of "<name>.tmp<pid>", or 0 when entry is not one of our temporaries.
pid_t TemporaryOwner(const char* entry, const std::string& name)
{
    const std::string prefix = name + ".tmp";
    if (std::string_view(entry).substr(0, prefix.size()) != prefix)
        return 0;
    const char* digits = entry + prefix.size();
    if (*digits == '\0')
        return 0;
    long long pid = 0;
    for (const char* c = digits; *c; ++c) {
        if (*c < '0' || *c > '9' || pid > INT_MAX / 10)
            return 0;
        pid = pid * 10 + (*c - '0');
    }
    return pid > 0 && pid <= INT_MAX ? pid_t(pid) : 0;
}

bool ProcessRuns(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

// A save killed between its write and its rename leaves its temporary behind;
// one whose process still runs may be mid-save and is left alone.
void RemoveStaleTemporaries(const std::string& folder, const std::string& name)
{
    DIR* listing = opendir(folder.c_str());
    if (!listing)
        return;
    while (dirent* entry = readdir(listing)) {
        pid_t owner = TemporaryOwner(entry->d_name, name);
        if (owner == 0 || owner == getpid() || ProcessRuns(owner))
            continue;
        std::string path = folder + "/" + entry->d_name;
        struct stat info {};
        if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            unlink(path.c_str());
    }
    closedir(listing);
}

void SyncFolder(const std::string& folder)
{
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

// Fills the facts about target and its folder; false when they cannot be read.
bool GatherFacts(const std::string& target, KPlatform::KWriteTargetFacts& facts)
{
    struct stat folder {};
    if (stat(FolderOf(target).c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode))
        return false;
    facts.FolderMode = folder.st_mode & 07777;
    facts.FolderUid = folder.st_uid;
    facts.FolderGid = folder.st_gid;
    facts.ProcessUid = geteuid();
    facts.InFolderGroup = InGroup(folder.st_gid);
    struct stat file {};
    if (lstat(target.c_str(), &file) != 0) {
        facts.Exists = false;
        return errno == ENOENT;
    }
    facts.Exists = true;
    facts.IsRegular = S_ISREG(file.st_mode);
    facts.Mode = file.st_mode & 07777;
    facts.OwnerUid = file.st_uid;
    facts.OwnerGid = file.st_gid;
    facts.InFileGroup = InGroup(file.st_gid);
    return true;
}

bool WriteTemporary(const std::string& temporary, const void* data, size_t size,
                    const KPlatform::KWriteTargetFacts& facts, const KPlatform::KWritePlan& plan)
{
    // Our own leftover of an earlier process with this pid; never a link (O_EXCL).
    unlink(temporary.c_str());
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, plan.NewMode);
    if (fd < 0)
        return false;
    bool ok = KPlatform::WriteAllBytes(fd, data, size);
    // The superuser saving a user's file must not hand it to root.
    if (ok && facts.Exists && facts.ProcessUid == 0)
        (void)!fchown(fd, facts.OwnerUid, facts.OwnerGid);
    if (ok && plan.KeepMode)
        ok = fchmod(fd, plan.NewMode) == 0;
    ok = (fsync(fd) == 0) && ok;
    ok = (close(fd) == 0) && ok;
    return ok;
}

} // namespace

bool KPlatform::GrantsWrite(uint32_t mode, uint32_t ownerUid, bool inGroup, uint32_t processUid)
{
    // The superuser passes every check; a file nobody may write is still the
    // user's clear wish to keep it as it is.
    if (processUid == 0)
        return (mode & 0222) != 0;
    if (processUid == ownerUid)
        return (mode & 0200) != 0;
    if (inGroup)
        return (mode & 0020) != 0;
    return (mode & 0002) != 0;
}

KPlatform::KWritePlan KPlatform::PlanAtomicWrite(const KWriteTargetFacts& facts, bool ownerOnly)
{
    KWritePlan plan;
    if (facts.Exists && !facts.IsRegular) {
        plan.Verdict = KWriteResult::NotRegular;
        return plan;
    }
    // The rename replaces a folder entry, so the folder must allow writing
    // even when the file itself does.
    if (!GrantsWrite(facts.FolderMode, facts.FolderUid, facts.InFolderGroup, facts.ProcessUid) ||
        (facts.Exists && !GrantsWrite(facts.Mode, facts.OwnerUid, facts.InFileGroup, facts.ProcessUid))) {
        plan.Verdict = KWriteResult::ReadOnly;
        return plan;
    }
    if (facts.Exists) {
        // Set-id and sticky bits are dropped: they only ever take rights away here.
        plan.NewMode = facts.Mode & 0777;
        if (ownerOnly)
            plan.NewMode &= 0700;
        plan.KeepMode = true;
    } else {
        plan.NewMode = ownerOnly ? 0600 : 0644;
    }
    return plan;
}

bool KPlatform::ResolveLinkTarget(const std::string& nativePath, std::string& target)
{
    std::string current = nativePath;
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        struct stat info {};
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            target = current;
            return true;
        }
        char link[PATH_MAX];
        ssize_t length = readlink(current.c_str(), link, sizeof(link) - 1);
        if (length <= 0)
            return false;
        std::string next(link, size_t(length));
        current = next[0] == '/' ? next : FolderOf(current) + "/" + next;
    }
    return false;
}

KPlatform::KWriteResult KPlatform::WriteFileAtomic(std::string_view path, const void* data, size_t size,
                                                   bool ownerOnly)
{
    std::string target;
    if (!ResolveLinkTarget(NativePath(path), target))
        return KWriteResult::NotRegular;
    KWriteTargetFacts facts;
    if (!GatherFacts(target, facts))
        return KWriteResult::Failed;
    KWritePlan plan = PlanAtomicWrite(facts, ownerOnly);
    if (plan.Verdict != KWriteResult::Written)
        return plan.Verdict;

    const std::string folder = FolderOf(target);
    RemoveStaleTemporaries(folder, NameOf(target));
    const std::string temporary = target + ".tmp" + std::to_string(getpid());
    if (!WriteTemporary(temporary, data, size, facts, plan) || rename(temporary.c_str(), target.c_str()) != 0) {
        unlink(temporary.c_str());
        return KWriteResult::Failed;
    }
    SyncFolder(folder);
    return KWriteResult::Written;
}

const char* KPlatform::WriteResultText(KWriteResult result)
{
    switch (result) {
    case KWriteResult::Written: return "written";
    case KWriteResult::ReadOnly: return "the file or its folder is read-only";
    case KWriteResult::NotRegular: return "it is not a regular file";
    case KWriteResult::Failed: return "the system refused to write it";
    }
    return "";
}
