// Console commands that change the display, on a real (offscreen) window and
// device: the fullscreen setting through its callback, and setres.
#include "config/KSettings.h"
#include "platform/KPlatformDisplay.h"
#include "render/KRenderer.h"
#include "tests/console/ConsoleTestSupport.h"

namespace {

// Runs set and setres command lines against a real window and render device, then compares the
// stored sizes, the window's client area and the saved back buffer. SetUp registers the settings,
// so that set can find them by name, and replaces the list of display modes with a single one. A
// test then calls StartWindow to choose windowed or fullscreen before it executes a line. TearDown
// destroys the window while the application is still registered.
class DisplayApp : public RecordingApplication {
public:
    using KApplication::CreateRenderDevice;
    using KApplication::DestroyMainWindow;
    using KApplication::ShowMainWindow;
};

class ConsoleDisplayCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KApplication::SetQuitting(false);
        KApplication::Register(&App);
        KConsole::SetEcho(false);
        App.RegisterSettings();
        App.StartConsole();
        // The windowed and fullscreen pairs differ, so a check can tell which of them a command
        // used or changed.
        App.WidthWindowed = 320;
        App.HeightWindowed = 200;
        App.WidthFullscreen = 640;
        App.HeightFullscreen = 480;
        App.VSync = false;
        SetDisplayModeSource([] {
            KPlatform::KDisplayModeRecord desktop;
            // The one mode takes the desktop's colour depth, or 32 bits when the desktop mode
            // can't be read, so the list doesn't vary with the monitor's other modes.
            const int32_t depth = KPlatform::DesktopDisplayMode(desktop) ? desktop.BitsPerPixel : 32;
            return std::vector<KPlatform::KDisplayModeRecord>{{640, 480, depth, 60}};
        });
        // Runs after the source is replaced, because the list is filled from it.
        EnumerateDisplayModes(App.GetDisplayModes());
    }
    void TearDown() override
    {
        App.DestroyMainWindow();
        // The source is set process-wide, so it is cleared here and the lambda doesn't serve later
        // tests.
        SetDisplayModeSource(nullptr);
        KConsole::SetEcho(true);
        KApplication::Register(nullptr);
        KApplication::SetQuitting(false);
    }
    // The order matters: the sizes follow from Fullscreen, the window is made with them, and the
    // device is made once the window exists. A failed ASSERT leaves only this helper, not the test
    // that called it.
    void StartWindow(bool fullscreen)
    {
        App.Fullscreen = fullscreen;
        App.ComputeDisplaySizes();
        App.CreateMainWindow();
        ASSERT_NE(App.GetMainWindow(), nullptr);
        App.CreateRenderDevice();
        ASSERT_TRUE(KRenderer::Instance().IsDeviceReady());
        App.ShowMainWindow();
    }
    std::string LastLine()
    {
        const std::vector<std::string> lines = KConsole::RecentLines();
        // With nothing printed this gives an empty string, since back() on an empty vector is
        // undefined.
        return lines.empty() ? std::string() : lines.back();
    }
    void ExpectCentredClient(int32_t width, int32_t height)
    {
        int32_t sx = 0, sy = 0, sw = 0, sh = 0;
        ASSERT_TRUE(KPlatform::PrimaryScreenRect(sx, sy, sw, sh));
        int32_t x = 0, y = 0, w = 0, h = 0;
        App.GetMainWindow()->GetClientRect(x, y, w, h);
        EXPECT_EQ(width, w);
        EXPECT_EQ(height, h);
        // Half of the spare width lies on each side: on a screen 1920 wide starting at 0, a client
        // of 800 begins at 560. Integer division drops an odd pixel.
        EXPECT_EQ(sx + (sw - width) / 2, x);
        EXPECT_EQ(sy + (sh - height) / 2, y);
    }

    KTempFolder UserRoot;
    KScopedEnv UserRootVariable{"KILN_USER_ROOT", UserRoot.Str()};
    DisplayApp App;
};

