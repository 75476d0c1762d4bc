#pragma once
// Display sizes: the output, the virtual backbuffer and the interface space.
//
// The output is the size of the chosen mode. The virtual backbuffer is what
// the game renders into: the output turned a quarter for a rotated (tate)
// screen, cut to the fixed aspect ratio, divided by the pixel size. The
// 1024 x 768 interface space is centred in it, pillarboxed when the backbuffer
// is at least 4:3 and letterboxed when it is narrower.
//
// The output is clamped to the bounds the caller gives (the GPU's largest
// texture, the desktop for a window): a hand-edited size of a hundred million
// pixels must not reach the window system or the driver.
//
// A virtual side is never below 1 pixel, whatever the settings say (a 0x0
// resolution, a pixel size larger than the output): a zero side would make
// the aspect infinite and every division by it meaningless.
#include <cstdint>

// The smallest window a size setting or setres may ask for: below it the menus
// and the console cannot be read, and a 0 or negative size from a hand-edited
// file would leave every later start rendering one pixel.
constexpr int32_t KMinWindowWidth = 320;
constexpr int32_t KMinWindowHeight = 200;

struct KInterfaceMapping {
    float ScaleX = 0.0f;      // interface units to normalized device units
    float ScaleY = 0.0f;
    float BarX = 0.0f;        // fraction of the output outside the interface
    float BarY = 0.0f;
    float PixelsToUiX = 0.0f; // virtual pixels to interface units
    float PixelsToUiY = 0.0f;
    float OriginX = 0.0f;     // virtual-pixel offset of the interface's corner
    float OriginY = 0.0f;
};

struct KDisplaySettings {
    int32_t WidthWindowed = 0;
    int32_t HeightWindowed = 0;
    int32_t WidthFullscreen = 0;
    int32_t HeightFullscreen = 0;
    bool Fullscreen = false;
    int32_t Tate = 0;
    float FixedAspectRatio = 0.0f;
    float PixelSize = 1.0f;
    // The largest output the device and the display can take; 0 = no bound.
    // A bounded output side is also never below 1.
    int32_t MaxWidth = 0;
    int32_t MaxHeight = 0;
};

struct KDisplaySizes {
    int32_t ActualWidth = 0;
    int32_t ActualHeight = 0;
    int32_t VirtualWidth = 1;
    int32_t VirtualHeight = 1;
    float VirtualAspect = 1.0f;
    KInterfaceMapping Interface;
};

// Told the new virtual size whenever the sizes are recomputed.
class KDisplaySizeListener {
public:
    virtual ~KDisplaySizeListener() = default;
    virtual void OnVirtualSizeChanged(int32_t width, int32_t height) = 0;
};

KDisplaySizes KComputeDisplaySizes(const KDisplaySettings& settings);
KInterfaceMapping KComputeInterfaceMapping(int32_t virtualWidth, int32_t virtualHeight, float virtualAspect);

// A point of the window's client area in virtual backbuffer pixels: about the
// output's centre, scaled down by the pixel size and turned back by the tate
// quarter turns.
void KClientToVirtualPixels(float clientX, float clientY, const KDisplaySizes& sizes, float pixelSize, int32_t tate,
                            float& x, float& y);

// The pixel size actually used: at least 1 (NaN counts as 1).
float KEffectivePixelSize(float pixelSize);
