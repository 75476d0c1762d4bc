// The patch check's chain computation and the updater's instruction file:
// which release the player is brought to, which files the updater fetches from
// where, and that nothing from the network can steer it outside the game.
#include "online/KPatchCheck.h"

#include "tests/support/KTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>

namespace {

KPatchResult Chain(const std::string& patchList, const char* installed)
{
    std::vector<KXmlNode> document;
    ParseXml(document, patchList.c_str(), patchList.size(), nullptr);
    return KComputePatchChain(document, KName(installed));
}

std::string Locals(const KPatchResult& result)
{
    std::string out;
    for (const KPatchFile& file : result.Files)
        out += std::string(out.empty() ? "" : " ") + KNameText(file.Local);
    return out;
}

const KPatchFile* FindFile(const KPatchResult& result, const char* local)
{
    for (const KPatchFile& file : result.Files) {
        if (file.Local == KName(local))
            return &file;
    }
    return nullptr;
}

// Three releases, each following the one before; R2 must be installed on its own.
const char* const kThreeReleases = R"(<patchinfo latest="R3" />
<release name="R1" path="r1">
  <file name="Flume.npk" checksum="11111111" />
</release>
<release name="R2" path="r2" previous="R1" chokepoint="TRUE">
  <file name="Flume.npk" checksum="22222222" />
  <file name="Engine.npk" checksum="2222eeee" />
</release>
<release name="R3" path="r3" previous="R2">
  <file name="Engine.npk" />
  <file name="FlumeHeavy.npk" checksum="33333333" />
</release>)";

TEST(PatchChain, TheLatestReleaseInstalledMeansNoUpdate)
{
    const KPatchResult result = Chain(kThreeReleases, "r3"); // names match without regard to case
    EXPECT_FALSE(result.UpdateAvailable);
    EXPECT_TRUE(result.Files.empty());
}

TEST(PatchChain, AChokepointStopsTheChainAtItsRelease)
{
    const KPatchResult result = Chain(kThreeReleases, "R1");
    ASSERT_TRUE(result.UpdateAvailable);
    EXPECT_EQ(KName("R2"), result.TargetRelease);
    EXPECT_TRUE(result.Choked);
    EXPECT_EQ("Flume.npk Engine.npk", Locals(result));
    EXPECT_EQ("r2/Flume.npk", FindFile(result, "Flume.npk")->Remote);
    EXPECT_EQ("22222222", FindFile(result, "Flume.npk")->Checksum);
}

TEST(PatchChain, ALaterReleaseGivesTheRemoteAndKeepsAnEarlierChecksum)
{
    const KPatchResult result = Chain(kThreeReleases, "R2");
    ASSERT_TRUE(result.UpdateAvailable);
    EXPECT_EQ(KName("R3"), result.TargetRelease);
    EXPECT_FALSE(result.Choked);
    EXPECT_EQ("Engine.npk FlumeHeavy.npk", Locals(result));
    EXPECT_EQ("", FindFile(result, "Engine.npk")->Checksum) << "R3 alone gives no checksum";

    const KPatchResult both = Chain(R"(<patchinfo latest="R3" />
<release name="R2" path="r2"><file name="Flume.npk" checksum="22222222" /></release>
<release name="R3" path="r3" previous="R2"><file name="flume.npk" /></release>)",
                                    "R1");
    ASSERT_EQ(1u, both.Files.size());
    EXPECT_EQ("r3/flume.npk", both.Files[0].Remote) << "the remote path as the later release writes it";
    EXPECT_EQ("22222222", both.Files[0].Checksum);
}

TEST(PatchChain, AnInstalledReleaseMissingFromTheListTakesEveryReleaseBackToTheFirst)
{
    std::string list = kThreeReleases;
    list.replace(list.find("TRUE"), 4, "no");
    const KPatchResult result = Chain(list, "Mirelight Spring");
    ASSERT_TRUE(result.UpdateAvailable);
    EXPECT_EQ(KName("R3"), result.TargetRelease);
    EXPECT_EQ("Flume.npk Engine.npk FlumeHeavy.npk", Locals(result));
    EXPECT_EQ("r2/Flume.npk", FindFile(result, "Flume.npk")->Remote);
}

TEST(PatchChain, PreviousLinksThatLoopEndTheChain)
{
    const KPatchResult result = Chain(R"(<patchinfo latest="A" />
<release name="A" path="a" previous="B"><file name="a.npk" /></release>
<release name="B" path="b" previous="C"><file name="b.npk" /></release>
<release name="C" path="c" previous="a"><file name="c.npk" /></release>)",
                                      "Z");
    ASSERT_TRUE(result.UpdateAvailable);
    EXPECT_EQ("c.npk b.npk a.npk", Locals(result)) << "each release once, oldest first";
    EXPECT_EQ(KName("A"), result.TargetRelease);
}

