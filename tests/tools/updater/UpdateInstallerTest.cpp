// Installing verified files: all of them or none, nothing outside the game's
// folder, the replaced files' modes kept.
#include "tests/support/KTestSupport.h"
#include "tools/updater/UpdateInstaller.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Counts files, folders and links at every depth. The iterator does not follow links to folders by
// default, so a link counts as one entry and what lies behind it is not counted.
size_t CountEntries(const fs::path& folder)
{
    size_t count = 0;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it)
        ++count;
    return count;
}

class UpdateInstallerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Leaves three entries in the game's folder, Flume.npk, Data and Data/Sub.npk, on which
        // the counts in the tests build.
        fs::create_directories(Game / "Data");
        fs::create_directories(Outside);
        KWriteFileText(Game / "Flume.npk", "old flume");
        KWriteFileText(Game / "Data" / "Sub.npk", "old sub");
    }

    KTempFolder Temp;
    const fs::path Game = Temp.GetPath() / "game";
    const fs::path Outside = Temp.GetPath() / "outside";
    UpdaterLog Log{Temp.GetPath() / "updater.log"};
};

} // namespace

TEST_F(UpdateInstallerTest, EveryFileIsReplacedOrAddedAndKeepsItsMode)
{
    fs::permissions(Game / "Flume.npk", fs::perms(0750));
    // Left by a run that was stopped between writing and renaming.
    KWriteFileText(Game / ".Flume.npk.kiln_update", "stale");
    std::string error;
    ASSERT_TRUE(InstallFiles(Game, {{"Flume.npk", "new flume"}, {"New/Deeper/Extra.npk", "extra"}}, Log, error))
        << error;
    EXPECT_EQ("new flume", KReadFileText(Game / "Flume.npk"));
    EXPECT_EQ(fs::perms(0750), fs::status(Game / "Flume.npk").permissions() & fs::perms::all);
    EXPECT_EQ("extra", KReadFileText(Game / "New" / "Deeper" / "Extra.npk"));
    EXPECT_EQ("old sub", KReadFileText(Game / "Data" / "Sub.npk"));
    // The three from SetUp plus New, New/Deeper and Extra.npk; the stale temporary must be gone as
    // well.
    EXPECT_EQ(6u, CountEntries(Game)) << "a temporary was left";
}

TEST_F(UpdateInstallerTest, AFileThatCannotBePlacedLeavesTheGameAsItWas)
{
    fs::create_symlink(Outside, Game / "Linked");
    fs::create_directories(Game / "AFolder");
    // Two paths through a link, one of them needing a new folder behind it, then a folder where a
    // file should go, and a file used as a folder.
    const std::string refused[] = {"Linked/Flume.npk", "Linked/Deeper/Flume.npk", "AFolder", "Flume.npk/Inside"};
    for (const std::string& local : refused) {
        SCOPED_TRACE(local);
        std::string error;
        // The good file comes first, so an installer that replaced files one by one before
        // checking the rest would leave "new flume" behind.
        EXPECT_FALSE(InstallFiles(Game, {{"Flume.npk", "new flume"}, {local, "bytes"}}, Log, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ("old flume", KReadFileText(Game / "Flume.npk"));
        EXPECT_EQ(0u, CountEntries(Outside)) << "written through a link";
        // Flume.npk, Data, Data/Sub.npk, Linked, AFolder: no temporaries, no new folders.
        EXPECT_EQ(5u, CountEntries(Game));
    }
}

TEST_F(UpdateInstallerTest, WritableTargetsAreFoundWritable)
{
    fs::path refused;
    // New does not exist yet and still counts as writable, but the check must not create it: the
    // count below stays at three.
    EXPECT_TRUE(CanWriteTargets(Game, {"Flume.npk", "Data/Sub.npk", "New/Extra.npk"}, refused)) << refused;
    EXPECT_EQ(3u, CountEntries(Game)) << "the probe was left behind";
}
