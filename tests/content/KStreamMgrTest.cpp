// The stream manager: search order, lookups, failures and the content dump.
#include "config/KIniFile.h"
#include "console/KConsole.h"
#include "content/KStreamMgr.h"
#include "game/GameApplication.h"
#include "platform/KPlatformDialogs.h"
#include "platform/KPlatformFiles.h"
#include "platform/KPlatformSystem.h"
#include "tests/content/KPackageBytes.h"
#include "tests/support/KTestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace fs = std::filesystem;

namespace {

// Gives each test an empty stream manager, a silent console and a temporary folder tree. Error
// boxes are collected in Boxes, so a test can check both that a failure was reported and that a
// quiet lookup raised nothing.
class StreamMgrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KStreamMgr::Destroy();
        KConsole::SetEcho(false);
        KConsole::ClearLines();
        KPlatform::SetMessageBoxObserver([this](const std::string& title, const std::string& text) {
            Boxes.push_back(title + "|" + text);
        });
    }
    void TearDown() override
    {
        KStreamMgr::Destroy();
        // The observer captures this fixture, so it must be removed before the fixture is
        // destroyed.
        KPlatform::SetMessageBoxObserver(nullptr);
        KConsole::SetEcho(true);
    }

    KStreamMgr& Streams() { return KStreamMgr::Instance(); }
    // A file below the temporary root; returns its path.
    std::string Put(const std::string& relative, const std::string& bytes)
    {
        fs::path path = Root.GetPath() / relative;
        KWriteFileText(path, bytes);
        return path.string();
    }
    // Creates the folder if needed and leaves an existing one as it is, so tests may call it after
    // Put has already made the same folder.
    std::string Folder(const std::string& relative)
    {
        fs::create_directories(Root.GetPath() / relative);
        return (Root.GetPath() / relative).string();
    }
    std::string Read(const char* path)
    {
        std::unique_ptr<char[]> bytes;
        int64_t size = -1;
        if (!Streams().ReadFile(path, KStreamMgr::AnySource, bytes, size))
            return "<none>";
        return std::string(bytes.get(), size_t(size));
    }
    bool ConsoleSaid(const std::string& part)
    {
        for (const std::string& line : KConsole::RecentLines())
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }

    KTempFolder Root;
    // Must stay below Root: members are initialised in the order of declaration, and this one uses
    // Root's path. It keeps the user folder inside the temporary tree.
    KScopedEnv UserRoot{"KILN_USER_ROOT", (Root.GetPath() / "user").string()};
    std::vector<std::string> Boxes;
};

struct OrderCase {
    // Which of the three places hold the file in this row; Expected is the text of the copy that
    // must answer.
    bool Loose, Mods, Packed;
    const char* Expected;
};

