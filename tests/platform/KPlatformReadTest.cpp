// Reading a whole file: the type is checked before the open, nothing blocks,
// and a size limit is kept before anything is allocated.
#include "platform/KPlatformFile.h"
#include "platform/KPlatformFiles.h"
#include "platform/KPlatformSystem.h"
#include "tests/support/KTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using KPlatform::KReadResult;

namespace {

// Bytes is the size the buffer must have after the call, 0 for each refusal.
struct ReadCase {
    const char* Name;
    const char* File;
    KReadResult Expected;
    size_t Bytes;
};

} // namespace

TEST(WholeFileRead, EachKindOfFileGetsItsOwnAnswer)
{
    KTempFolder root;
    const fs::path at = root.GetPath();
    // Ten characters plus CR and LF make 12 bytes, so a read that translated line ends would be
    // noticed.
    KWriteFileText(at / "small.ini", "Key: value\r\n");
    KWriteFileText(at / "empty.ini", "");
    fs::create_directories(at / "folder");
    ASSERT_EQ(0, mkfifo((at / "pipe").c_str(), 0644)); // no writer: an open would wait forever
    fs::create_symlink(at / "gone.ini", at / "dangling");
    {
        // A sparse file far larger than memory: only its size may be looked at.
        int fd = open((at / "sparse.ini").c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        // The cast to off_t comes before the shift, which would overflow an int: 64 << 30 is
        // 68719476736.
        ASSERT_EQ(0, ftruncate(fd, off_t(64) << 30));
        close(fd);
    }
    KWriteFileText(at / "five.ini", "12345");

    const ReadCase cases[] = {
        {"regular", "small.ini", KReadResult::Read, 12},
        {"empty", "empty.ini", KReadResult::Read, 0},
        {"missing", "nothing.ini", KReadResult::Missing, 0},
        {"dangling link", "dangling", KReadResult::Missing, 0},
        {"missing folder", "nothing/x.ini", KReadResult::Missing, 0},
        {"folder", "folder", KReadResult::NotRegular, 0},
        {"FIFO", "pipe", KReadResult::NotRegular, 0},
        {"sparse 64 GB", "sparse.ini", KReadResult::TooLarge, 0},
    };
    for (const ReadCase& c : cases) {
        // Starts with three bytes in it, so a refused or empty read must clear what the caller
        // passed in.
        std::vector<char> bytes(3, 'x');
        EXPECT_EQ(c.Expected, KPlatform::ReadWholeFile((at / c.File).string(), bytes, 1 << 20)) << c.Name;
        EXPECT_EQ(c.Bytes, bytes.size()) << c.Name;
    }
    std::vector<char> bytes;
    // The limit itself is still allowed: five bytes pass with a limit of 5 and are refused with 4.
    EXPECT_EQ(KReadResult::Read, KPlatform::ReadWholeFile((at / "five.ini").string(), bytes, 5));
    EXPECT_EQ(KReadResult::TooLarge, KPlatform::ReadWholeFile((at / "five.ini").string(), bytes, 4));
    // The content reader refuses a pipe without waiting for a writer too.
    EXPECT_EQ(nullptr, KPlatformFile::OpenRead((at / "pipe").string()));
}

TEST(UserPaths, ARelativeUserRootMeansTheFolderTheProgramStartedIn)
{
    const std::string start = KPlatform::StartupFolder();
    const std::string before = KPlatform::CurrentFolder();
    KTempFolder elsewhere;
    // The pid keeps test runs going on at the same time from sharing a folder.
    const std::string name = "kiln_relative_root_" + std::to_string(getpid());
    {
        KScopedEnv root("KILN_USER_ROOT", name);
        // Moves away from the starting folder first; otherwise a name resolved against the current
        // folder would give the same answer and prove nothing.
        ASSERT_TRUE(KPlatform::SetCurrentFolder(elsewhere.Str()));
        const std::string documents = KPlatform::DocumentsFolder();
        // Goes back before the checks, so that later tests do not run inside the temporary folder.
        KPlatform::SetCurrentFolder(before);
        EXPECT_EQ(start + "/" + name, documents);
        EXPECT_FALSE(fs::exists(elsewhere.GetPath() / name));
        std::error_code ignored;
        // The error code overload reports a failed removal without throwing.
        fs::remove_all(documents, ignored);
    }
    {
        KScopedEnv noRoot("KILN_USER_ROOT", "");
        KScopedEnv noDocuments("XDG_DOCUMENTS_DIR", "");
        // Neither of the two variables above names a folder, so the answer is built from HOME.
        KScopedEnv home("HOME", elsewhere.Str());
        EXPECT_EQ(elsewhere.Str() + "/Documents", KPlatform::DocumentsFolder());
    }
}
