// The content tool: the same packages, byte for byte, on every run.
#include "config/KIniFile.h"
#include "content/KPackage.h"
#include "tests/support/KTestSupport.h"
#include "tools/ContentBuilder.h"
#include "tools/ContentGenerators.h"
#include "tools/NpkWriter.h"

#include <gtest/gtest.h>

#include <map>

namespace fs = std::filesystem;

namespace {

// lexically_normal() folds the ".." steps by text alone, without looking at the disk:
// /src/tests/fixtures becomes /src/data.
const fs::path kDataFolder = (fs::path(KILN_FIXTURES_DIR) / ".." / ".." / "data").lexically_normal();

// 64-bit FNV-1a: each byte goes in by xor before the multiply, and the product wraps modulo 2^64,
// as unsigned arithmetic guarantees. Swapping the two steps gives a different hash, and the pinned
// values would no longer match.
uint64_t Fnv1a64(const std::string& bytes)
{
    uint64_t hash = 14695981039346656037ull;
    for (char c : bytes) {
        // Plain char may be signed. Without the cast a byte such as 0x90 would widen to
        // 0xFFFFFFFFFFFFFF90 and flip the upper bits too, so the hash would depend on the
        // platform.
        hash ^= uint8_t(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

// Returns the bytes of each written package, keyed by file name. Leaving the folder out of the key
// is what lets builds in two different folders compare equal. A failed build is recorded with
// EXPECT, since ASSERT can't be used in a function that returns a value.
std::map<std::string, std::string> BuildInto(const fs::path& folder)
{
    std::vector<fs::path> written;
    std::string error;
    EXPECT_TRUE(BuildContent(kDataFolder, folder, written, error)) << error;
    std::map<std::string, std::string> packages;
    for (const fs::path& path : written)
        packages[path.filename().string()] = KReadFileText(path);
    return packages;
}

// Changing a data file or a generator changes these on purpose: update them
// together with the content, after checking the new packages.
const std::map<std::string, uint64_t> kPackageHashes = {
    {"Engine.npk", 0x29b9e4976f4f6df2ull},
    {"Flume.npk", 0xd5927b9006eaa256ull},
    {"FlumeHeavy.npk", 0x5f370ac81cc21519ull},
    {"FlumeVersion.npk", 0xb14b1ee65cf6c579ull},
};

TEST(ContentTool, BuildsTheSameBytesOnEveryRun)
{
    // Separate folders, so the second build can't pick up or overwrite what the first one left.
    KTempFolder first, second;
    std::map<std::string, std::string> a = BuildInto(first.GetPath());
    std::map<std::string, std::string> b = BuildInto(second.GetPath());
    // Equal counts here plus the name check in the loop prove that both sets of names are the
    // same: map keys are unique, so an extra package can't make up for a missing one.
    ASSERT_EQ(kPackageHashes.size(), a.size());
    EXPECT_EQ(a, b);
    for (const auto& [name, bytes] : a) {
        // Must come before at(), which throws for a name that isn't listed.
        ASSERT_TRUE(kPackageHashes.count(name)) << name;
        EXPECT_EQ(kPackageHashes.at(name), Fnv1a64(bytes)) << name << " 0x" << std::hex << Fnv1a64(bytes);
    }
}

TEST(ContentTool, VersionFileIsInTheVersionPackage)
{
    KTempFolder out;
    BuildInto(out.GetPath());
    KPackage package((out.GetPath() / "FlumeVersion.npk").string().c_str());
    ASSERT_TRUE(package.Open());
    int index = package.Find("Version.ini");
    ASSERT_GE(index, 0);
    std::unique_ptr<char[]> bytes;
    int64_t size = 0;
    ASSERT_TRUE(package.ReadEntry(index, bytes, size));
    // Built from pointer and size, so the comparison covers the whole entry even if it holds a
    // zero byte.
    EXPECT_EQ(KReadFileText(kDataFolder / "Version.ini"), std::string(bytes.get(), size_t(size)));
    KIniFile version;
    version.Parse(bytes.get(), size_t(size));
    EXPECT_EQ("0412", version.GetOr(KName("Version"), KName("EngineVersion")));
    EXPECT_EQ("0042", version.GetOr(KName("Version"), KName("GameVersion")));
    EXPECT_EQ("Mirelight Spring", version.GetOr(KName("Version"), KName("UpdateName")));
    for (const char* name : {"Engine.npk", "Flume.npk", "FlumeHeavy.npk"}) {
        KPackage other((out.GetPath() / name).string().c_str());
        EXPECT_TRUE(other.Open()) << name;
        EXPECT_GE(other.GetEntryCount(), 1) << name;
    }
}

TEST(ContentTool, GeneratorsAreFoundByNameAndRepeatable)
{
    std::vector<uint8_t> first, second;
    std::string error;
    ASSERT_TRUE(RunContentGenerator("NoiseBytes", first, error)) << error;
    ASSERT_TRUE(RunContentGenerator("NoiseBytes", second, error)) << error;
    EXPECT_EQ(256u, first.size());
    EXPECT_EQ(first, second);
    uint64_t hash = Fnv1a64(std::string(first.begin(), first.end()));
    EXPECT_EQ(0x7432493f5394dd04ull, hash) << std::hex << hash;
    EXPECT_FALSE(RunContentGenerator("NoSuchGenerator", first, error));
    EXPECT_NE(std::string::npos, error.find("no generator \"NoSuchGenerator\"")) << error;
}

struct BadManifestCase {
    const char* Text;
    const char* Reason;
};

TEST(ContentTool, BadManifestsFailWithAReason)
{
    // Reasons are matched as substrings of the error, so rewording a message means changing it
    // here too. The last case shows that entry names clash regardless of case: X and x count as
    // the same entry.
    const BadManifestCase cases[] = {
        {"Loose = file:Version.ini\n", "entry before any [package]"},
        {"[A.npk]\nNoEquals\n", "expected \"entry = source\""},
        {"[A.npk]\nX = gen:NoSuchGenerator\n", "no generator \"NoSuchGenerator\""},
        {"[A.npk]\nX = file:../outside.txt\n", "cannot read data file"},
        {"[A.npk]\nX = file:Missing.txt\n", "cannot read data file"},
        {"[A.npk]\nX = http://example\n", "neither file: nor gen:"},
        {"[A.npk]\nX = gen:NoiseBytes\nx = gen:NoiseBytes\n", "already in the package"},
    };
    for (const BadManifestCase& c : cases) {
        SCOPED_TRACE(c.Text);
        KTempFolder data, out;
        KWriteFileText(data.GetPath() / "Packages.txt", c.Text);
        std::vector<fs::path> written;
        std::string error;
        EXPECT_FALSE(BuildContent(data.GetPath(), out.GetPath(), written, error));
        EXPECT_NE(std::string::npos, error.find(c.Reason)) << error;
    }
}

TEST(ContentTool, WriterLaysOutHeaderDataAndDirectory)
{
    NpkWriter writer;
    std::string error;
    ASSERT_TRUE(writer.AddFile("A\\B.txt", {'h', 'i'}, error));
    // A directory record is 256 bytes and ends in two 4-byte numbers, which leaves 248 for the
    // path. A path of 248 characters would leave no room for a terminating zero.
    EXPECT_FALSE(writer.AddFile(std::string(248, 'x'), {}, error));
    EXPECT_FALSE(writer.AddFile("", {}, error));
    std::vector<uint8_t> bytes = writer.Build();
    // A 12-byte header, the two bytes of "hi" and one directory record; the two refused files must
    // leave nothing behind.
    ASSERT_EQ(12u + 2u + 256u, bytes.size());
    // After the magic come two little-endian numbers: 14, where the directory starts (12 + 2), and
    // 256, its size in bytes. The explicit length of 21 (12 + 2 + 7 characters of path) is needed
    // because the literal contains zeros.
    EXPECT_EQ(std::string("npk.\x0e\0\0\0\0\x01\0\0hiA\\B.txt", 21), std::string(bytes.begin(), bytes.begin() + 21));
    // The record ends with the file's data offset, 12, and its size, 2.
    EXPECT_EQ(std::string("\x0c\0\0\0\x02\0\0\0", 8), std::string(bytes.end() - 8, bytes.end()));
}

TEST(ContentTool, AnAddedFileBecomesAnEntryOfItsPackage)
{
    KTempFolder data, out;
    KWriteFileText(data.GetPath() / "Packages.txt", "[A.npk]\nX = gen:NoiseBytes\n[B.npk]\nY = gen:NoiseBytes\n");
    // The literal is split because a hex escape takes in every hex digit after it, and the E of
    // ELF is one. The zero in the middle checks that the file is copied by size and not as a C
    // string.
    KWriteFileText(data.GetPath() / "program", std::string("\x7f" "ELF\0program", 12));
    ContentExtraEntry extra;
    std::string error;
    ASSERT_TRUE(ParseContentExtraEntry("B.npk:kiln_updater=" + (data.GetPath() / "program").string(), extra, error));
    std::vector<fs::path> written;
    ASSERT_TRUE(BuildContent(data.GetPath(), out.GetPath(), written, error, {extra})) << error;
    KPackage package((out.GetPath() / "B.npk").string().c_str());
    ASSERT_TRUE(package.Open());
    // One entry from the manifest, Y, and the added one.
    EXPECT_EQ(2, package.GetEntryCount());
    const int index = package.Find("kiln_updater");
    ASSERT_GE(index, 0);
    std::unique_ptr<char[]> bytes;
    int64_t size = 0;
    ASSERT_TRUE(package.ReadEntry(index, bytes, size));
    EXPECT_EQ(std::string("\x7f" "ELF\0program", 12), std::string(bytes.get(), size_t(size)));
    KPackage other((out.GetPath() / "A.npk").string().c_str());
    ASSERT_TRUE(other.Open());
    EXPECT_LT(other.Find("kiln_updater"), 0);
}

TEST(ContentTool, BadAddedEntriesFailWithAReason)
{
    // Text holds an entry argument here, not a manifest. Each case lacks one part: the file, the
    // package, the entry path, and the file after the equals sign.
    const BadManifestCase malformed[] = {
        {"B.npk:kiln_updater", "expected Package.npk:EntryPath=file"},
        {":kiln_updater=file", "expected Package.npk:EntryPath=file"},
        {"B.npk:=file", "expected Package.npk:EntryPath=file"},
        {"B.npk:kiln_updater=", "expected Package.npk:EntryPath=file"},
    };
    for (const BadManifestCase& c : malformed) {
        ContentExtraEntry extra;
        std::string error;
        EXPECT_FALSE(ParseContentExtraEntry(c.Text, extra, error)) << c.Text;
        EXPECT_NE(std::string::npos, error.find(c.Reason)) << error;
    }
    KTempFolder data, out;
    KWriteFileText(data.GetPath() / "Packages.txt", "[A.npk]\nX = gen:NoiseBytes\n");
    const fs::path manifest = data.GetPath() / "Packages.txt";
    struct Case {
        ContentExtraEntry Extra;
        const char* Reason;
    };
    // These entries are filled in directly, bypassing the parser, to reach the checks made during
    // the build. The manifest doubles as a source that is sure to be readable, so the first and
    // last cases can't fail for want of a file. The third names a folder as its source.
    const Case cases[] = {
        {{"C.npk", "kiln_updater", manifest}, "has no package C.npk"},
        {{"A.npk", "kiln_updater", data.GetPath() / "missing"}, "cannot read"},
        {{"A.npk", "kiln_updater", data.GetPath()}, "cannot read"},
        {{"A.npk", "x", manifest}, "already in the package"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Extra.Package + ":" + c.Extra.Path + "=" + c.Extra.Source.string());
        std::vector<fs::path> written;
        std::string error;
        EXPECT_FALSE(BuildContent(data.GetPath(), out.GetPath(), written, error, {c.Extra}));
        EXPECT_NE(std::string::npos, error.find(c.Reason)) << error;
    }
}

} // namespace
