// The stand-in and the updater together, as separate processes on loopback:
// a verified file replaces the installed one; a changed download, wrong
// credentials or a folder the user cannot write install nothing; the stand-in
// keeps its folders to itself and stores uploads.
#include "online/KUploader.h"
#include "tests/support/KTestSupport.h"
#include "tests/tools/ToolProcess.h"
#include "tools/updater/UpdateManifest.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const std::string kUser = "kiln_client";
const std::string kPassword = "Qm7#tW2!xZ9p stand-in";
const std::string kOldBytes = "the installed release's package";
// The length is given because a plain literal would end at the zero byte: 27 characters, the zero
// and 16 more make 44.
const std::string kNewBytes = std::string("the newer release's package\0with a zero byte", 44);
const fs::path kKeys = fs::path(KILN_TEST_DATA_DIR) / "update-signing";
// The user that owns nothing in the test's folders, for a run as root.
constexpr int kNobody = 65534;

// Creates the missing parent folders first, since ofstream makes none. The stream is a temporary,
// so the bytes are written out and the file closed when the statement ends, before a server or
// updater reads it.
void Put(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string PublicKey()
{
    // Cut to the length of the key, so a line end after it in the file does not spoil the
    // comparison with the built-in key.
    std::string key = KReadFileText(kKeys / "test.pub");
    return key.substr(0, KUpdatePublicKeyHexLength);
}

// The updater installs only what the build's key signed; these tests sign
// with the test key, so they need a build configured with its public half.
bool BuiltWithTheTestKey() { return PublicKey() == KILN_BUILT_UPDATE_PUBLIC_KEY; }
constexpr const char* kNeedsTestKey =
    "configure with -DKILN_UPDATE_PUBLIC_KEY=$(cat tests/data/update-signing/test.pub) to run the updater here";

// A service between the updater and the stand-in's folders that serves a
// manifest taken earlier: what someone who changes the traffic can do.
class ReplayingService {
public:
    // Answers the two manifest names from the strings it was given and reads any other name from
    // Folder at the time of the request. A file changed on disk after the manifest was taken is
    // therefore served in its new form beside the old manifest. It asks for no credentials.
    ReplayingService(fs::path folder, std::string manifest, std::string signature)
        : Folder(std::move(folder)), Manifest(std::move(manifest)), Signature(std::move(signature))
    {
        // [\s\S]* takes any characters, slashes included, so R2/Flume.npk arrives as one name.
        Server.Get(R"(/kiln/patches/flume/([\s\S]*))", [this](const httplib::Request& request,
                                                              httplib::Response& response) {
            const std::string name = request.matches[1].str();
            if (name == "UpdateManifest.txt" || name == "UpdateManifest.sig")
                return response.set_content(name == "UpdateManifest.txt" ? Manifest : Signature, "text/plain");
            response.set_content(KReadFileText(Folder / name), "application/octet-stream");
        });
        // Binding comes before the thread starts, so Port is known to the caller when the
        // constructor returns. A failed bind leaves it at or below 0, which the test checks for.
        Port = Server.bind_to_any_port("127.0.0.1");
        Thread = std::thread([this] { Server.listen_after_bind(); });
        // Waits at most 500 times 10 ms, about 5 seconds, for the thread to begin serving.
        for (int i = 0; i < 500 && !Server.is_running(); ++i)
            std::this_thread::sleep_for(10ms);
    }
    ~ReplayingService()
    {
        // The order matters: listen_after_bind returns only once the server is stopped, so joining
        // first would hang. Without the join, destroying a running std::thread would end the whole
        // test program.
        Server.stop();
        Thread.join();
    }
    int Port = -1;

private:
    fs::path Folder;
    std::string Manifest, Signature;
    httplib::Server Server;
    std::thread Thread;
};

class UpdaterService : public ::testing::Test {
protected:
    void SetUp() override
    {
        Put(Root / "patches" / "flume" / "RemotePatchInfo.xml", "<patchinfo latest=\"R2\" />");
        Put(Root / "patches" / "flume" / "R2" / "Flume.npk", kNewBytes);
        Put(Root / "kiln_porter_info.ini", "[flume]\r\nHost = 127.0.0.1\r\n");
        // Lies in the root but outside patches, as the target for the paths that try to climb out.
        Put(Root / "secret.txt", "secret");
        Put(Game / "Flume.npk", kOldBytes);
        fs::create_directories(Work);
        ToolProcess::Options options;
        // Port 0 lets the system pick a free one, so tests running side by side do not collide.
        // The number is read back from the server's first line.
        options.Arguments = {KILN_WEBSERVICE_PROGRAM, "--root", Root.string(),      "--uploads", Uploads.string(),
                             "--port",                "0",      "--sign-key", (kKeys / "test.key").string()};
        options.Environment = {"KILN_WEBSERVICE_PASSWORD=" + kPassword};
        options.ErrorFile = Temp.GetPath() / "webservice.err";
        ASSERT_TRUE(StandIn.Start(options));
        std::string line;
        // Waiting for this line also keeps the tests from connecting before the server listens.
        ASSERT_TRUE(StandIn.ReadLine(line, 30s)) << KReadFileText(options.ErrorFile);
        // rfind from position 0 can match only at the start, so this is a prefix check. The prefix
        // is 13 characters long, which is why the number is read from index 13.
        ASSERT_EQ(0u, line.rfind("listening on ", 0)) << line;
        Port = std::stoi(line.substr(13));
        ASSERT_GT(Port, 0);
    }

    void TearDown() override
    {
        // Whatever a test did to the game's folder, the temporary folder must go.
        fs::permissions(Game, fs::perms::owner_all, fs::perm_options::add);
        // A test may have stopped the server itself; a second Stop would return -1 and fail the
        // check for 0.
        if (StandIn.IsRunning()) {
            EXPECT_EQ(0, StandIn.Stop(SIGTERM)) << "the stand-in did not stop cleanly on SIGTERM";
        }
        // Read after the stop, so what the server wrote while shutting down is searched too.
        EXPECT_EQ(std::string::npos, KReadFileText(Temp.GetPath() / "webservice.err").find(kPassword));
    }

    // Writes an instruction file for one package, runs the updater on it with the input as its
    // standard input, and returns its exit status. A run past 60 seconds gives -1, so a hang
    // cannot pass for a refusal, which the tests expect as 1 or 3.
    int RunUpdater(int port, const std::string& input, int asUser = -1, const char* program = KILN_UPDATER_PROGRAM)
    {
        KWriteFileText(Work / "LocalPatchInfo.xml",
                       "<patchinfo exe=\"mirelight\" remotepath=\"flume/\" localpath=\"" + Game.string() +
                           "/\" host=\"127.0.0.1\" port=\"" + std::to_string(port) + "\" />\r\n\r\n"
                           "<patchfile local=\"Flume.npk\" remote=\"R2/Flume.npk\" checksum=\"0123abcd\" />\r\n");
        ToolProcess::Options options;
        options.Arguments = {program, (Work / "LocalPatchInfo.xml").string()};
        options.Input = input;
        options.ErrorFile = Work / "updater.err";
        options.AsUser = asUser;
        return RunTool(options, 60s);
    }

    // Joins the error output and the log, so a check for a message holds whichever of the two it
    // went to, and a check for a secret covers both.
    std::string UpdaterOutput() { return KReadFileText(Work / "updater.err") + KReadFileText(Work / "updater.log"); }

    httplib::Client Client() const
    {
        httplib::Client client("127.0.0.1", Port);
        // Sends paths as they are written. With encoding on, the client could alter the escapes
        // that the tests of climbing paths rely on.
        client.set_url_encode(false);
        client.set_connection_timeout(10);
        client.set_read_timeout(30);
        return client;
    }

    // Declared first because the paths below are built from it, and members are initialized in
    // order of declaration. StandIn comes later and is therefore destroyed earlier, so a server
    // still running is stopped before its folder goes.
    KTempFolder Temp;
    const fs::path Root = Temp.GetPath() / "root";
    const fs::path Uploads = Temp.GetPath() / "uploads";
    const fs::path Game = Temp.GetPath() / "game";
    const fs::path Work = Temp.GetPath() / "work";
    const std::string Credentials = kUser + "\n" + kPassword + "\n";
    ToolProcess StandIn;
    int Port = 0;
};

} // namespace

