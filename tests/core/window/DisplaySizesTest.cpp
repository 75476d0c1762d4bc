// Display sizes: the virtual backbuffer and the interface mapping for the
// settings that shape them, and the mouse in virtual pixels.
#include "core/window/KDisplaySizes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Gives the tested mode the wanted size and the other mode's pair a fixed one, 640x480 or 800x600.
// A computation that read the wrong pair would then show up as a wrong actual size.
KDisplaySettings Output(int32_t width, int32_t height, bool fullscreen = true)
{
    KDisplaySettings s;
    s.WidthWindowed = fullscreen ? 640 : width;
    s.HeightWindowed = fullscreen ? 480 : height;
    s.WidthFullscreen = fullscreen ? width : 800;
    s.HeightFullscreen = fullscreen ? height : 600;
    s.Fullscreen = fullscreen;
    return s;
}

// One row of the table: the settings up to PixelSize, then the virtual size they must give. A
// Ratio of 0 leaves the output's own aspect in place.
struct SizeCase {
    const char* Name;
    int32_t Width, Height;
    bool Fullscreen;
    int32_t Tate;
    float Ratio, PixelSize;
    int32_t VirtualWidth, VirtualHeight;
};

} // namespace

TEST(DisplaySizes, VirtualBackbufferFollowsTateAspectAndPixelSize)
{
    // NaN compares false with everything, so a lower limit written as a plain less-than test would
    // let it through; it needs a row of its own.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A fixed aspect wider than the output keeps the width and cuts the height: 1920 / 2.3913043
    // is about 802.9, rounded to 803. A narrower one keeps the height: 1080 * 1.3333334 gives
    // 1440. The extreme rows check that neither side falls below one pixel.
    const SizeCase cases[] = {
        {"plain windowed", 1024, 768, false, 0, 0.0f, 1.0f, 1024, 768},
        {"tate 1 turns the output", 1920, 1080, true, 1, 0.0f, 1.0f, 1080, 1920},
        {"tate 2 keeps it", 1920, 1080, true, 2, 0.0f, 1.0f, 1920, 1080},
        {"tate 3 turns it", 1920, 1080, true, 3, 0.0f, 1.0f, 1080, 1920},
        {"fixed aspect wider than output", 1920, 1080, true, 0, 2.3913043f, 1.0f, 1920, 803},
        {"fixed aspect narrower than output", 1920, 1080, true, 0, 1.3333334f, 1.0f, 1440, 1080},
        {"pixel size 2", 1280, 720, false, 0, 0.0f, 2.0f, 640, 360},
        {"pixel size below 1 counts as 1", 1280, 720, false, 0, 0.0f, 0.5f, 1280, 720},
        {"NaN pixel size counts as 1", 1280, 720, false, 0, 0.0f, nan, 1280, 720},
        {"zero output stays one pixel", 0, 0, false, 0, 0.0f, 1.0f, 1, 1},
        {"zero output with aspect", 0, 0, false, 0, 2.3913043f, 1.0f, 1, 1},
        {"pixel size beyond the output", 1280, 720, false, 0, 0.0f, 1e30f, 1, 1},
        {"infinite pixel size", 1280, 720, false, 0, 0.0f, std::numeric_limits<float>::infinity(), 1, 1},
        {"tiny aspect keeps one column", 1280, 720, false, 0, 1e-30f, 1.0f, 1, 720},
        {"infinite aspect keeps one row", 1280, 720, false, 0, std::numeric_limits<float>::infinity(), 1.0f, 1280, 1},
    };
    for (const SizeCase& c : cases) {
        KDisplaySettings s = Output(c.Width, c.Height, c.Fullscreen);
        s.Tate = c.Tate;
        s.FixedAspectRatio = c.Ratio;
        s.PixelSize = c.PixelSize;
        KDisplaySizes sizes = KComputeDisplaySizes(s);
        // The actual size is reported as set, even 0x0; the one-pixel minimum applies to the
        // virtual size.
        EXPECT_EQ(sizes.ActualWidth, c.Width) << c.Name;
        EXPECT_EQ(sizes.ActualHeight, c.Height) << c.Name;
        EXPECT_EQ(sizes.VirtualWidth, c.VirtualWidth) << c.Name;
        EXPECT_EQ(sizes.VirtualHeight, c.VirtualHeight) << c.Name;
        // Holds for the zero and infinite rows too, where a plain division could give NaN, zero or
        // infinity.
        EXPECT_TRUE(std::isfinite(sizes.VirtualAspect) && sizes.VirtualAspect > 0.0f) << c.Name;
    }
}

