// The package reader over honest and lying files.
#include "content/KPackage.h"
#include "tests/content/KPackageBytes.h"
#include "tests/support/KTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class PackageTest : public ::testing::Test {
protected:
    std::string Write(const std::string& bytes)
    {
        // Each call gets a new file name, so a test that writes many packages never overwrites one
        // that an earlier reader may still have open.
        std::string name = std::to_string(++Count);
        name += ".npk";
        std::filesystem::path path = Folder.GetPath() / name;
        KWriteFileText(path, bytes);
        return path.string();
    }
    KTempFolder Folder;
    int Count = 0;
};

TEST_F(PackageTest, ReadsEveryEntryOfAnHonestPackage)
{
    KPackage package(Write(KPackageBytes({{"a.txt", "alpha"}, {"Sub\\B.bin", std::string("\0\1\2", 3)}})).c_str());
    ASSERT_TRUE(package.Open());
    // The four bytes "npk." read as a little-endian number: n is 0x6E and lands lowest, the dot is
    // 0x2E and lands highest.
    EXPECT_EQ(0x2E6B706Eu, package.GetMagic());
    ASSERT_EQ(2, package.GetEntryCount());
    std::unique_ptr<char[]> bytes;
    int64_t size = 0;
    ASSERT_TRUE(package.ReadEntry(1, bytes, size));
    EXPECT_EQ(3, size);
    EXPECT_EQ(0, memcmp(bytes.get(), "\0\1\2\0", 4)); // the bytes and a terminator
}

TEST_F(PackageTest, DirectorySizeNotAMultipleOf256CountsWholeEntries)
{
    KTestHeader header;
    // 612 bytes hold two whole 256-byte records and 100 bytes over. The remainder is not rounded
    // up, so "c" is in the file but not in the directory.
    header.DirectorySize = 2 * 256 + 100;
    std::string bytes = KPackageBytes({{"a", "1"}, {"b", "2"}, {"c", "3"}}, header);
    KPackage package(Write(bytes).c_str());
    ASSERT_TRUE(package.Open());
    EXPECT_EQ(2, package.GetEntryCount());
    EXPECT_EQ(1, package.Find("B"));
    EXPECT_EQ(-1, package.Find("c"));
}

TEST_F(PackageTest, EntryPathWithoutTerminatorIsCutTo247Characters)
{
    // 248 characters fill the whole path field and leave no room for a zero. The reader gives up
    // the last character for its terminator, so the entry answers to 247 characters and no longer
    // to its full stored name.
    std::string longPath(248, 'x');
    KPackage package(Write(KPackageBytes({{longPath, "data"}})).c_str());
    ASSERT_TRUE(package.Open());
    ASSERT_EQ(1, package.GetEntryCount());
    EXPECT_EQ(247u, strlen(package.GetEntry(0).Path));
    EXPECT_EQ(0, package.Find(std::string(247, 'X').c_str()));
    EXPECT_EQ(-1, package.Find(longPath.c_str()));
}

// Each row lies about something; none may crash or read outside the file, and
// the honest entry "good" beside the liar stays readable where the directory allows.
struct LyingCase {
    const char* Name;
    std::string Bytes;
    // What Open must return. A file with a complete 12-byte header opens even when its directory
    // is unusable; it then just has fewer entries or none.
    bool Opens;
    int Entries;
    // False where the directory as read does not contain the record of "good", even if its data is
    // in the file.
    bool GoodReadable;
};

