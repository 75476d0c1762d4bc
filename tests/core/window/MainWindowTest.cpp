// The main window of a session: creation, the mode switches, the sizes the
// settings produce, the window procedure and the device's lost path.
#include "config/KSettings.h"
#include "core/KApplication.h"
#include "platform/KPlatformDisplay.h"
#include "platform/KPlatformEvents.h"
#include "render/KRenderer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

// An application that counts the callbacks the tests look at. The using declarations at its end
// make three KApplication steps public, so a test can create the device, show the window or
// destroy it separately, without a whole run.
class WindowApp : public KApplication {
public:
    const char* GetGameName() override { return "Window Test"; }
    void OnDeactivate() override { ++Deactivations; }
    void OnDisplayResized() override { ++Resizes; }
    int Deactivations = 0;
    int Resizes = 0;

    using KApplication::CreateRenderDevice;
    using KApplication::DestroyMainWindow;
    using KApplication::ShowMainWindow;
};

// Keeps the last virtual size it was told, which lets a test compare the notification with the
// application's own fields.
class Listener : public KDisplaySizeListener {
public:
    void OnVirtualSizeChanged(int32_t width, int32_t height) override
    {
        Width = width;
        Height = height;
    }
    int32_t Width = 0, Height = 0;
};

// GoogleTest builds a new fixture for each test, so App starts fresh every time. What is static,
// such as the quit flag, the registered application and the mode source, is not renewed and has to
// be set and cleared by hand.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The window procedure test ends with a quit request; a flag left set would make the next
        // test behave as if it were shutting down.
        KApplication::SetQuitting(false);
        KApplication::Register(&App);
        // The two pairs differ in both numbers, so a switch that took the wrong one cannot pass.
        App.WidthWindowed = 320;
        App.HeightWindowed = 200;
        App.WidthFullscreen = 640;
        App.HeightFullscreen = 480;
        App.Fullscreen = false;
        App.VSync = false;
        // One mode is offered, at the desktop's own depth. Fullscreen at 640x480 is therefore
        // possible, and a size such as 1000x700 is not.
        SetDisplayModeSource([] {
            return std::vector<KPlatform::KDisplayModeRecord>{{640, 480, DesktopDepth(), 60}};
        });
        // Setting the source does not fill the application's list; this call does.
        EnumerateDisplayModesInto();
    }

    void TearDown() override
    {
        // The window goes first, while the application is still registered.
        App.DestroyMainWindow();
        SetDisplayModeSource(nullptr);
        KApplication::Register(nullptr);
        KApplication::SetQuitting(false);
    }

    static int32_t DesktopDepth()
    {
        KPlatform::KDisplayModeRecord desktop;
        // Without a desktop mode to ask, 32 bits are assumed.
        return KPlatform::DesktopDisplayMode(desktop) ? desktop.BitsPerPixel : 32;
    }

    void EnumerateDisplayModesInto() { EnumerateDisplayModes(App.GetDisplayModes()); }

    // The order matters: the window takes its size from the computed display sizes, and the device
    // is created once there is a window to draw into.
    void StartWindowAndDevice()
    {
        App.ComputeDisplaySizes();
        App.CreateMainWindow();
        ASSERT_NE(App.GetMainWindow(), nullptr);
        App.CreateRenderDevice();
        ASSERT_TRUE(KRenderer::Instance().IsDeviceReady());
    }

    // Compares the client area, not the outer frame, with the middle of the primary screen. On a
    // screen 1920 wide, a width of 320 gives (1920 - 320) / 2 = 800, plus the screen's own offset.
    void ExpectCentred(int32_t width, int32_t height)
    {
        int32_t sx = 0, sy = 0, sw = 0, sh = 0;
        ASSERT_TRUE(KPlatform::PrimaryScreenRect(sx, sy, sw, sh));
        int32_t x = 0, y = 0, w = 0, h = 0;
        App.GetMainWindow()->GetClientRect(x, y, w, h);
        EXPECT_EQ(w, width);
        EXPECT_EQ(h, height);
        EXPECT_EQ(x, sx + (sw - width) / 2);
        EXPECT_EQ(y, sy + (sh - height) / 2);
    }

    WindowApp App;
};

} // namespace

TEST_F(MainWindowTest, WindowIsCreatedHiddenTitledAndCentredThenShowsBlack)
{
    StartWindowAndDevice();
    KPlatformWindow* window = App.GetMainWindow();
    EXPECT_FALSE(window->IsShown());
    EXPECT_EQ(window->GetTitle(), "Window Test");
    EXPECT_EQ(window->GetStyle(), KWindowStyle::Windowed);
    ExpectCentred(320, 200);

    KRenderer& renderer = KRenderer::Instance();
    // One swap has already happened by the time the device is ready, before the window is shown;
    // this is the black frame checked below.
    EXPECT_EQ(renderer.GetDevice()->GetSwapCount(), 1u);
    // Four bytes for each pixel, 256000 in all.
    std::vector<uint8_t> pixels(320 * 200 * 4);
    ASSERT_TRUE(renderer.ReadBack(renderer.GetSavedBackBuffer(), KNullName(), pixels.data(), pixels.size()));
    // Black with a fourth byte of 255. The number printed on failure is the byte offset of the
    // pixel, not its index.
    for (size_t i = 0; i < pixels.size(); i += 4)
        ASSERT_TRUE(pixels[i] == 0 && pixels[i + 1] == 0 && pixels[i + 2] == 0 && pixels[i + 3] == 255) << i;

    App.ShowMainWindow();
    EXPECT_TRUE(window->IsShown());
    EXPECT_TRUE(App.IsWindowShown());
}