TEST_F(ConsoleDisplayCommandsTest, UppercaseSetOfTheFullscreenSettingLeavesFullscreenThroughItsCallback)
{
    StartWindow(true);
    ASSERT_EQ(KWindowStyle::Fullscreen, App.GetMainWindow()->GetStyle());
    App.GetConsole()->ExecuteLine("SET Video Fullscreen false");
    EXPECT_FALSE(App.Fullscreen);
    EXPECT_EQ(KWindowStyle::Windowed, App.GetMainWindow()->GetStyle());
    EXPECT_EQ(320, App.ActualWidth);
    // The back buffer's width shows that the device was resized along with the window.
    EXPECT_EQ(320, KRenderer::Instance().GetSavedBackBuffer()->Width);
}

TEST_F(ConsoleDisplayCommandsTest, SetresWhileWindowedResizesAndCentresTheWindowOnly)
{
    StartWindow(false);
    App.GetConsole()->ExecuteLine("setres 800x600");
    EXPECT_EQ(800, App.WidthWindowed);
    EXPECT_EQ(600, App.HeightWindowed);
    EXPECT_EQ(640, App.WidthFullscreen) << "fullscreen untouched";
    EXPECT_EQ(480, App.HeightFullscreen);
    EXPECT_FALSE(App.Fullscreen);
    ExpectCentredClient(800, 600);
    EXPECT_EQ(800, KRenderer::Instance().GetSavedBackBuffer()->Width);
}

TEST_F(ConsoleDisplayCommandsTest, SetresWhileFullscreenStoresTheFullscreenSize)
{
    StartWindow(true);
    // The capital X is accepted as the separator, and 640x480 is the one mode that SetUp's source
    // lists.
    App.GetConsole()->ExecuteLine("setres 640X480");
    EXPECT_EQ(640, App.WidthFullscreen);
    EXPECT_EQ(320, App.WidthWindowed);
}

TEST_F(ConsoleDisplayCommandsTest, SetresGarbageChangesNothingAndZeroOrHugeSizesKeepAWorkingDevice)
{
    StartWindow(false);
    struct Case {
        const char* Line;
        const char* Printed;
    };
    // The message quotes only the word after setres, so "1280 x 720" is reported as "1280". The
    // %n%s line must come back as typed, not be taken as a format.
    const Case refused[] = {
        {"setres x720", "resolution \"x720\" not parsed.  syntax is \"1280x720\""},
        {"setres 1280", "resolution \"1280\" not parsed.  syntax is \"1280x720\""},
        {"setres 1280x", "resolution \"1280x\" not parsed.  syntax is \"1280x720\""},
        {"setres 1280 x 720", "resolution \"1280\" not parsed.  syntax is \"1280x720\""},
        {"setres %n%s", "resolution \"%n%s\" not parsed.  syntax is \"1280x720\""},
    };
    for (const Case& c : refused) {
        App.GetConsole()->ExecuteLine(c.Line);
        EXPECT_EQ(c.Printed, LastLine()) << c.Line;
        EXPECT_EQ(320, App.WidthWindowed) << c.Line;
    }
    App.GetConsole()->ExecuteLine("setres");
    EXPECT_EQ(320, App.WidthWindowed);

    // These have the form the parser accepts, so unlike the refused lines they go on to the
    // display. The last one returns to the starting size, which is why ActualWidth must end at
    // 320.
    for (const char* line : {"setres 0x0", "setres 99999999999x99999999999", "setres 320x200"}) {
        App.GetConsole()->ExecuteLine(line);
        EXPECT_TRUE(KRenderer::Instance().IsDeviceReady()) << line;
        EXPECT_FALSE(KRenderer::Instance().IsDeviceLost()) << line;
        EXPECT_GE(App.VirtualWidth, 1) << line;
    }
    EXPECT_EQ(320, App.ActualWidth);
}

} // namespace
