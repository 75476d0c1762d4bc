// Size caps: a file larger than its kind allows is refused before any of it
// is read, with a line that names the limit. The large files are sparse.
#include "console/KConsole.h"
#include "content/KStreamMgr.h"
#include "tests/content/KPackageBytes.h"
#include "tests/support/KTestSupport.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <filesystem>

namespace {

// The highest resident memory the process has reached so far, in kilobytes on Linux. It never
// falls, so a rise across a call means that the call pushed memory to a new peak.
long PeakResidentKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

bool ConsoleSaid(const std::string& part)
{
    for (const std::string& line : KConsole::RecentLines())
        if (line.find(part) != std::string::npos)
            return true;
    return false;
}

class StreamMgrSizeCapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The manager and the console lines are shared by the whole process, so sources and
        // messages from an earlier test are dropped before this one adds its folder.
        KStreamMgr::Destroy();
        KConsole::SetEcho(false);
        KConsole::ClearLines();
        KStreamMgr::Instance().AddFolder(Root.Str().c_str());
    }
    void TearDown() override
    {
        KStreamMgr::Destroy();
        KConsole::SetEcho(true);
    }
    // Reports only whether the read was allowed; the bytes are dropped on return.
    bool Read(const char* path)
    {
        std::unique_ptr<char[]> bytes;
        int64_t size = -1;
        return KStreamMgr::Instance().ReadFile(path, KStreamMgr::AnySource, bytes, size);
    }

    KTempFolder Root;
};

TEST_F(StreamMgrSizeCapTest, EachKindHasItsCap)
{
    // The cap follows the extension in any letter case, and a name without one gets the same cap
    // as text. For .dds it is four bytes a pixel at 16384 x 16384 plus a third for the mipmaps.
    // That product reaches 4294967296 before the division by 3, hence the 64-bit arithmetic.
    struct Case {
        const char* Path;
        uint64_t Cap;
    } cases[] = {
        {"lazar.wav", 0x0FFFFFFFull + 65536},
        {"Sounds\\LAZAR.WAV", 0x0FFFFFFFull + 65536},
        {"helixneb.ogg", uint64_t(64) << 20},
        {"t.dds", uint64_t(16384) * 16384 * 4 * 4 / 3 + 4096},
        {"splash.bmp", uint64_t(16384) * 16384 * 4 + 4096},
        {"Menus.txt", uint64_t(256) << 20},
        {"noextension", uint64_t(256) << 20},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.Cap, KStreamMgr::GetSizeCap(c.Path)) << c.Path;
}

TEST_F(StreamMgrSizeCapTest, ALooseFileOverItsCapIsRefusedUnread)
{
    struct Case {
        const char* Name;
        uint64_t Bytes;
        const char* Limit;
    } cases[] = {
        {"vast.wav", uint64_t(2) << 30, "the mixer's largest buffer of 268435455 bytes"},
        {"vast.txt", uint64_t(300) << 20, "read whole up to 268435456 bytes"},
    };
    for (const Case& c : cases) {
        KWriteFileText(Root.GetPath() / c.Name, "RIFF");
        std::filesystem::resize_file(Root.GetPath() / c.Name, c.Bytes);
        KConsole::ClearLines();
        const long before = PeakResidentKb();
        EXPECT_FALSE(Read(c.Name)) << c.Name;
        // The peak may grow by 64 MB at most, far less than either the 2 GB or the 300 MB file, so
        // reading one whole could not stay within it.
        EXPECT_LT(PeakResidentKb() - before, 64 * 1024) << c.Name << " was read";
        EXPECT_TRUE(ConsoleSaid(std::string(c.Name) + " is " + std::to_string(c.Bytes) + " bytes")) << c.Name;
        EXPECT_TRUE(ConsoleSaid(c.Limit)) << c.Name;
    }
    // The same kind of file at four bytes is accepted: it is the size that is refused, not the
    // extension.
    KWriteFileText(Root.GetPath() / "small.wav", "RIFF");
    EXPECT_TRUE(Read("small.wav"));
}

// A package entry is judged by the size its directory gives, before its
// bytes are read.
TEST_F(StreamMgrSizeCapTest, APackageEntryOverItsCapIsRefusedUnread)
{
    // The directory claims 0xF0000000 = 4026531840 bytes for an entry with four bytes of data.
    // Starting at offset 12, it ends at 0xF000000C, just inside the enlarged file, so the range is
    // valid and only the cap can refuse it.
    std::string package = KPackageBytes({{"big.wav", "RIFF", std::nullopt, 0xF0000000u}, {"ok.wav", "RIFF"}});
    KWriteFileText(Root.GetPath() / "caps.npk", package);
    // The entry lies inside the (sparse) file, so the package holds it.
    std::filesystem::resize_file(Root.GetPath() / "caps.npk", 0xF0000100u);
    // Starting over drops the folder added in SetUp, which leaves the package as the only source.
    KStreamMgr::Destroy();
    KStreamMgr::Instance().AddPackage((Root.GetPath() / "caps.npk").string().c_str());
    KConsole::ClearLines();
    EXPECT_FALSE(Read("big.wav"));
    EXPECT_TRUE(ConsoleSaid("big.wav is 4026531840 bytes"));
    EXPECT_TRUE(Read("ok.wav"));
}

} // namespace
