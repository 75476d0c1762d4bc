// The stand-in's own checks, without a server: how it is started, who may
// fetch, what a path may name, and where an upload may land.
#include "tests/support/KTestSupport.h"
#include "tools/updater/UpdateManifest.h"
#include "tools/webservice/BasicCredentials.h"
#include "tools/webservice/PatchFiles.h"
#include "tools/webservice/UploadStore.h"
#include "tools/webservice/WebServiceOptions.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

// The accepted rows show that case of the scheme word and blanks around either part don't matter,
// while the decoded user and password must match to the last character. Text without the scheme,
// or under another scheme, is refused even when its Base64 part is right.
TEST(StandInCredentials, AcceptsOnlyTheExactUserAndPassword)
{
    // "kiln_client:pa ss:word" and neighbours in Base64.
    const BasicCredentials credentials("kiln_client", "pa ss:word");
    // The password holds a space and a colon, so the accepted rows would fail if the decoded text
    // were split at its last colon: that would give the user "kiln_client:pa ss" and the password
    // "word".
    const std::pair<const char*, bool> cases[] = {
        {"Basic a2lsbl9jbGllbnQ6cGEgc3M6d29yZA==", true},
        {"basic a2lsbl9jbGllbnQ6cGEgc3M6d29yZA==", true},
        {"  Basic   a2lsbl9jbGllbnQ6cGEgc3M6d29yZA==  ", true},
        {"Basic a2lsbl9jbGllbnQ6cGEgc3M6d29yRQ==", false}, // ...worE
        {"Basic a2lsbl9jbGllbnQ6", false},                 // empty password
        {"Basic a2lsbl9jbGllbnQ=", false},                 // no colon
        {"Bearer a2lsbl9jbGllbnQ6cGEgc3M6d29yZA==", false},
        {"a2lsbl9jbGllbnQ6cGEgc3M6d29yZA==", false},
        {"Basic", false},
        {"", false},
    };
    for (const auto& [header, accepted] : cases)
        EXPECT_EQ(accepted, credentials.Accepts(header)) << header;
    // An empty password is a value to be matched like another: the header refused in the table
    // above is accepted once the configured password is empty too.
    EXPECT_TRUE(BasicCredentials("kiln_client", "").Accepts("Basic a2lsbl9jbGllbnQ6"));
}

// Requests are resolved below root/patches. The 400 rows are names refused for their form; the 404
// rows at the end are well-formed names with nothing to serve, and the two must stay distinct.
TEST(StandInPatchFiles, PathsThatCouldLeaveTheFolderAreRefused)
{
    KTempFolder root;
    fs::create_directories(root.GetPath() / "patches" / "flume");
    // Placed beside patches, not in it, so that both "flume/../../secret.txt" and "../secret.txt"
    // would reach a real file if dot-dot parts were followed.
    std::ofstream(root.GetPath() / "secret.txt") << "secret";
    std::ofstream(root.GetPath() / "patches" / "flume" / "RemotePatchInfo.xml") << "<patchinfo latest=\"R1\" />";
    // The explicit length of 9 keeps the zero byte and the b after it; built from the bare
    // literal, the string would end at "flume/a" and the row would test an ordinary name.
    const std::string refused[] = {"flume/../../secret.txt", "../secret.txt", "/etc/passwd", "flume\\..\\x",
                                   std::string("flume/a\0b", 9), "flume/", "flume", "flume//RemotePatchInfo.xml"};
    for (const std::string& rest : refused) {
        PatchAnswer answer = AnswerPatchRequest(root.GetPath(), rest, "");
        EXPECT_EQ(400, answer.Status) << rest;
        // Two of the refused paths contain the word themselves, so this also fails if the answer
        // repeats the requested path, not just if it leaks the file's text.
        EXPECT_EQ(std::string::npos, answer.Body.find("secret")) << rest;
    }
    PatchAnswer list = AnswerPatchRequest(root.GetPath(), "flume/RemotePatchInfo.xml", "");
    EXPECT_EQ(200, list.Status);
    EXPECT_EQ("application/xml", list.ContentType);
    EXPECT_EQ(404, AnswerPatchRequest(root.GetPath(), "flume/missing.npk", "").Status);
    EXPECT_EQ(404, AnswerPatchRequest(root.GetPath(), "flume/UpdateManifest.sig", "").Status) << "no key, no signature";
}