std::vector<LyingCase> LyingCases()
{
    auto good = KTestEntry{"good", "GOOD"};
    // An empty optional leaves the true offset or size in place, so each row lies only about what
    // it names.
    auto liar = [](std::optional<uint32_t> offset, std::optional<uint32_t> size) {
        return KTestEntry{"liar", "LIAR", offset, size};
    };
    KTestHeader hugeCount;
    // Claims 0xFFFFFF00 / 256 = 16777215 records. The count must come from what the file can hold,
    // which is two.
    hugeCount.DirectorySize = 0xFFFFFF00u;
    KTestHeader directoryPastEnd;
    directoryPastEnd.DirectoryOffset = 0x7FFFFFF0u;
    KTestHeader directoryOverlapsEnd;
    // The file is 12 + 8 + 512 = 532 bytes, so 432 remain after offset 100: one whole record. It
    // starts 80 bytes into the record of "good", among the zeros after its path, so its own path
    // is empty and "good" is not found.
    directoryOverlapsEnd.DirectoryOffset = 100; // claims two records where one fits
    std::string truncated = KPackageBytes({good, liar({}, {})});
    truncated.resize(truncated.size() - 100); // the last record is cut off
    // In the wrapping row 0xFFFFFFF0 + 0x20 is 0x10 in 32 bits, which would look like a place
    // inside the file; the sum has to be made in 64 bits.
    return {
        {"offset past end", KPackageBytes({good, liar(0x10000u, {})}), true, 2, true},
        {"size past end", KPackageBytes({good, liar({}, 0x10000u)}), true, 2, true},
        {"offset plus size wraps 32 bits", KPackageBytes({good, liar(0xFFFFFFF0u, 0x20u)}), true, 2, true},
        {"largest size", KPackageBytes({good, liar({}, 0xFFFFFFFFu)}), true, 2, true},
        {"huge entry count", KPackageBytes({good, liar(0x10000u, {})}, hugeCount), true, 2, true},
        {"directory past end", KPackageBytes({good}, directoryPastEnd), true, 0, false},
        {"directory overlaps end", KPackageBytes({good, liar({}, {})}, directoryOverlapsEnd), true, 1, false},
        {"last record cut off", truncated, true, 1, true},
        {"header only", std::string("npk.\0\0\0\0\0\0\0\0", 12), true, 0, false},
        {"shorter than a header", std::string("npk.\x0c\0", 6), false, 0, false},
        {"empty file", std::string(), false, 0, false},
    };
}

TEST_F(PackageTest, LyingPackagesNeverReadOutsideTheFile)
{
    for (const LyingCase& row : LyingCases()) {
        SCOPED_TRACE(row.Name);
        KPackage package(Write(row.Bytes).c_str());
        EXPECT_EQ(row.Opens, package.Open());
        EXPECT_EQ(row.Entries, package.GetEntryCount());
        // Holds in every row: the record of "liar" is either present with a range outside the
        // file, or not among the entries at all.
        EXPECT_EQ(-1, package.Find("liar"));
        std::unique_ptr<char[]> bytes;
        int64_t size = 0;
        // Entries with a bad range still count and keep their index, so they are visited here too.
        // Their Valid flag must agree with what ReadEntry does, and a refused read must set the
        // size to -1.
        for (int i = 0; i < package.GetEntryCount(); ++i) {
            const KPackageEntry& entry = package.GetEntry(i);
            bool read = package.ReadEntry(i, bytes, size);
            EXPECT_EQ(entry.Valid, read) << entry.Path;
            if (read)
                EXPECT_LE(uint64_t(entry.Offset) + uint64_t(size), row.Bytes.size());
            else
                EXPECT_EQ(-1, size);
        }
        int good = package.Find("good");
        EXPECT_EQ(row.GoodReadable, good >= 0);
        if (good >= 0) {
            ASSERT_TRUE(package.ReadEntry(good, bytes, size));
            EXPECT_EQ("GOOD", std::string(bytes.get(), size_t(size)));
        }
    }
}

TEST_F(PackageTest, EntryBytesAreBoundedByTheEntry)
{
    KPackage package(Write(KPackageBytes({{"a", "0123456789"}, {"b", "after"}})).c_str());
    ASSERT_TRUE(package.Open());
    char piece[4] = {};
    // 6 + 4 is exactly the entry's 10 bytes, the last range that fits; one byte further is refused
    // below rather than shortened.
    EXPECT_TRUE(package.ReadEntryBytes(0, 6, piece, 4));
    EXPECT_EQ("6789", std::string(piece, 4));
    EXPECT_FALSE(package.ReadEntryBytes(0, 7, piece, 4)); // would spill into "b"
    // An index past the last entry or below zero is refused, even for a single byte.
    EXPECT_FALSE(package.ReadEntryBytes(5, 0, piece, 1));
    EXPECT_FALSE(package.ReadEntryBytes(-1, 0, piece, 1));
}

} // namespace