TEST_F(MainWindowTest, ToggleFullscreenTwiceReturnsToTheSameCentredWindow)
{
    StartWindowAndDevice();
    App.ShowMainWindow();
    int32_t x0 = 0, y0 = 0, w0 = 0, h0 = 0;
    // Kept to compare with the place after the way back, since fullscreen moves and resizes the
    // window.
    App.GetMainWindow()->GetClientRect(x0, y0, w0, h0);

    App.ToggleFullscreen();
    EXPECT_TRUE(App.Fullscreen);
    EXPECT_EQ(App.GetMainWindow()->GetStyle(), KWindowStyle::Fullscreen);
    EXPECT_EQ(App.ActualWidth, 640);
    // The saved back buffer has to be remade at the new size as well, not just the window.
    EXPECT_EQ(KRenderer::Instance().GetSavedBackBuffer()->Width, 640);

    App.ToggleFullscreen();
    EXPECT_FALSE(App.Fullscreen);
    EXPECT_EQ(App.GetMainWindow()->GetStyle(), KWindowStyle::Windowed);
    int32_t x1 = 0, y1 = 0, w1 = 0, h1 = 0;
    App.GetMainWindow()->GetClientRect(x1, y1, w1, h1);
    EXPECT_EQ(x1, x0);
    EXPECT_EQ(y1, y0);
    EXPECT_EQ(w1, w0);
    EXPECT_EQ(h1, h0);
    ExpectCentred(320, 200);
    EXPECT_EQ(KRenderer::Instance().GetSavedBackBuffer()->Width, 320);
}

TEST_F(MainWindowTest, FullscreenAtAMissingModeStartsWindowedAndCentred)
{
    // This size is not in the one-mode list, so the start falls back to the windowed pair. The
    // Fullscreen setting itself is turned off too, which keeps it in step with the window on
    // screen.
    App.Fullscreen = true;
    App.WidthFullscreen = 1000;
    App.HeightFullscreen = 700;
    StartWindowAndDevice();
    EXPECT_FALSE(App.Fullscreen);
    EXPECT_EQ(App.GetMainWindow()->GetStyle(), KWindowStyle::Windowed);
    EXPECT_EQ(App.ActualWidth, 320);
    EXPECT_EQ(KRenderer::Instance().GetSavedBackBuffer()->Width, 320);
    ExpectCentred(320, 200);
}

TEST_F(MainWindowTest, SetDisplayModeStoresThePairOfTheChosenMode)
{
    StartWindowAndDevice();
    // The last argument is the tate: 1 turns the 400x300 output into a virtual backbuffer of
    // 300x400. The fullscreen pair keeps its 640.
    App.SetDisplayMode(false, 400, 300, true, 1);
    EXPECT_EQ(App.WidthWindowed, 400);
    EXPECT_EQ(App.HeightWindowed, 300);
    EXPECT_EQ(App.WidthFullscreen, 640);
    EXPECT_TRUE(App.VSync);
    EXPECT_EQ(App.VirtualWidth, 300);
    EXPECT_EQ(App.VirtualHeight, 400);
    ExpectCentred(400, 300);
}

TEST_F(MainWindowTest, ZeroResolutionKeepsAOnePixelVirtualBackbuffer)
{
    StartWindowAndDevice();
    Listener listener;
    // The listener is a local while App belongs to the fixture and outlives it, hence the removal
    // at the end of the test.
    App.AddDisplaySizeListener(&listener);
    // The window may be asked for no size at all; the virtual size still stops at one pixel each
    // way, which gives an aspect of 1 and leaves the device usable.
    App.SetResolution(0, 0);
    EXPECT_EQ(App.VirtualWidth, 1);
    EXPECT_EQ(App.VirtualHeight, 1);
    EXPECT_FLOAT_EQ(App.VirtualAspect, 1.0f);
    EXPECT_EQ(listener.Width, 1);
    EXPECT_EQ(listener.Height, 1);
    EXPECT_TRUE(KRenderer::Instance().IsDeviceReady());
    EXPECT_FALSE(KRenderer::Instance().IsDeviceLost());
    App.SetResolution(320, 200);
    EXPECT_EQ(listener.Width, 320);
    App.RemoveDisplaySizeListener(&listener);
}