TEST(StandInPatchFiles, ContentTypesFollowTheExtension)
{
    // "A.XML" pins down that case is ignored. A name with no extension and one with an unlisted
    // extension such as .npk both fall back to plain bytes.
    const std::pair<const char*, const char*> cases[] = {
        {"RemotePatchInfo.xml", "application/xml"}, {"A.XML", "application/xml"}, {"notes.txt", "text/plain"},
        {"kiln_porter_info.ini", "text/plain"},     {"Flume.npk", "application/octet-stream"},
        {"README", "application/octet-stream"},
    };
    for (const auto& [name, type] : cases)
        EXPECT_EQ(type, ContentTypeFor(name)) << name;
}

namespace {

// Fills a packet that the store accepts as long as the arguments are good, so a test can spoil one
// field at a time. The space in the default timestamp is deliberate input: stored file names show
// it as an underscore.
KUploadPacket Packet(const char* category, const char* extension, const char* timestamp = "2024-01-02 03-04-05")
{
    KUploadPacket packet;
    packet.Description = "Mirelight (0042) KILN (0412)";
    packet.Timestamp = timestamp;
    packet.Category = category;
    packet.Extension = extension;
    packet.Payload = "payload";
    return packet;
}

// Counts regular files at any depth. A folder that can't be opened sets the error code and counts
// as 0, so callers need not create it first.
size_t CountFiles(const fs::path& folder)
{
    size_t count = 0;
    std::error_code code;
    for (auto it = fs::recursive_directory_iterator(folder, code); !code && it != fs::recursive_directory_iterator();
         ++it)
        count += it->is_regular_file() ? 1 : 0;
    return count;
}

} // namespace

TEST(StandInUploads, StoresThePayloadUnderItsCategoryWithoutReusingNames)
{
    KTempFolder uploads;
    // A loose file beside the category folders must neither stop an upload nor affect the
    // numbering.
    std::ofstream(uploads.GetPath() / "placeholder");
    fs::create_directories(uploads.GetPath() / "kiln_bug_reports");
    // Written before the store is constructed, as if left by an earlier run. Numbering has to
    // continue after it, so the two identical packets below become 2 and 3 and the file numbered 1
    // keeps its text.
    std::ofstream(uploads.GetPath() / "kiln_bug_reports" / "1-2024-01-02_03-04-05.txt") << "earlier";
    UploadStore store(uploads.GetPath());
    fs::path first, second;
    std::string error;
    ASSERT_EQ(UploadResult::Stored, store.Store(Packet("kiln_bug_reports", ".txt"), first, error)) << error;
    ASSERT_EQ(UploadResult::Stored, store.Store(Packet("kiln_bug_reports", ".txt"), second, error)) << error;
    EXPECT_EQ(uploads.GetPath() / "kiln_bug_reports" / "2-2024-01-02_03-04-05.txt", first);
    EXPECT_EQ(uploads.GetPath() / "kiln_bug_reports" / "3-2024-01-02_03-04-05.txt", second);
    EXPECT_EQ("payload", KReadFileText(second));
    EXPECT_EQ("earlier", KReadFileText(uploads.GetPath() / "kiln_bug_reports" / "1-2024-01-02_03-04-05.txt"));
}

