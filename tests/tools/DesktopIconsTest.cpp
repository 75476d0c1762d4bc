// The desktop's icons: one file per hicolor size where an installation puts
// them, each the window icon's picture at that size.
#include "core/window/KWindowIcon.h"
#include "tests/support/KTestSupport.h"
#include "tests/tools/PngTestReader.h"
#include "tools/DesktopIcons.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

TEST(DesktopIcons, EveryThemeSizeIsTheWindowIconAtThatSize)
{
    KTempFolder out;
    std::vector<fs::path> written;
    std::string error;
    ASSERT_TRUE(WriteDesktopIcons(out.GetPath(), "io.example.Game", written, error)) << error;
    // Together with the loop, which looks for each size, this rules out extra files in the list.
    ASSERT_EQ(std::size(DesktopIconSizes), written.size());
    for (int side : DesktopIconSizes) {
        const std::string size = std::to_string(side) + "x" + std::to_string(side);
        const fs::path path = out.GetPath() / "hicolor" / size / "apps" / "io.example.Game.png";
        std::ifstream file(path, std::ios::binary);
        // Braces keep this from being parsed as a function declaration, and the binary mode above
        // keeps the PNG bytes unchanged on platforms that translate line ends.
        const std::vector<uint8_t> png{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        ContentImage icon;
        ASSERT_TRUE(PngTest::Read(png, icon, error)) << size << ": " << error;
        ASSERT_EQ(side, icon.Width);
        ASSERT_EQ(side, icon.Height);
        // PNG is lossless, so the pixels must match exactly.
        EXPECT_EQ(KMakeWindowIcon(side), icon.Pixels) << size;
    }
}

TEST(DesktopIcons, AFolderThatCannotBeMadeIsReported)
{
    KTempFolder out;
    // A plain file under the folder's name blocks its creation for any user, which permission bits
    // would not do for an administrator.
    KWriteFileText(out.GetPath() / "hicolor", "a file where the folder goes");
    std::vector<fs::path> written;
    std::string error;
    EXPECT_FALSE(WriteDesktopIcons(out.GetPath(), "game", written, error));
    EXPECT_NE(std::string::npos, error.find("16x16")) << error;
    // The list must not name files that were not written.
    EXPECT_TRUE(written.empty());
}