TEST_F(MainWindowTest, PixelSizeSettingBelowOneIsRaisedBeforeTheSizesAreComputed)
{
    // Registering the settings fills in default sizes, so the test's own sizes are assigned after
    // it.
    App.RegisterSettings();
    App.WidthWindowed = 1280;
    App.HeightWindowed = 720;
    App.Fullscreen = false;
    static const KFixedName video("Video"), pixelSize("PixelSize");
    const int before = App.Resizes;
    // The value goes in as text through the settings, which must trigger the same recomputation as
    // a change made by the application. The raised value is stored back in PixelSize, so 0.5 reads
    // as 1 and the virtual size equals the output.
    ASSERT_TRUE(KSettings::Instance().SetVariable("0.5", video, pixelSize));
    EXPECT_FLOAT_EQ(App.PixelSize, 1.0f);
    EXPECT_GT(App.Resizes, before);
    EXPECT_EQ(App.VirtualWidth, 1280);
    EXPECT_EQ(App.VirtualHeight, 720);
    ASSERT_TRUE(KSettings::Instance().SetVariable("2", video, pixelSize));
    EXPECT_EQ(App.VirtualWidth, 640);
    EXPECT_EQ(App.VirtualHeight, 360);
}

TEST_F(MainWindowTest, MouseAtTheWindowCentreMapsToTheVirtualCentre)
{
    App.WidthWindowed = 1280;
    App.HeightWindowed = 720;
    App.PixelSize = 2.0f;
    StartWindowAndDevice();
    App.ShowMainWindow();
    // Half of 1280x720 in client pixels; divided by the pixel size of 2 it becomes 320x180.
    App.GetMainWindow()->WarpMouse(640, 360);
    float x = 0.0f, y = 0.0f;
    // A window system moves the pointer asynchronously: pump until it arrives (bounded).
    std::unique_ptr<KEventQueue> events = KCreateSdlEventQueue();
    for (int attempt = 0; attempt < 200; ++attempt) {
        KEvent event;
        // The events are taken and dropped, which is enough to let the pointer position catch up.
        while (events->Poll(event)) {
        }
        App.GetMouseInVirtualPixels(x, y);
        // An exact comparison works here because both values are whole numbers that a float holds
        // exactly.
        if (x == 320.0f && y == 180.0f)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FLOAT_EQ(x, 320.0f);
    EXPECT_FLOAT_EQ(y, 180.0f);
}

TEST_F(MainWindowTest, WindowProcedureHandlesCloseAndActivation)
{
    StartWindowAndDevice();
    auto queue = std::make_unique<KNullEventQueue>();
    // The application takes over the queue, so this raw pointer serves to look inside and is valid
    // for as long as App keeps it.
    KNullEventQueue* events = queue.get();
    App.SetEventQueue(std::move(queue));
    const uint32_t id = App.GetMainWindow()->GetId();

    App.DispatchEvent(KEvent{KEventType::FocusLost, id});
    EXPECT_EQ(App.Deactivations, 1);
    App.DispatchEvent(KEvent{KEventType::WindowClose, id + 1000}); // another window's
    EXPECT_EQ(events->Count(), 0u);
    // Closing does not destroy the window on the spot. It puts one event into the queue, which
    // PumpMessages then takes as the request to quit.
    App.DispatchEvent(KEvent{KEventType::WindowClose, id});
    EXPECT_EQ(events->Count(), 1u);

    App.ShowMainWindow();
    EXPECT_FALSE(App.PumpMessages()); // the quit request ends the loop and hides the window
    EXPECT_FALSE(App.GetMainWindow()->IsShown());
    App.DispatchEvent(KEvent{KEventType::FocusLost, id});
    EXPECT_EQ(App.Deactivations, 1); // not while quitting
}

TEST_F(MainWindowTest, LostDeviceIsResetByTheRenderStep)
{
    StartWindowAndDevice();
    KRenderer& renderer = KRenderer::Instance();
    // The loss stays in force until EndDeviceLoss, so the render steps in between find a device
    // that cannot be reset yet.
    renderer.SimulateDeviceLoss();
    App.Render();
    ASSERT_TRUE(renderer.IsDeviceLost());
    App.Render(); // still refused: stays lost, draws nothing
    EXPECT_TRUE(renderer.IsDeviceLost());
    renderer.EndDeviceLoss();
    // Read after the loss has ended: the frame that resets the device must leave the count alone,
    // and the one after it adds one.
    const uint64_t swaps = renderer.GetDevice()->GetSwapCount();
    App.Render(); // resets, draws nothing this frame
    EXPECT_FALSE(renderer.IsDeviceLost());
    EXPECT_EQ(renderer.GetDevice()->GetSwapCount(), swaps);
    App.Render();
    EXPECT_EQ(renderer.GetDevice()->GetSwapCount(), swaps + 1);
}

TEST_F(MainWindowTest, DesktopSizeFeedsTheDefaultWindowSize)
{
    // No window is needed: registering the settings looks up the desktop size. Fullscreen defaults
    // to exactly that size, the window to something smaller in both directions.
    App.RegisterSettings();
    EXPECT_GT(App.DesktopWidth, 0);
    EXPECT_GT(App.DesktopHeight, 0);
    EXPECT_EQ(App.WidthFullscreen, App.DesktopWidth);
    EXPECT_EQ(App.HeightFullscreen, App.DesktopHeight);
    EXPECT_LT(App.WidthWindowed, App.DesktopWidth);
    EXPECT_LT(App.HeightWindowed, App.DesktopHeight);
}