TEST_F(StreamMgrTest, FirstSourceHoldingTheFileWins)
{
    const OrderCase cases[] = {
        {true, false, true, "loose"},
        {false, true, true, "mods"},
        {true, true, true, "loose"},
        {false, false, true, "packed"},
        {true, true, false, "loose"},
    };
    int row = 0;
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(row);
        // Each row starts with no sources and uses its own base folder, so files left by an
        // earlier row cannot answer.
        KStreamMgr::Destroy();
        std::string base = "order" + std::to_string(row++) + "/";
        std::string exe = Folder(base + "exe"), mods = Folder(base + "Mods");
        if (c.Loose)
            Put(base + "exe/Effects/Shared.fxo", "loose");
        if (c.Mods)
            Put(base + "Mods/Effects/Shared.fxo", "mods");
        // An unrelated entry keeps the package from being empty in the rows where it does not hold
        // the shared file.
        std::vector<KTestEntry> entries = {{"Other.txt", "x"}};
        if (c.Packed)
            entries.push_back({"Effects\\Shared.fxo", "packed"});
        std::string package = Put(base + "Engine.npk", KPackageBytes(entries));
        // The order of these calls is the search order: the loose folder, then Mods, then the
        // package.
        Streams().AddFolder(exe.c_str());
        Streams().AddFolder(mods.c_str());
        Streams().AddPackage(package.c_str());
        EXPECT_EQ(c.Expected, Read("Effects\\Shared.fxo"));
    }
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(StreamMgrTest, GameMountsCurrentFolderModsEngineThenItsPackages)
{
    Put("run/Engine.npk", KPackageBytes({{"Shared.txt", "engine"}}));
    Put("run/Flume.npk", KPackageBytes({{"Shared.txt", "flume"}, {"Game.txt", "game"}}));
    Put("run/FlumeVersion.npk", KPackageBytes({{"Version.ini", "[Version]\r\nUpdateName=Test Spring\r\n"}}));
    Put("user/Mirelight/Mods/Game.txt", "modded");
    std::string previous = KPlatform::CurrentFolder();
    // The packages are expected under bare relative names such as "Engine.npk", so the current
    // folder has to be the one that holds them.
    ASSERT_TRUE(KPlatform::SetCurrentFolder((Root.GetPath() / "run").string()));
    {
        GameApplication game;
        Streams().AddFolder("");
        game.RegisterContentSources();
        // Restored before the first check that can leave the test, so a failure does not strand
        // later tests in the temporary folder. The lookups below therefore need packages that go
        // on reading after their relative paths have stopped resolving.
        KPlatform::SetCurrentFolder(previous);
        ASSERT_EQ(5, Streams().GetSourceCount()); // FlumeHeavy.npk is missing, so not mounted
        EXPECT_STREQ("", Streams().GetFolder(0));
        EXPECT_NE(nullptr, strstr(Streams().GetFolder(1), "Mirelight\\Mods\\"));
        EXPECT_EQ("Engine.npk", Streams().GetPackage(2)->GetPath());
        EXPECT_EQ("Flume.npk", Streams().GetPackage(3)->GetPath());
        EXPECT_EQ("FlumeVersion.npk", Streams().GetPackage(4)->GetPath());
        // Both Engine.npk and Flume.npk hold this file, and the one mounted first answers.
        // Game.txt below comes from the Mods folder, which stands before every package.
        EXPECT_EQ("engine", Read("Shared.txt"));
        EXPECT_EQ("modded", Read("Game.txt"));
        int64_t offset = -1, size = -1;
        std::string container;
        EXPECT_TRUE(Streams().GetFileLocation("Version.ini", offset, size, container));
        EXPECT_EQ("FlumeVersion.npk", container);
        KIniFile version;
        // Version.ini exists only inside a package, so this read succeeds only if the ini reader
        // goes through the stream manager.
        EXPECT_TRUE(version.Read("Version.ini", false));
        EXPECT_EQ("Test Spring", version.GetOr(KName("Version"), KName("UpdateName")));
    }
    KApplication::Register(nullptr);
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(StreamMgrTest, PackageLookupIgnoresLetterCaseOnly)
{
    Streams().AddPackage(Put("p.npk", KPackageBytes({{"Textures\\Chrome.dds", "dds"}})).c_str());
    // Only letter case is folded. A forward slash does not match a stored backslash, and neither a
    // bare file name nor a shortened name matches a full path.
    const std::pair<const char*, bool> requests[] = {
        {"Textures\\Chrome.dds", true}, {"TEXTURES\\chrome.DDS", true}, {"textures\\chrome.dds", true},
        {"Textures/Chrome.dds", false}, {"Chrome.dds", false},          {"Textures\\Chrome.dd", false},
    };
    // The package is the only source, so a hit is index 0 and a miss is -1.
    for (const auto& [request, found] : requests)
        EXPECT_EQ(found, Streams().FindSource(request, false) == 0) << request;
}

TEST_F(StreamMgrTest, LooseLookupFallsBackToIgnoringCase)
{
    std::string exe = Folder("exe");
    Put("exe/Effects/OuterFlume.fxo", "outer");
    Put("exe/Effects/innerflume.fxo", "inner");
    // These are two separate files only where the file system tells upper from lower case, which
    // this test relies on.
    Put("exe/Both.txt", "upper");
    Put("exe/both.txt", "lower");
    Folder("exe/Folder.txt");
    Streams().AddFolder(exe.c_str());
    EXPECT_EQ("outer", Read("Effects\\OuterFlume.fxo"));
    EXPECT_EQ("outer", Read("effects\\outerflume.FXO"));
    // The folder part is matched without regard to case as well, not just the file name.
    EXPECT_EQ("inner", Read("EFFECTS\\InnerFlume.fxo"));
    EXPECT_EQ("lower", Read("both.txt")); // the exact name comes first
    // Neither file has this exact spelling and both match without case. "Both.txt" is the smaller
    // name because B (66) sorts before b (98), so the result does not depend on the order in which
    // the folder is listed.
    EXPECT_EQ("upper", Read("BOTH.TXT")); // several matches: the smallest name
    EXPECT_EQ(-1, Streams().FindSource("Folder.txt", false)); // a folder is not a file
    EXPECT_EQ(-1, Streams().FindSource("Effects\\", false));
}

TEST_F(StreamMgrTest, GetFileLocationOfLooseAndPackedFiles)
{
    std::string exe = Folder("exe");
    Put("exe/Loose.ogg", std::string(1234, 'l'));
    std::string package = Put("p.npk", KPackageBytes({{"First.bin", "12345"}, {"Music.ogg", "oggdata"}}));
    Streams().AddFolder(exe.c_str());
    Streams().AddPackage(package.c_str());
    // Values that no correct answer contains, so a call that leaves an output untouched is
    // noticed.
    int64_t offset = 99, size = 99;
    std::string container = "stale";
    EXPECT_TRUE(Streams().GetFileLocation("Loose.ogg", offset, size, container));
    EXPECT_EQ(0, offset);
    EXPECT_EQ(1234, size);
    // An empty container marks a loose file, whose data starts at offset 0 of the file itself. The
    // old text must be cleared, or the caller would look for the data in the wrong file.
    EXPECT_EQ("", container);
    EXPECT_TRUE(Streams().GetFileLocation("music.OGG", offset, size, container));
    // The 12-byte header and the 5 bytes of First.bin come before this entry's data.
    EXPECT_EQ(12 + 5, offset);
    EXPECT_EQ(7, size);
    EXPECT_EQ(package, container);
    EXPECT_EQ(7, Streams().GetFileSize("Music.ogg"));
    EXPECT_EQ(1234, Streams().GetFileSize("Loose.ogg"));
    EXPECT_FALSE(Streams().GetFileLocation("Missing.ogg", offset, size, container));
    // A failed lookup also resets the numbers, so the values of the previous file do not linger.
    EXPECT_EQ(-1, offset);
    EXPECT_EQ(-1, size);
}

TEST_F(StreamMgrTest, EveryMissingRequestShowsOneErrorBox)
{
    Streams().AddFolder(Folder("exe").c_str());
    std::unique_ptr<char[]> bytes;
    int64_t size = 0, offset = 0;
    std::string container;
    std::unique_ptr<KPlatformFile> file;
    EXPECT_FALSE(Streams().ReadFile("Missing.txt", KStreamMgr::AnySource, bytes, size));
    EXPECT_EQ(nullptr, bytes);
    EXPECT_EQ(-1, size);
    EXPECT_EQ(-1, Streams().GetFileSize("Missing.txt"));
    // OpenFile returns an error code instead of true or false: 0 for success and 2 for a file that
    // was not found.
    EXPECT_EQ(2, Streams().OpenFile("Missing.txt", file));
    EXPECT_EQ(nullptr, file);
    EXPECT_FALSE(Streams().GetFileLocation("Missing.txt", offset, size, container));
    // One box for each of the four failed calls: ReadFile, GetFileSize, OpenFile and
    // GetFileLocation. The text is compared in full, so any change to the message must be made
    // here too.
    ASSERT_EQ(4u, Boxes.size());
    for (const std::string& box : Boxes)
        EXPECT_EQ("Error|No stream source was found containing file Missing.txt.\r\n\r\n"
                  "Error code 2: The system cannot find the file specified.\r\n"
                  "Function: KStreamMgr::FindSource\r\nFile: .\\src\\KStreamMgr\r\nLine: 118",
                  box);
    // Existence tests stay quiet.
    EXPECT_EQ(-1, Streams().FindSource("Missing.txt", false));
    // Reading an ini file with false as the second argument fails quietly, so the count of boxes
    // stays at four.
    KIniFile document;
    EXPECT_FALSE(document.Read("Missing.ini", false));
    EXPECT_EQ(4u, Boxes.size());
}

TEST_F(StreamMgrTest, FolderPlusPathBeyond255CharactersIsNeverCutToFit)
{
    std::string exe = Folder("exe");
    std::string folder = exe + "\\";
    // A file named exactly like the cut path must not answer the long request.
    std::string cut(KStreamMgr::MaxPathLength - folder.size(), 'a');
    Put("exe/" + cut, "wrong file");
    Streams().AddFolder(exe.c_str());
    // Folder and name together are exactly MaxPathLength characters, the longest path that is
    // still looked up.
    EXPECT_EQ(0, Streams().FindSource(cut.c_str(), false));
    std::string longer = cut + "b";
    // One character more. If the joined path were cut at the limit it would name the file above,
    // and the caller would get the wrong content instead of a miss.
    EXPECT_EQ(-1, Streams().FindSource(longer.c_str(), false));
    EXPECT_EQ("<none>", Read(longer.c_str()));
    EXPECT_TRUE(ConsoleSaid("Content path too long"));
}

TEST_F(StreamMgrTest, ReadFileTerminatesLooseAndPackedBytes)
{
    Put("exe/Loose.txt", "abc");
    Streams().AddFolder(Folder("exe").c_str());
    // Next.txt lies directly behind the four bytes of Packed.txt, so a read without its own
    // terminator could show the X that follows.
    Streams().AddPackage(Put("p.npk", KPackageBytes({{"Packed.txt", "defg"}, {"Next.txt", "XYZ"}})).c_str());
    for (const auto& [path, text] : {std::pair{"Loose.txt", "abc"}, std::pair{"Packed.txt", "defg"}}) {
        std::unique_ptr<char[]> bytes;
        int64_t size = 0;
        ASSERT_TRUE(Streams().ReadFile(path, KStreamMgr::AnySource, bytes, size));
        ASSERT_EQ(int64_t(strlen(text)), size);
        // Compares one byte more than the size, which takes in the terminating zero of both
        // buffers.
        EXPECT_EQ(0, memcmp(bytes.get(), text, size_t(size) + 1)) << path; // terminator included
    }
}

TEST_F(StreamMgrTest, SourceTypeLimitsTheSearch)
{
    Put("exe/Both.txt", "loose");
    Streams().AddFolder(Folder("exe").c_str());
    Streams().AddPackage(Put("p.npk", KPackageBytes({{"Both.txt", "packed"}})).c_str());
    std::unique_ptr<char[]> bytes;
    int64_t size = 0;
    // The folder comes first in the search order but is passed over, so the packed copy is
    // returned.
    ASSERT_TRUE(Streams().ReadFile("Both.txt", KStreamMgr::PackageSources, bytes, size));
    EXPECT_EQ("packed", std::string(bytes.get(), size_t(size)));
    EXPECT_EQ(0, Streams().FindSource("Both.txt", false, KStreamMgr::FolderSources));
    // The index counts sources of both kinds, so the package is still 1 when folders are left out
    // of the search.
    EXPECT_EQ(1, Streams().FindSource("Both.txt", false, KStreamMgr::PackageSources));
}

TEST_F(StreamMgrTest, OpenedEntryReadsOnlyItsOwnBytes)
{
    Streams().AddPackage(Put("p.npk", KPackageBytes({{"a.wav", "0123456789"}, {"b.wav", "NEXT"}})).c_str());
    std::unique_ptr<KPlatformFile> file;
    ASSERT_EQ(0, Streams().OpenFile("A.WAV", file));
    ASSERT_NE(nullptr, file);
    // Positions and size are relative to the entry, not to the package that contains it.
    EXPECT_EQ(0u, file->Tell());
    EXPECT_EQ(10u, file->Size());
    char buffer[32] = {};
    // Asks for 32 bytes and gets 10: the read stops at the end of the entry although "NEXT"
    // follows in the package. At the end a further read gives 0.
    EXPECT_EQ(10, file->Read(buffer, sizeof(buffer)));
    EXPECT_EQ("0123456789", std::string(buffer, 10));
    EXPECT_EQ(0, file->Read(buffer, sizeof(buffer)));
    EXPECT_TRUE(file->Seek(4));
    EXPECT_EQ(3, file->Read(buffer, 3));
    EXPECT_EQ("456", std::string(buffer, 3));
    // The entry is 10 bytes long, so position 11 is out of range even though the package goes on.
    EXPECT_FALSE(file->Seek(11));
}

TEST_F(StreamMgrTest, PackagesThatCannotBeOpenedAreHandledAsDesigned)
{
    // Null, an empty name, a missing file and a folder are all ignored without taking up a source
    // index.
    Streams().AddPackage(nullptr);
    Streams().AddPackage("");
    Streams().AddPackage((Root.GetPath() / "Missing.npk").string().c_str());
    Streams().AddPackage(Folder("Folder.npk").c_str());
    EXPECT_EQ(0, Streams().GetSourceCount());
    // Exists but holds no header: mounted, never matched.
    Streams().AddPackage(Put("Short.npk", "npk.").c_str());
    ASSERT_EQ(1, Streams().GetSourceCount());
    // Four bytes are fewer than the 12-byte header, so the package is not open although it
    // occupies a source index. Code that walks the sources must check IsOpen.
    EXPECT_FALSE(Streams().GetPackage(0)->IsOpen());
    EXPECT_EQ(-1, Streams().FindSource("", false));
}

TEST_F(StreamMgrTest, FoldersEndInABackslashAndCloseAllForgetsEverything)
{
    // An empty or null folder stays empty. With a backslash added, the joined path would start at
    // the root instead of the current folder.
    Streams().AddFolder("");
    Streams().AddFolder("Mods");
    Streams().AddFolder("Mods\\");
    Streams().AddFolder(nullptr);
    EXPECT_STREQ("", Streams().GetFolder(0));
    EXPECT_STREQ("Mods\\", Streams().GetFolder(1));
    // A backslash that is already there is not doubled.
    EXPECT_STREQ("Mods\\", Streams().GetFolder(2));
    EXPECT_STREQ("", Streams().GetFolder(3));
    Streams().AddPackage(Put("p.npk", KPackageBytes({{"x", "y"}})).c_str());
    Streams().CloseAll();
    EXPECT_EQ(0, Streams().GetSourceCount());
}

// Lists every regular file below root as a relative path with forward slashes. Folders are left
// out, so creating an empty one does not show up in a comparison.
std::set<std::string> FilesBelow(const fs::path& root)
{
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files.insert(fs::relative(entry.path(), root).generic_string());
    return files;
}

TEST_F(StreamMgrTest, DumpWritesOnlyInsideTheDumpFolder)
{
    // The paths that climb with ".." would land below the temporary root: from the dump folder,
    // "..\\..\\x" leads to user/x. The comparison of file lists would therefore reveal them. The
    // last entry has a harmless name but an offset outside the package, so it has no data to
    // write.
    std::string package = Put("pkg/Evil.npk", KPackageBytes({
                                                  {"..\\..\\x", "escape"},
                                                  {"../../y", "escape"},
                                                  {"Sub\\..\\..\\z", "escape"},
                                                  {"\\abs.txt", "escape"},
                                                  {"/tmp/abs.txt", "escape"},
                                                  {"C:\\drive.txt", "escape"},
                                                  {"Ok.txt", "fine"},
                                                  {"Sub\\Deeper\\File.txt", std::string(3000, 'd')},
                                                  {"liar.txt", "x", 0x10000u, {}},
                                              }));
    Streams().AddFolder(Folder("exe").c_str());
    Streams().AddPackage(package.c_str());
    KApplication application;
    // The dump goes below the registered application's user folder, so one has to be registered
    // before the call. It is a local object and is unregistered again before it goes out of scope.
    KApplication::Register(&application);
    std::set<std::string> before = FilesBelow(Root.GetPath());
    Streams().DumpAllContent();
    KApplication::Register(nullptr);

    std::set<std::string> added;
    for (const std::string& file : FilesBelow(Root.GetPath()))
        if (!before.count(file))
            added.insert(file);
    std::string dump = std::string("user/") + application.GetUserFolderName() + "/Content Dump/";
    // The whole set of new files is compared, so a stray file anywhere under the root fails the
    // test just as a missing one does.
    EXPECT_EQ((std::set<std::string>{dump + "Ok.txt", dump + "Sub/Deeper/File.txt"}), added);
    EXPECT_EQ(std::string(3000, 'd'), KReadFileText(Root.GetPath() / (dump + "Sub/Deeper/File.txt")));
    EXPECT_TRUE(ConsoleSaid("Dumping all content..."));
    EXPECT_TRUE(ConsoleSaid("Skipping ..\\..\\x"));
    EXPECT_TRUE(ConsoleSaid("Skipping C:\\drive.txt"));
    EXPECT_TRUE(ConsoleSaid("...done!"));
}

// A dump that wrote nothing is not "done": a file in the dump folder's place,
// or an entry whose file cannot be made, is reported with the count and the
// folder in the system's form.
TEST_F(StreamMgrTest, ADumpThatCannotWriteSaysSoInsteadOfDone)
{
    // Two entries, of which only Blocked.txt will meet an obstacle, so the report must count 1 of
    // 2 and Ok.txt must still be written.
    Streams().AddPackage(Put("pkg/P.npk", KPackageBytes({{"Ok.txt", "fine"}, {"Blocked.txt", "x"}})).c_str());
    KApplication application;
    KApplication::Register(&application);
    const fs::path dump = Root.GetPath() / "user" / application.GetUserFolderName() / "Content Dump";
    fs::create_directories(dump / "Blocked.txt"); // a folder where a file must go
    KConsole::ClearLines();
    Streams().DumpAllContent();
    EXPECT_FALSE(ConsoleSaid("...done!"));
    EXPECT_TRUE(ConsoleSaid("...failed: 1 of 2 files were not written to " + dump.string())) << dump;
    EXPECT_EQ("fine", KReadFileText(dump / "Ok.txt"));

    // Second case: the dump folder itself cannot be made because a file has its name. The dump
    // must give up before it announces that it has started.
    fs::remove_all(dump);
    KWriteFileText(dump, "a file, not a folder");
    // Forgets the messages of the first dump, so the checks below see only those of the second.
    KConsole::ClearLines();
    Streams().DumpAllContent();
    KApplication::Register(nullptr);
    EXPECT_FALSE(ConsoleSaid("Dumping all content..."));
    EXPECT_TRUE(ConsoleSaid("Content not dumped: the folder " + dump.string()));
    // Folders are kept with backslashes inside the manager, so the path has to be converted before
    // it is shown. One backslash in any line means that it was not.
    for (const std::string& line : KConsole::RecentLines())
        EXPECT_EQ(std::string::npos, line.find('\\')) << line;
}

// A path is refused when any whole component is "..", even if it would end up inside again, as
// "a/../x" would. Dots within a name are fine, as in "..x". A leading slash of either kind and a
// colon at any place are refused too, which covers drives such as "c:x" and names such as
// "file.txt:stream". The empty path names no file and is refused as well.
TEST(ContainedPath, RejectsEveryWayOut)
{
    const std::pair<const char*, bool> cases[] = {
        {"Ok.txt", true},       {"Sub\\File.txt", true}, {"a/b.txt", true},    {"..x\\y..", true},
        {".\\here.txt", true},  {"", false},             {"..", false},        {"..\\x", false},
        {"a\\..\\..\\x", false}, {"a/../x", false},      {"a\\..", false},     {"\\abs", false},
        {"/abs", false},        {"C:\\x", false},        {"c:x", false},       {"file.txt:stream", false},
    };
    for (const auto& [path, contained] : cases)
        EXPECT_EQ(contained, KStreamMgr::IsContainedPath(path)) << path;
}

} // namespace