TEST(DisplaySizes, TateOnFullHdLetterboxesTheInterface)
{
    KDisplaySettings s = Output(1920, 1080);
    s.Tate = 1;
    KDisplaySizes sizes = KComputeDisplaySizes(s);
    // The turned output is 1080 wide and 1920 high, and 1080 / 1920 is 0.5625.
    EXPECT_FLOAT_EQ(sizes.VirtualAspect, 0.5625f);
    const KInterfaceMapping& m = sizes.Interface;
    // u = 1080 * 0.75 = 810 interface rows of pixels
    EXPECT_FLOAT_EQ(m.PixelsToUiY, 768.0f / 810.0f);
    // The 810 rows are centred in 1920, so the interface starts 555 pixels down: (810 - 1920) / 2
    // = -555.
    EXPECT_FLOAT_EQ(m.OriginY, -555.0f);
    EXPECT_FLOAT_EQ(m.OriginX, 0.0f);
    EXPECT_FLOAT_EQ(m.BarX, 0.0f);
    // The share of the height that both bars take together: 1110 of 1920 rows, about 0.578.
    EXPECT_FLOAT_EQ(m.BarY, 1.0f - 810.0f / 1920.0f);
    EXPECT_FLOAT_EQ(m.ScaleX, 1.0f / 512.0f);
    // The interface's 1024 units span the full 1080 pixels of width, hence no bar and no offset in
    // X.
    EXPECT_FLOAT_EQ(m.PixelsToUiX, 1024.0f / 1080.0f);
}

TEST(DisplaySizes, WideOutputPillarboxesTheInterface)
{
    KDisplaySizes sizes = KComputeDisplaySizes(Output(1920, 1080));
    // At 4:3 the full height of 1080 gives an interface 1440 pixels wide. The 480 pixels left over
    // are split into 240 on each side, and together they are 480 / 1920 = 0.25 of the width.
    const KInterfaceMapping& m = sizes.Interface;
    EXPECT_FLOAT_EQ(m.PixelsToUiX, 1024.0f / 1440.0f);
    EXPECT_FLOAT_EQ(m.PixelsToUiY, 768.0f / 1080.0f);
    EXPECT_FLOAT_EQ(m.OriginX, -240.0f);
    EXPECT_FLOAT_EQ(m.OriginY, 0.0f);
    EXPECT_FLOAT_EQ(m.BarX, 0.25f);
    EXPECT_FLOAT_EQ(m.ScaleY, 1.0f / 384.0f);
}

TEST(DisplaySizes, MouseMapsToVirtualPixels)
{
    struct MouseCase {
        const char* Name;
        int32_t Width, Height, Tate;
        float PixelSize, ClientX, ClientY, X, Y;
    };
    // Without a turn the client position is divided by the pixel size: 640 / 2 = 320. With tate 1
    // the axes swap, so the centre (960, 540) of the output becomes (540, 960), the centre of the
    // 1080x1920 virtual backbuffer.
    const MouseCase cases[] = {
        {"centre at pixel size 2", 1280, 720, 0, 2.0f, 640.0f, 360.0f, 320.0f, 180.0f},
        {"corner at pixel size 2", 1280, 720, 0, 2.0f, 0.0f, 0.0f, 0.0f, 0.0f},
        {"corner at pixel size 1", 1280, 720, 0, 1.0f, 1280.0f, 720.0f, 1280.0f, 720.0f},
        // A quarter turn: the output's right edge is the virtual top.
        {"tate 1 right edge", 1920, 1080, 1, 1.0f, 1920.0f, 540.0f, 540.0f, 0.0f},
        {"tate 1 centre", 1920, 1080, 1, 1.0f, 960.0f, 540.0f, 540.0f, 960.0f},
    };
    for (const MouseCase& c : cases) {
        KDisplaySettings s = Output(c.Width, c.Height, false);
        s.Tate = c.Tate;
        s.PixelSize = c.PixelSize;
        KDisplaySizes sizes = KComputeDisplaySizes(s);
        // No row expects -1, so a result left unwritten fails the check.
        float x = -1.0f, y = -1.0f;
        KClientToVirtualPixels(c.ClientX, c.ClientY, sizes, c.PixelSize, c.Tate, x, y);
        EXPECT_NEAR(x, c.X, 1e-3f) << c.Name;
        EXPECT_NEAR(y, c.Y, 1e-3f) << c.Name;
    }
}
