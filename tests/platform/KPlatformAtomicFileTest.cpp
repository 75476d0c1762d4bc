// Replacing a file whole: the permission decision, links, odd file types,
// stale temporaries, and one real refusal as an ordinary user.
#include "platform/KPlatformAtomicFile.h"
#include "platform/KPlatformFiles.h"
#include "tests/support/KTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using KPlatform::KWriteResult;

namespace {

// Plain numbers that need no real accounts, since the plan is worked out from the facts alone.
constexpr uint32_t kUser = 1000, kOther = 1001;

// One row of the permission table. NewMode and KeepMode mean something only when the verdict is
// Written; refused rows fill them with 0 and false.
struct PlanCase {
    const char* Name;
    KPlatform::KWriteTargetFacts Facts;
    bool OwnerOnly;
    KWriteResult Verdict;
    uint32_t NewMode; // checked when Written
    bool KeepMode;
};

// The defaults describe an ordinary 0755 folder owned by kUser, so a row names only what it
// changes. One flag sets membership of both the file's and the folder's group.
KPlatform::KWriteTargetFacts Facts(bool exists, uint32_t mode, uint32_t owner, uint32_t processUid,
                                   uint32_t folderMode = 0755, uint32_t folderOwner = kUser, bool inGroup = false)
{
    KPlatform::KWriteTargetFacts f;
    f.Exists = exists;
    f.Mode = mode;
    f.OwnerUid = owner;
    f.FolderMode = folderMode;
    f.FolderUid = folderOwner;
    f.ProcessUid = processUid;
    f.InFileGroup = inGroup;
    f.InFolderGroup = inGroup;
    return f;
}

// Uses lstat, so a link reports its own mode and not its target's. The mask drops the file type
// but keeps the set-id and sticky bits. If the path is missing, the zeroed struct gives 0.
mode_t ModeOf(const fs::path& path)
{
    struct stat info {};
    lstat(path.c_str(), &info);
    return info.st_mode & 07777;
}

KWriteResult Write(const fs::path& path, const std::string& text, bool ownerOnly = false)
{
    return KPlatform::WriteFileAtomic(path.string(), text.data(), text.size(), ownerOnly);
}

} // namespace

TEST(AtomicFilePlan, PermissionBitsDecideAndNoRightIsEverAdded)
{
    // Writable by its owner in a writable folder, so that the file type is the one reason left to
    // refuse it.
    KPlatform::KWriteTargetFacts fifo = Facts(true, 0644, kUser, kUser);
    fifo.IsRegular = false;
    // Tightening keeps the owner's bits of the old mode: 0644 becomes 0600, while 0200 stays 0200
    // and gains no read right. The superuser may replace another user's 0600 file, but is refused
    // where no write bit is set at all, on the file or on its folder.
    const PlanCase cases[] = {
        {"new file, owner only", Facts(false, 0, 0, kUser), true, KWriteResult::Written, 0600, false},
        {"new file, shared", Facts(false, 0, 0, kUser), false, KWriteResult::Written, 0644, false},
        {"own 0644 kept", Facts(true, 0644, kUser, kUser), false, KWriteResult::Written, 0644, true},
        {"own 0644 tightened for credentials", Facts(true, 0644, kUser, kUser), true, KWriteResult::Written, 0600,
         true},
        {"own 0600 never widened", Facts(true, 0600, kUser, kUser), false, KWriteResult::Written, 0600, true},
        {"own 0444 read-only", Facts(true, 0444, kUser, kUser), true, KWriteResult::ReadOnly, 0, false},
        {"own 0000 unreadable", Facts(true, 0000, kUser, kUser), true, KWriteResult::ReadOnly, 0, false},
        {"own 0200 write-only", Facts(true, 0200, kUser, kUser), true, KWriteResult::Written, 0200, true},
        {"set-id bits dropped", Facts(true, 06755, kUser, kUser), false, KWriteResult::Written, 0755, true},
        {"other's 0644, not in group", Facts(true, 0644, kOther, kUser), false, KWriteResult::ReadOnly, 0, false},
        {"other's 0664, in group", Facts(true, 0664, kOther, kUser, 0775, kOther, true), false,
         KWriteResult::Written, 0664, true},
        {"other's 0646 for everyone", Facts(true, 0646, kOther, kUser), false, KWriteResult::Written, 0646, true},
        {"folder 0555", Facts(true, 0644, kUser, kUser, 0555), true, KWriteResult::ReadOnly, 0, false},
        {"folder 0555, new file", Facts(false, 0, 0, kUser, 0555), true, KWriteResult::ReadOnly, 0, false},
        {"superuser, 0444 file", Facts(true, 0444, kUser, 0), true, KWriteResult::ReadOnly, 0, false},
        {"superuser, other's 0600", Facts(true, 0600, kUser, 0, 0700, kUser), true, KWriteResult::Written, 0600,
         true},
        {"superuser, 0555 folder", Facts(true, 0644, kUser, 0, 0555), true, KWriteResult::ReadOnly, 0, false},
        {"not a regular file", fifo, true, KWriteResult::NotRegular, 0, false},
    };
    for (const PlanCase& c : cases) {
        KPlatform::KWritePlan plan = KPlatform::PlanAtomicWrite(c.Facts, c.OwnerOnly);
        EXPECT_EQ(c.Verdict, plan.Verdict) << c.Name;
        // A refused write has no new mode to compare.
        if (c.Verdict != KWriteResult::Written)
            continue;
        EXPECT_EQ(c.NewMode, plan.NewMode) << c.Name;
        EXPECT_EQ(c.KeepMode, plan.KeepMode) << c.Name;
        // A new file has no earlier rights to compare with; its mode of 0 in the facts would make
        // each bit look added.
        if (c.Facts.Exists) {
            // Leaves the bits that are in the new mode but not in the old one. For 0644 tightened
            // to 0600 that is 0; a 0600 file widened to 0644 would leave 044.
            EXPECT_EQ(0u, plan.NewMode & ~c.Facts.Mode) << c.Name << ": a right was added";
        }
    }
}