TEST_F(UpdaterService, AVerifiedFileReplacesTheInstalledOne)
{
    if (!BuiltWithTheTestKey())
        GTEST_SKIP() << kNeedsTestKey;
    // A newly created file gets no execute bits by default, so 0750 can only be found afterwards
    // if the mode was carried over.
    fs::permissions(Game / "Flume.npk", fs::perms(0750));
    ASSERT_EQ(0, RunUpdater(Port, Credentials)) << UpdaterOutput();
    EXPECT_EQ(kNewBytes, KReadFileText(Game / "Flume.npk"));
    EXPECT_EQ(fs::perms(0750), fs::status(Game / "Flume.npk").permissions() & fs::perms::all);
    // The game's folder held one file, so anything beyond one entry was left by the updater.
    EXPECT_EQ(1, std::distance(fs::directory_iterator(Game), fs::directory_iterator())) << "a temporary was left";
    const std::string output = UpdaterOutput();
    EXPECT_NE(std::string::npos, output.find("installed Flume.npk")) << output;
    EXPECT_EQ(std::string::npos, output.find(kPassword));
}

TEST_F(UpdaterService, AFileChangedAfterTheManifestWasSignedInstallsNothing)
{
    if (!BuiltWithTheTestKey())
        GTEST_SKIP() << kNeedsTestKey;
    httplib::Client client = Client();
    client.set_basic_auth(kUser.c_str(), kPassword.c_str());
    // Both are fetched while the package still holds kNewBytes, so they describe the content from
    // before the change below.
    auto manifest = client.Get("/kiln/patches/flume/UpdateManifest.txt");
    auto signature = client.Get("/kiln/patches/flume/UpdateManifest.sig");
    ASSERT_TRUE(manifest && signature);
    // Must follow the two requests: the saved manifest still carries a valid signature, and just
    // the digest of the package no longer fits. The message checked at the end shows that this was
    // the reason for the refusal.
    Put(Root / "patches" / "flume" / "R2" / "Flume.npk", "a package someone changed on the way");
    ReplayingService replaying(Root / "patches" / "flume", manifest->body, signature->body);
    ASSERT_GT(replaying.Port, 0);
    EXPECT_EQ(1, RunUpdater(replaying.Port, Credentials));
    EXPECT_EQ(kOldBytes, KReadFileText(Game / "Flume.npk"));
    EXPECT_NE(std::string::npos, UpdaterOutput().find("does not match the signed manifest")) << UpdaterOutput();
}