TEST(StandInUploads, NamesFromThePacketMustBePlainWords)
{
    KTempFolder uploads;
    // Every row spoils one field and leaves the other two valid, so a refusal can be pinned on
    // that field. The 65-letter category uses nothing but lower-case letters, which leaves its
    // length as the reason.
    const KUploadPacket refused[] = {
        Packet("../escape", ".txt"),
        Packet("kiln/bug", ".txt"),
        Packet("", ".txt"),
        Packet("Kiln_Bug", ".txt"),
        Packet(std::string(65, 'a').c_str(), ".txt"),
        Packet("kiln_bug_reports", "txt"),
        Packet("kiln_bug_reports", "."),
        Packet("kiln_bug_reports", "./../x"),
        Packet("kiln_bug_reports", ".t/x"),
        Packet("kiln_bug_reports", ".txt", "2024-01-02/03-04-05"),
        Packet("kiln_bug_reports", ".txt", "../../../../etc/x"),
    };
    // The store sits one level below the temporary folder, so a category such as "../escape" that
    // got through would put its file where the count at the end still finds it.
    UploadStore store(uploads.GetPath() / "store");
    for (const KUploadPacket& packet : refused) {
        fs::path stored;
        std::string error;
        EXPECT_EQ(UploadResult::Refused, store.Store(packet, stored, error))
            << packet.Category << " " << packet.Extension << " " << packet.Timestamp;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_EQ(0u, CountFiles(uploads.GetPath()));
}

TEST(StandInOptions, CommandLinesAreReadOrRefusedWithAReason)
{
    struct Case {
        std::vector<const char*> Arguments;
        const char* Reason; // null: accepted
    };
    // Both sides of the port limit are covered: 65535 passes and 65536 does not. "80x" must be
    // refused as a whole, not read as 80.
    const Case cases[] = {
        {{"--root", "r", "--uploads", "u"}, nullptr},
        {{"--root", "r", "--uploads", "u", "--port", "65535", "--host", "0.0.0.0", "--user", "x"}, nullptr},
        {{"--root", "r"}, "--root and --uploads are required"},
        {{"--root", "r", "--uploads", "u", "--port", "65536"}, "--port takes a number"},
        {{"--root", "r", "--uploads", "u", "--port", "-1"}, "--port takes a number"},
        {{"--root", "r", "--uploads", "u", "--port", "80x"}, "--port takes a number"},
        {{"--root", "r", "--uploads", "u", "--password", "secret"}, "unknown option --password"},
        {{"--root", "r", "--uploads"}, "--uploads needs a value"},
    };
    for (const Case& row : cases) {
        // The rows leave out the program name, which the parser expects in front of the options.
        std::vector<const char*> argv{"kiln_webservice"};
        argv.insert(argv.end(), row.Arguments.begin(), row.Arguments.end());
        WebServiceOptions options;
        std::string error;
        const bool read = ParseWebServiceOptions(int(argv.size()), argv.data(), options, error);
        EXPECT_EQ(row.Reason == nullptr, read) << error;
        if (row.Reason) {
            EXPECT_NE(std::string::npos, error.find(row.Reason)) << error;
        }
    }
    WebServiceOptions options;
    std::string error;
    const char* argv[] = {"kiln_webservice", "--root", "r", "--uploads", "u"};
    ASSERT_TRUE(ParseWebServiceOptions(5, argv, options, error));
    EXPECT_EQ(0, options.Port);
    EXPECT_EQ("127.0.0.1", options.Host);
    EXPECT_EQ("kiln_client", options.User);
}

TEST(StandInOptions, OnlyASecretKeyFileSigns)
{
    const fs::path keys = fs::path(KILN_TEST_DATA_DIR) / "update-signing";
    std::string key, error;
    EXPECT_TRUE(ReadSigningKey(keys / "test.key", key, error)) << error;
    // The key must come back as exactly its hex digits; a line end kept from the file would make
    // it too long.
    EXPECT_EQ(KUpdateSecretKeyHexLength, key.size());
    // One file exists but holds the wrong kind of key, the other does not exist. Both messages
    // must name the path, and error is cleared each time so that text from the previous pass can't
    // satisfy the check.
    for (const fs::path& wrong : {keys / "test.pub", keys / "missing.key"}) {
        error.clear();
        EXPECT_FALSE(ReadSigningKey(wrong, key, error)) << wrong;
        EXPECT_NE(std::string::npos, error.find(wrong.string())) << error;
    }
}