// Gives each test a temporary folder of its own, so names such as Config.ini can be used again
// without clashing.
class AtomicFileTest : public ::testing::Test {
protected:
    fs::path At(const char* name) const { return Root.GetPath() / name; }
    KTempFolder Root;
};

TEST_F(AtomicFileTest, ReplacesARegularFileKeepingItsMode)
{
    KWriteFileText(At("a.ini"), "old");
    // Set explicitly because the umask shapes the mode of a created file. 0640 also differs from
    // the 0644 planned for a new shared file, so a kept mode can be told from a default one.
    chmod(At("a.ini").c_str(), 0640);
    ASSERT_EQ(KWriteResult::Written, Write(At("a.ini"), "new"));
    EXPECT_EQ("new", KReadFileText(At("a.ini")));
    EXPECT_EQ(0640u, ModeOf(At("a.ini")));
    // The same file saved for its owner only: 0640 loses its group bit and becomes 0600.
    ASSERT_EQ(KWriteResult::Written, Write(At("a.ini"), "newer", true));
    EXPECT_EQ(0600u, ModeOf(At("a.ini")));
    ASSERT_EQ(KWriteResult::Written, Write(At("fresh.ini"), "x", true));
    EXPECT_EQ(0600u, ModeOf(At("fresh.ini")));
}

TEST_F(AtomicFileTest, AReadOnlyFileIsLeftAsItIs)
{
    // Also as the superuser: a file nobody may write is the user's wish.
    for (mode_t mode : {0444, 0000}) {
        KWriteFileText(At("ro.ini"), "kept");
        chmod(At("ro.ini").c_str(), mode);
        EXPECT_EQ(KWriteResult::ReadOnly, Write(At("ro.ini"), "defaults", true)) << mode;
        EXPECT_EQ(mode, ModeOf(At("ro.ini")));
        // Opens the file again, so that its text can be read after mode 0000 and the next round
        // can write to it.
        chmod(At("ro.ini").c_str(), 0600);
        EXPECT_EQ("kept", KReadFileText(At("ro.ini")));
    }
}

TEST_F(AtomicFileTest, ALinkIsWrittenThroughToItsTarget)
{
    fs::create_directories(At("dotfiles"));
    KWriteFileText(At("dotfiles") / "Config.ini", "old");
    chmod((At("dotfiles") / "Config.ini").c_str(), 0644);
    fs::create_directories(At("game"));
    // The link's relative target counts from the folder that holds the link, not from the current
    // folder, so the write has to resolve it the same way.
    fs::create_symlink("../dotfiles/Config.ini", At("game") / "Config.ini");

    ASSERT_EQ(KWriteResult::Written, Write(At("game") / "Config.ini", "new", true));
    // Renaming a temporary over the link itself would have left a regular file here and the old
    // text in dotfiles.
    EXPECT_TRUE(fs::is_symlink(At("game") / "Config.ini"));
    EXPECT_EQ("new", KReadFileText(At("dotfiles") / "Config.ini"));
    EXPECT_EQ(0600u, ModeOf(At("dotfiles") / "Config.ini"));
    // The temporary went beside the target, and is gone.
    EXPECT_EQ(1, std::distance(fs::directory_iterator(At("dotfiles")), fs::directory_iterator()));
    EXPECT_EQ(1, std::distance(fs::directory_iterator(At("game")), fs::directory_iterator()));
}

TEST_F(AtomicFileTest, ADanglingLinkGetsItsTargetMade)
{
    fs::create_directories(At("dotfiles"));
    // The target's folder exists but the file does not, so the write has to create the file where
    // the link points.
    fs::create_symlink(At("dotfiles") / "Config.ini", At("Config.ini"));
    ASSERT_EQ(KWriteResult::Written, Write(At("Config.ini"), "made", true));
    EXPECT_TRUE(fs::is_symlink(At("Config.ini")));
    EXPECT_EQ("made", KReadFileText(At("dotfiles") / "Config.ini"));
}