TEST(PatchChain, NoUsableLatestReleaseMeansNoUpdate)
{
    const char* const lists[] = {
        "", "<patchinfo />", R"(<patchinfo latest="R9" /><release name="R1" path="r1" />)",
        R"(<patchinfo latest="../R1" /><release name="../R1" path="r1"><file name="x" /></release>)",
        R"(<patchinfo latest="R1" /><release name="R1" path="/etc"><file name="passwd" /></release>)",
        R"(<patchinfo latest="R1" /><release name="R1" path="r1" previous="a&amp;b"><file name="x" /></release>)",
    };
    for (const char* list : lists)
        EXPECT_FALSE(Chain(list, "R0").UpdateAvailable) << list;
}

TEST(PatchChain, FileNamesThatCouldLeaveTheGameFolderAreDropped)
{
    const KPatchResult result = Chain(R"(<patchinfo latest="R1" />
<release name="R1" path="r1">
  <file name="../outside.so" /><file name="/etc/passwd" /><file name="a/../../b" /><file name="C:\x.dll" />
  <file name="a<b" /><file name="a'b" /><file name='a"b' /><file name="a//b" /><file name="x.npk" checksum="a&quot;" />
  <file name="Data\Level.npk" /><file name="Mods/ok.npk" /><file checksum="01234567" />
</release>)",
                                      "R0");
    ASSERT_TRUE(result.UpdateAvailable);
    EXPECT_EQ("Data/Level.npk Mods/ok.npk", Locals(result));
    EXPECT_EQ("r1/Data/Level.npk", FindFile(result, "Data/Level.npk")->Remote);
}

TEST(PatchChain, SafePathsAreRelativePlainAndShort)
{
    struct Case {
        std::string Path;
        bool Safe;
    };
    const Case cases[] = {
        {"Flume.npk", true},      {"a/b/c.npk", true},          {"Mirelight Spring", true},
        {"..", false},            {"a/..", false},              {"../a", false},
        {"/a", false},            {"\\a", false},               {"C:a", false},
        {"a/", false},            {"", false},                  {"a>b", false},
        {"a&b", false},           {std::string("a\x1f", 2), false}, {std::string(255, 'x'), true},
        {std::string(256, 'x'), false}, {"a\x7f", false},
        {".", false},             {"./Flume.npk", false},       {"a/./b", false},
        {".hidden", true},        {"a..b", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.Safe, KIsSafePatchPath(c.Path)) << c.Path;
}

KPatchTarget GameTarget()
{
    KPatchTarget target;
    target.Exe = "mirelight";
    target.RemotePath = "flume/";
    target.LocalPath = "/abs/game/folder/";
    target.Host = "127.0.0.1";
    target.Port = 8080;
    return target;
}

TEST(PatchInstructions, TheFileHoldsOneElementALineWithEmptyValuesLeftOut)
{
    KTempFolder folder;
    const KPatchResult result = Chain(kThreeReleases, "R2");
    const std::string path = folder.Str() + "/LocalPatchInfo.xml";
    ASSERT_TRUE(KWritePatchInstructions(path, KBuildPatchInstructions(result, GameTarget())));
    EXPECT_EQ("<patchinfo exe=\"mirelight\" remotepath=\"flume/\" localpath=\"/abs/game/folder/\" host=\"127.0.0.1\" "
              "port=\"8080\" />\r\n"
              "\r\n"
              "<patchfile local=\"Engine.npk\" remote=\"r3/Engine.npk\" />\r\n"
              "\r\n"
              "<patchfile local=\"FlumeHeavy.npk\" remote=\"r3/FlumeHeavy.npk\" checksum=\"33333333\" />\r\n",
              KReadFileText(path));
    struct stat info {};
    ASSERT_EQ(0, stat(path.c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777u) << "it names the game's folder and host: the user's alone";
}

TEST(PatchInstructions, AGameFolderThatCannotBeWrittenPlainlyWritesNothing)
{
    KTempFolder folder;
    KPatchTarget target = GameTarget();
    target.LocalPath = "/games/\"mire\"/";
    const std::string path = folder.Str() + "/LocalPatchInfo.xml";
    EXPECT_FALSE(KWritePatchInstructions(path, KBuildPatchInstructions(Chain(kThreeReleases, "R2"), target)));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(PatchCheckState, TheAnswerIsPublishedOnceAndAnEndingRequestDoesNotUndoIt)
{
    KTempFolder folder;
    KPatchCheck check;
    check.InstalledRelease = KName("R2");
    check.Target = GameTarget();
    check.InstructionPath = folder.Str() + "/LocalPatchInfo.xml";
    EXPECT_EQ(KPatchCheck::Outcome::Running, check.GetOutcome());
    check.OnPatchInfo(kThreeReleases, strlen(kThreeReleases));
    check.OnUnreachable();
    ASSERT_EQ(KPatchCheck::Outcome::Answered, check.GetOutcome());
    EXPECT_TRUE(check.GetResult().UpdateAvailable);
    EXPECT_TRUE(check.HasInstructions());
    EXPECT_TRUE(std::filesystem::exists(check.InstructionPath));

    KPatchCheck silent;
    silent.OnUnreachable();
    silent.OnPatchInfo(kThreeReleases, strlen(kThreeReleases));
    EXPECT_EQ(KPatchCheck::Outcome::Unreachable, silent.GetOutcome());
}

} // namespace