TEST_F(UpdaterService, WrongOrMissingCredentialsInstallNothing)
{
    if (!BuiltWithTheTestKey())
        GTEST_SKIP() << kNeedsTestKey;
    const std::string wrong = "Zq9-not-the-password";
    // With the empty input, Start writes nothing and closes the pipe, so the updater meets the end
    // of its input where the user name should be.
    for (const std::string& input : {kUser + "\n" + wrong + "\n", std::string()}) {
        SCOPED_TRACE(input.empty() ? "no credentials" : "a wrong password");
        EXPECT_EQ(1, RunUpdater(Port, input));
        EXPECT_EQ(kOldBytes, KReadFileText(Game / "Flume.npk"));
        const std::string output = UpdaterOutput();
        EXPECT_NE(std::string::npos, output.find("could not be verified")) << output;
        EXPECT_NE(std::string::npos, output.find("nothing was installed")) << output;
        EXPECT_EQ(std::string::npos, output.find(wrong));
    }
}

TEST_F(UpdaterService, AGameFolderTheUserCannotWriteIsLeftToThePackageManager)
{
    if (!BuiltWithTheTestKey())
        GTEST_SKIP() << kNeedsTestKey;
    int asUser = -1;
    if (geteuid() == 0) {
        // Root writes anywhere: the updater runs as a user that does not own the game.
        asUser = kNobody;
        // The work folder goes to the same user, so that the game's folder is the one closed to
        // the updater. Its error file needs no such right: Start opens it as root, before the
        // child changes user.
        ASSERT_EQ(0, chown(Work.c_str(), uid_t(kNobody), gid_t(kNobody)));
    } else {
        // Takes the write bits from the folder, which stops new files and renames in it; TearDown
        // gives the owner's rights back.
        fs::permissions(Game, fs::perms(0555));
    }
    // A status of its own: 3 tells this case from the refusals that end with 1.
    EXPECT_EQ(3, RunUpdater(Port, Credentials, asUser));
    EXPECT_EQ(kOldBytes, KReadFileText(Game / "Flume.npk"));
    EXPECT_NE(std::string::npos, KReadFileText(Work / "updater.err").find("package manager"))
        << KReadFileText(Work / "updater.err");
}

