// Where the packages are found from the executable's folder: beside it in a
// build tree, in the data folder of an installation, and where it always
// looked when neither holds them.
#include "core/KContentFolder.h"
#include "tests/support/KTestSupport.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

struct LayoutCase {
    const char* Name;
    std::vector<const char*> Files; // relative to the temporary root
    const char* Installed;          // relative to bin/
    const char* Expected;           // relative to the temporary root
};

} // namespace

TEST(ContentFolder, FoundBesideTheExecutableOrInTheInstalledDataFolder)
{
    const LayoutCase cases[] = {
        {"build tree", {"bin/Engine.npk", "bin/Flume.npk"}, "../share/game", "bin"},
        {"installed", {"share/game/Engine.npk", "share/game/Flume.npk"}, "../share/game", "share/game"},
        {"both: the executable's folder wins", {"bin/Engine.npk", "share/game/Engine.npk"}, "../share/game", "bin"},
        {"neither", {"bin/Flume.npk"}, "../share/game", "bin"},
        {"a folder named like the package", {"share/game/Engine.npk/x"}, "../share/game", "bin"},
        {"no installed folder", {"share/game/Engine.npk"}, "", "bin"},
    };
    for (const LayoutCase& c : cases) {
        KTempFolder root;
        fs::create_directories(root.GetPath() / "bin");
        for (const char* file : c.Files) {
            fs::create_directories((root.GetPath() / file).parent_path());
            KWriteFileText(root.GetPath() / file, "x");
        }
        const std::string bin = (root.GetPath() / "bin").string();
        EXPECT_EQ((root.GetPath() / c.Expected).string(), KFindContentFolder(bin, c.Installed, "Engine.npk"))
            << c.Name;
    }
}
