// The signed manifest: only text the key signed, in the exact form, with safe
// paths, yields entries.
#include "tests/support/KTestSupport.h"
#include "tools/updater/UpdateManifest.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

const fs::path kKeys = fs::path(KILN_TEST_DATA_DIR) / "update-signing";

// Strips the line ends an editor leaves, \n as well as \r\n, because the key functions are given
// the bare hex text.
std::string KeyHex(const char* name)
{
    std::string text = KReadFileText(kKeys / name);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// Any other valid key: the public half of a pair made once with libsodium.
const std::string kOtherPublicKey = "f02153f3672cd2bed592ede16e007361523e21e490f60fac6a372e432f5200dc";
// Declared before kGood, which is put together from them: constants in one file are initialized
// from top to bottom.
const std::string kDigestA = Sha256Hex("a");
const std::string kDigestB = Sha256Hex("b");
const std::string kGood = kDigestA + "  Flume.npk\n" + kDigestB + "  R2/Sub/Data.npk\n";

// Signs with the test's secret key. The check is an EXPECT because gtest's ASSERT macros work only
// in functions that return void.
std::string Signed(const std::string& text)
{
    std::string signature, error;
    EXPECT_TRUE(SignUpdateManifest(text, KeyHex("test.key"), signature, error)) << error;
    return signature;
}

void WriteFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace

TEST(UpdateManifest, Sha256IsTheStandardDigestInLowercaseHex)
{
    // Known digests of "abc" and of empty input, written out so that the check does not rest on
    // Sha256Hex itself.
    EXPECT_EQ("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", Sha256Hex("abc"));
    EXPECT_EQ("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855", Sha256Hex(""));
}

TEST(UpdateManifest, OnlyWellFormedTextSignedByTheKeyVerifies)
{
    std::string changed = kGood;
    // The digest fills positions 0 to 63 and two spaces 64 and 65, so position 70 is the e of
    // Flume.npk. Flipping 0x20 makes it FlumE.npk, which is still well formed: nothing but the
    // signature can give the change away.
    changed[70] ^= 0x20;
    // One character over the limit for a path, with the rest of the line correct.
    std::string overlong = kDigestA + "  " + std::string(KUpdateMaxPathLength + 1, 'x') + "\n";
    struct Case {
        const char* Name;
        std::string Text;
        std::string Signature;
        std::string PublicKey;
        bool Verifies;
    };
    const std::string publicKey = KeyHex("test.pub");
    // The same signature in value, but not in the one accepted spelling.
    std::string upperSignature = Signed(kGood);
    for (char& c : upperSignature)
        c = char(toupper(c));
    // The rows with a signature of their own test the signature and the key; those with an empty
    // one test the form of the text. Dropping two hex digits shortens the signature by one byte.
    // The empty manifest passes its signature explicitly and must verify: having no entries is not
    // an error.
    const Case cases[] = {
        {"the signed manifest", kGood, Signed(kGood), publicKey, true},
        {"an empty manifest", "", Signed(""), publicKey, true},
        {"one byte changed after signing", changed, Signed(kGood), publicKey, false},
        {"another key", kGood, Signed(kGood), kOtherPublicKey, false},
        {"a public key that is not hex", kGood, Signed(kGood), std::string(64, 'g'), false},
        {"a short signature", kGood, Signed(kGood).substr(2), publicKey, false},
        {"a signature in uppercase hex", kGood, upperSignature, publicKey, false},
        {"a signature with a line end", kGood, Signed(kGood) + "\n", publicKey, false},
        {"a refusal's body as signature", kGood, "unauthorized\n", publicKey, false},
        {"a digest in uppercase", "BA" + kDigestA.substr(2) + "  a\n", "", publicKey, false},
        {"a digest of 63 digits", kDigestA.substr(1) + "  a\n", "", publicKey, false},
        {"a digest with a non-hex digit", "z" + kDigestA.substr(1) + "  a\n", "", publicKey, false},
        {"one space between digest and path", kDigestA + " a\n", "", publicKey, false},
        {"no path", kDigestA + "  \n", "", publicKey, false},
        {"the last line not ended", kDigestA + "  a", "", publicKey, false},
        {"a path listed twice", kDigestA + "  a\n" + kDigestB + "  a\n", "", publicKey, false},
        {"a path climbing out", kDigestA + "  R2/../../etc/passwd\n", "", publicKey, false},
        {"an absolute path", kDigestA + "  /etc/passwd\n", "", publicKey, false},
        {"a backslash", kDigestA + "  R2\\a\n", "", publicKey, false},
        {"an empty part", kDigestA + "  R2//a\n", "", publicKey, false},
        {"a carriage return", kDigestA + "  a\r\n", "", publicKey, false},
        {"an overlong line", overlong, "", publicKey, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.Name);
        // Rows without their own signature are signed as they stand: the
        // parser, not the signature, must refuse them.
        const std::string signature = row.Signature.empty() ? Signed(row.Text) : row.Signature;
        UpdateManifest manifest;
        std::string error;
        EXPECT_EQ(row.Verifies, VerifyUpdateManifest(row.Text, signature, row.PublicKey, manifest, error)) << error;
        if (!row.Verifies) {
            EXPECT_FALSE(error.empty());
            // A caller that overlooked the result would still find no entry to install from.
            EXPECT_TRUE(manifest.Sha256ByPath.empty());
        }
    }
}

TEST(UpdateManifest, VerifiedEntriesMapPathsToDigests)
{
    UpdateManifest manifest;
    std::string error;
    ASSERT_TRUE(VerifyUpdateManifest(kGood, Signed(kGood), KeyHex("test.pub"), manifest, error)) << error;
    ASSERT_EQ(2u, manifest.Sha256ByPath.size());
    ASSERT_NE(nullptr, manifest.Find("R2/Sub/Data.npk"));
    EXPECT_EQ(kDigestB, *manifest.Find("R2/Sub/Data.npk"));
    // Lookup is by exact bytes: the manifest has Flume.npk, and a name that differs in case is not
    // found.
    EXPECT_EQ(nullptr, manifest.Find("flume.npk"));
}

TEST(UpdateManifest, EntryCountIsBounded)
{
    std::string text;
    // The <= makes one entry more than allowed. The paths f0, f1 and so on all differ, so the
    // refusal cannot come from a path listed twice; the error text checked below confirms it.
    for (size_t i = 0; i <= KUpdateMaxEntries; ++i)
        text += kDigestA + "  f" + std::to_string(i) + "\n";
    UpdateManifest manifest;
    std::string error;
    // Calls the parser directly, as the limit has nothing to do with the signature.
    EXPECT_FALSE(ParseUpdateManifest(text, manifest, error));
    EXPECT_NE(std::string::npos, error.find("entries")) << error;
}

TEST(UpdateManifest, UnsafePathsAreRefused)
{
    // The flag says whether the path is accepted. Spaces are allowed, while 0x1f, the last control
    // character before the space, and 0x7f are not. The path with a zero byte has its length
    // given, 6 + 1 + 6 = 13, or it would be cut to the harmless R2/Flu. The last two rows lie on
    // either side of the length limit.
    const std::pair<std::string, bool> cases[] = {
        {"Flume.npk", true},
        {"R2/Flume.npk", true},
        {"R 2/Flume v2.npk", true},
        {"", false},
        {"/etc/passwd", false},
        {"..", false},
        {"R2/../Flume.npk", false},
        {"./Flume.npk", false},
        {"R2/", false},
        {"R2//Flume.npk", false},
        {"R2\\Flume.npk", false},
        {std::string("R2/Flu\0me.npk", 13), false},
        {"R2/Flu\x1fme.npk", false},
        {"R2/Flu\x7fme.npk", false},
        {"a\"b", false},
        {"a'b", false},
        {"a<b", false},
        {"a>b", false},
        {"a&b", false},
        {std::string(KUpdateMaxPathLength, 'x'), true},
        {std::string(KUpdateMaxPathLength + 1, 'x'), false},
    };
    for (const auto& [path, safe] : cases)
        EXPECT_EQ(safe, IsSafeUpdatePath(path)) << '"' << path << '"';
}

TEST(UpdateManifest, BuiltFromAFolderListsItsFilesSortedWithoutThePatchList)
{
    KTempFolder folder;
    WriteFile(folder.GetPath() / "b.txt", "b");
    WriteFile(folder.GetPath() / "R2" / "a.npk", "a");
    // Has the name of the patch list but lies in a subfolder: it is listed, and just the one at
    // the top is left out.
    WriteFile(folder.GetPath() / "R2" / "RemotePatchInfo.xml", "nested");
    WriteFile(folder.GetPath() / "RemotePatchInfo.xml", "<patchinfo />");
    WriteFile(folder.GetPath() / "a&b.npk", "unsafe");
    // An empty folder adds no line, as the manifest lists files.
    fs::create_directories(folder.GetPath() / "empty");
    std::string text, skipped, error;
    ASSERT_TRUE(BuildUpdateManifest(folder.GetPath(), text, skipped, error)) << error;
    // Sorted by bytes: upper case before lower case.
    EXPECT_EQ(Sha256Hex("nested") + "  R2/RemotePatchInfo.xml\n" + kDigestA + "  R2/a.npk\n" + kDigestB + "  b.txt\n",
              text);
    // An unsafe name does not fail the build; it is left out of the text and reported here, so the
    // caller can tell.
    EXPECT_EQ("a&b.npk", skipped);
    UpdateManifest manifest;
    // What the builder writes must pass the strict reader unchanged, including its rules for line
    // ends and paths.
    EXPECT_TRUE(VerifyUpdateManifest(text, Signed(text), KeyHex("test.pub"), manifest, error)) << error;
    EXPECT_EQ(3u, manifest.Sha256ByPath.size());
}

TEST(UpdateManifest, AMissingFolderOrABadSecretKeyIsAnError)
{
    KTempFolder folder;
    std::string text, skipped, error, signature;
    EXPECT_FALSE(BuildUpdateManifest(folder.GetPath() / "missing", text, skipped, error));
    EXPECT_FALSE(error.empty());
    // Cleared so that the last check cannot pass on the message of the first failure.
    error.clear();
    // The public half is given where the secret key belongs, and has to be refused, not used for
    // signing.
    EXPECT_FALSE(SignUpdateManifest("x", KeyHex("test.pub"), signature, error));
    EXPECT_FALSE(error.empty());
}