TEST_F(UpdaterService, AnInstructionFileReplacedByAPipeIsRefusedWithoutWaiting)
{
    const fs::path pipe = Work / "Pipe.xml";
    // Opening a pipe for reading blocks until someone opens it for writing, and nobody does here.
    // An updater that simply opened it would hang until RunTool killed it and returned -1 instead
    // of 1.
    ASSERT_EQ(0, mkfifo(pipe.c_str(), 0600));
    ToolProcess::Options options;
    options.Arguments = {KILN_UPDATER_PROGRAM, pipe.string()};
    options.Input = Credentials;
    options.ErrorFile = Work / "updater.err";
    EXPECT_EQ(1, RunTool(options, 60s));
    EXPECT_NE(std::string::npos, UpdaterOutput().find("not a regular file")) << UpdaterOutput();
    EXPECT_EQ(kOldBytes, KReadFileText(Game / "Flume.npk"));
}

// Server, credentials and package are the same as in the successful update, so the missing key is
// what stops it. The test needs no build with the test key, because it runs a separate program.
TEST_F(UpdaterService, AnUpdaterBuiltWithoutAKeyRefusesEveryUpdate)
{
    EXPECT_EQ(1, RunUpdater(Port, Credentials, -1, KILN_UPDATER_WITHOUT_KEY_PROGRAM));
    EXPECT_EQ(kOldBytes, KReadFileText(Game / "Flume.npk"));
    EXPECT_NE(std::string::npos, UpdaterOutput().find("no update signing key")) << UpdaterOutput();
}

TEST_F(UpdaterService, StandInAsksForCredentialsAndServesWhatItHolds)
{
    httplib::Client anonymous = Client();
    httplib::Client wrong = Client();
    wrong.set_basic_auth(kUser.c_str(), "wrong");
    httplib::Client right = Client();
    right.set_basic_auth(kUser.c_str(), kPassword.c_str());
    struct Case {
        httplib::Client* Who;
        const char* Path;
        int Status;
        const char* ContentType;
    };
    // The same path is asked for with no, wrong and right credentials, which shows that the answer
    // depends on them. The last row expects an empty type because get_header_value returns an
    // empty string for a header that is not there.
    const Case cases[] = {
        {&anonymous, "/kiln/patches/flume/RemotePatchInfo.xml", 401, "text/plain"},
        {&wrong, "/kiln/patches/flume/RemotePatchInfo.xml", 401, "text/plain"},
        {&anonymous, "/kiln/kiln_porter_info.ini", 401, "text/plain"},
        {&anonymous, "/kiln/patches/flume/UpdateManifest.txt", 401, "text/plain"},
        {&right, "/kiln/patches/flume/RemotePatchInfo.xml", 200, "application/xml"},
        {&right, "/kiln/kiln_porter_info.ini", 200, "text/plain"},
        {&right, "/kiln/patches/flume/R2/Flume.npk", 200, "application/octet-stream"},
        {&right, "/kiln/patches/flume/R2/Missing.npk", 404, "text/plain"},
        {&right, "/somewhere/else", 404, ""},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.Path);
        auto result = row.Who->Get(row.Path);
        ASSERT_TRUE(result);
        EXPECT_EQ(row.Status, result->status);
        EXPECT_EQ(row.ContentType, result->get_header_value("Content-Type"));
        if (row.Status != 200) {
            // The characters <, [, = and : carry the structure of XML and ini text. A refusal
            // without them cannot be taken for a patch list or an ini file by a client that
            // overlooks the status.
            EXPECT_EQ(std::string::npos, result->body.find_first_of("<[=:")) << "a refusal that parses: " << result->body;
        }
    }
    auto manifest = right.Get("/kiln/patches/flume/UpdateManifest.txt");
    auto signature = right.Get("/kiln/patches/flume/UpdateManifest.sig");
    ASSERT_TRUE(manifest && signature);
    // Has one line, for the package: RemotePatchInfo.xml lies in the same folder but is not
    // listed.
    EXPECT_EQ(Sha256Hex(kNewBytes) + "  R2/Flume.npk\n", manifest->body);
    UpdateManifest verified;
    std::string error;
    // Checked against the key file, not the key built into the updater, so this test runs in any
    // build.
    EXPECT_TRUE(VerifyUpdateManifest(manifest->body, signature->body, PublicKey(), verified, error)) << error;
}

