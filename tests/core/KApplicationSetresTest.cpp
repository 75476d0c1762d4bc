// setres below the smallest window is refused with a line that says so; the
// mode's pair of size settings keeps its value, and the other pair is never
// touched. No window or device is needed to see which pair a size went to.
#include "console/KConsole.h"
#include "core/KApplication.h"

#include <gtest/gtest.h>

namespace {

class SetresTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KApplication::Register(&App);
        KConsole::SetEcho(false);
        App.WidthWindowed = 800;
        App.HeightWindowed = 600;
        App.WidthFullscreen = 1920;
        App.HeightFullscreen = 1080;
    }
    void TearDown() override
    {
        KConsole::SetEcho(true);
        KApplication::Register(nullptr);
    }
    std::string LastLine() const
    {
        const std::vector<std::string> lines = KConsole::RecentLines();
        return lines.empty() ? std::string() : lines.back();
    }

    KApplication App;
};

TEST_F(SetresTest, SizesBelowTheSmallestWindowAreRefusedInEitherMode)
{
    for (bool fullscreen : {false, true}) {
        App.Fullscreen = fullscreen;
        for (const char* size : {"0x0", "319x200", "320x199", "0x720", "1280x0", "1x1"}) {
            KConsole::ClearLines();
            App.ExecuteCommand({"setres", size});
            EXPECT_EQ(std::string("resolution \"") + size + "\" refused: the smallest is 320x200", LastLine());
            EXPECT_EQ(800, App.WidthWindowed) << size;
            EXPECT_EQ(600, App.HeightWindowed) << size;
            EXPECT_EQ(1920, App.WidthFullscreen) << size;
            EXPECT_EQ(1080, App.HeightFullscreen) << size;
        }
    }
}

TEST_F(SetresTest, TheSmallestWindowItselfIsTakenByTheCurrentModesPair)
{
    App.Fullscreen = false;
    App.ExecuteCommand({"setres", "320x200"});
    EXPECT_EQ(320, App.WidthWindowed);
    EXPECT_EQ(200, App.HeightWindowed);
    EXPECT_EQ(320, App.ActualWidth);
    App.Fullscreen = true;
    App.ExecuteCommand({"setres", "1280x720"});
    EXPECT_EQ(1280, App.WidthFullscreen);
    EXPECT_EQ(720, App.HeightFullscreen);
    EXPECT_EQ(320, App.WidthWindowed);
}

} // namespace