TEST_F(AtomicFileTest, OddTargetsAreRefused)
{
    fs::create_directories(At("folder"));
    // Nobody reads from this pipe, so a plain open for writing would block and hang the test.
    ASSERT_EQ(0, mkfifo(At("pipe").c_str(), 0644));
    // The two links point at each other, so following them never reaches a file.
    fs::create_symlink("loop_b", At("loop_a"));
    fs::create_symlink("loop_a", At("loop_b"));
    EXPECT_EQ(KWriteResult::NotRegular, Write(At("folder"), "x"));
    EXPECT_EQ(KWriteResult::NotRegular, Write(At("pipe"), "x"));
    EXPECT_EQ(KWriteResult::NotRegular, Write(At("loop_a"), "x"));
    // A missing parent folder is a failure of the write, not an odd kind of target.
    EXPECT_EQ(KWriteResult::Failed, Write(At("no_folder") / "x.ini", "x"));
    EXPECT_TRUE(fs::is_fifo(At("pipe")));
    EXPECT_TRUE(fs::is_directory(At("folder")));
}

TEST_F(AtomicFileTest, StaleTemporariesOfDeadProcessesGoAtTheNextSave)
{
    // A child that has exited leaves a pid no process has (until it is reused,
    // which a just-reaped pid is not within this test).
    pid_t child = fork();
    // The child leaves through _exit so that it does not run the exit handlers or flush the output
    // buffers copied from the test process.
    if (child == 0)
        _exit(0);
    ASSERT_GT(child, 0);
    // Until it is reaped, the exited child still occupies its pid and could pass for a running
    // process.
    waitpid(child, nullptr, 0);
    const std::string stale = "Config.ini.tmp" + std::to_string(child);
    // The parent's pid belongs to a running process other than this one, so its temporary must be
    // taken for a save still under way.
    const std::string live = "Config.ini.tmp" + std::to_string(getppid());
    KWriteFileText(At(stale.c_str()), "half");
    KWriteFileText(At(live.c_str()), "mid-save");
    // Belongs to another file's name, so saving Config.ini must leave it alone.
    KWriteFileText(At("Other.ini.tmp1"), "not ours to judge");

    ASSERT_EQ(KWriteResult::Written, Write(At("Config.ini"), "whole", true));
    EXPECT_FALSE(fs::exists(At(stale.c_str())));
    EXPECT_TRUE(fs::exists(At(live.c_str())));
    EXPECT_TRUE(fs::exists(At("Other.ini.tmp1")));
    EXPECT_EQ("whole", KReadFileText(At("Config.ini")));
}

TEST(AtomicFileFolders, TighteningTakesOnlyGroupAndOtherRights)
{
    KTempFolder root;
    const fs::path folder = root.GetPath() / "Config";
    fs::create_directories(folder);
    // 0555 with the group and other bits removed is 0500. Setting a fixed 0700 instead would hand
    // the owner a write bit.
    chmod(folder.c_str(), 0555);
    EXPECT_TRUE(KPlatform::MakeFolder(folder.string(), true));
    EXPECT_EQ(0500u, ModeOf(folder)); // no owner write bit appears
    chmod(folder.c_str(), 0755);

    const fs::path shared = root.GetPath() / "shared";
    fs::create_directories(shared);
    chmod(shared.c_str(), 0755);
    fs::create_symlink(shared, root.GetPath() / "Linked");
    EXPECT_TRUE(KPlatform::MakeFolder((root.GetPath() / "Linked").string(), true));
    // Checked on the target itself, because ModeOf does not follow links.
    EXPECT_EQ(0755u, ModeOf(shared)); // a linked folder is someone's arrangement
}

// The superuser passes every permission check, so the refusal the system
// itself makes is shown by an ordinary user: a forked child that drops to
// "nobody" and tries to replace a file it may not write.
TEST(AtomicFileAsUser, AFileTheUserMayNotWriteIsNotReplaced)
{
    // Only root can switch to another user id, so for anyone else the test is skipped and not
    // failed.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to switch to an ordinary user in a child";
    KTempFolder root;
    // Everyone may write in the folder, so the child can be refused only because of the file's own
    // 0644.
    chmod(root.GetPath().c_str(), 0777);
    const fs::path file = root.GetPath() / "Config.ini";
    KWriteFileText(file, "root's");
    chmod(file.c_str(), 0644);
    const fs::path unreadable = root.GetPath() / "Secret.ini";
    KWriteFileText(unreadable, "hidden");
    chmod(unreadable.c_str(), 0600);

    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child reports through its exit code, as a failed expectation in it would not reach the
    // parent's results: 10 means the switch of user failed, 11 the write was not refused as
    // read-only, 12 the read did not fail.
    if (child == 0) {
        // The group goes first; once the user id is given up, the process may no longer change its
        // group.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(10);
        const std::string text = "defaults";
        if (KPlatform::WriteFileAtomic(file.string(), text.data(), text.size(), true) != KWriteResult::ReadOnly)
            _exit(11);
        std::vector<char> bytes;
        if (KPlatform::ReadWholeFile(unreadable.string(), bytes, 1024) != KPlatform::KReadResult::Failed)
            _exit(12);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // The exit code has a meaning only if the child ended normally and was not killed by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
    EXPECT_EQ("root's", KReadFileText(file));
    EXPECT_EQ(0644u, ModeOf(file));
}