TEST_F(UpdaterService, StandInRefusesPathsThatLeaveItsFolder)
{
    httplib::Client client = Client();
    client.set_basic_auth(kUser.c_str(), kPassword.c_str());
    // Two steps up from patches/flume is the root, where secret.txt lies, so a server that
    // resolved the path would give the file away. The other forms hide the step in percent escapes
    // of either case or in escaped backslashes, start a second absolute path, or put a zero byte
    // behind the name of a file that exists.
    for (const char* path : {"/kiln/patches/flume/../../secret.txt", "/kiln/patches/flume/%2e%2e/%2E%2E/secret.txt",
                             "/kiln/patches//etc/passwd", "/kiln/patches/flume/..%5c..%5csecret.txt",
                             "/kiln/patches/flume/R2/Flume.npk%00.txt", "/kiln/patches/../secret.txt"}) {
        SCOPED_TRACE(path);
        auto result = client.Get(path);
        ASSERT_TRUE(result);
        // 400, not 404: the path is refused for its form, whether or not a file is there.
        EXPECT_EQ(400, result->status);
        EXPECT_EQ(std::string::npos, result->body.find("secret"));
    }
}

TEST_F(UpdaterService, StandInStoresUploadsByCategory)
{
    KUploadJob job;
    // 9 characters, the zero byte and 11 more make 21; without the length the data would end at
    // "scrambled".
    job.Data = std::string("scrambled\0session log", 21);
    job.Category = "kiln_user_info";
    job.Extension = ".txt";
    job.Scrambled = true;
    KPlatform::KLocalTime when{};
    when.Year = 2024;
    when.Month = 1;
    when.Day = 2;
    when.Hour = 3;
    when.Minute = 4;
    when.Second = 5;
    std::string packet;
    ASSERT_TRUE(BuildUploadPacket("Mirelight (0042) KILN (0412)", when, job, packet));
    httplib::Client client = Client();
    auto stored = client.Post("/cgi-bin/kiln/kiln_uploader_py_scr.cgi", packet, "text/plain");
    ASSERT_TRUE(stored);
    EXPECT_EQ(200, stored->status);
    // The category becomes the folder, and the time, padded to two digits, goes into the name.
    // Comparing with job.Data shows that the stored bytes are the original ones, zero byte
    // included.
    EXPECT_EQ(job.Data, KReadFileText(Uploads / "kiln_user_info" / "1-2024-01-02_03-04-05.txt"));

    job.Category = "../../escaped";
    ASSERT_TRUE(BuildUploadPacket("Mirelight (0042) KILN (0412)", when, job, packet));
    // After the climbing category come a body of two bytes, whose length is given to keep the
    // zero, and an empty one.
    for (const std::string& refused : {packet, std::string("\x05\x00", 2), std::string()}) {
        auto answer = client.Post("/cgi-bin/kiln/kiln_uploader_py_scr.cgi", refused, "text/plain");
        ASSERT_TRUE(answer);
        EXPECT_EQ(400, answer->status);
    }
    // The time is unchanged, so the refused packet would be stored under the same file name. A
    // copy in another folder below Temp would raise the count to 2.
    size_t files = 0;
    for (auto it = fs::recursive_directory_iterator(Temp.GetPath()); it != fs::recursive_directory_iterator(); ++it)
        files += it->path().filename() == "1-2024-01-02_03-04-05.txt" ? 1 : 0;
    EXPECT_EQ(1u, files) << "a refused packet was stored";
}

TEST_F(UpdaterService, StandInStopsCleanlyOnSigint)
{
    // 0 means the server handled the signal and exited by itself; being ended by SIGINT (2) would
    // give 128 + 2 = 130.
    EXPECT_EQ(0, StandIn.Stop(SIGINT));
    httplib::Client client = Client();
    EXPECT_FALSE(client.Get("/kiln/kiln_porter_info.ini")) << "still answering after it stopped";
}
