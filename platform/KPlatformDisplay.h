#pragma once
// The displays as the system reports them: the desktop mode, the screen
// rectangle used for centring, and every mode of the primary display.
//
// The records come back exactly as the system lists them; filtering and sorting
// belong to the engine's mode list, which tests feed with lists of their own
// (the offscreen driver reports a single 0x0 mode and Xvfb only its one screen).
#include <cstdint>
#include <vector>

namespace KPlatform {

struct KDisplayModeRecord {
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t BitsPerPixel = 0; // bytes per pixel x 8: an RGB888 mode counts as 32
    int32_t RefreshRate = 0;  // 0 when the system does not say
};

// Starts the video subsystem once; every other call here and in the window and
// GPU layers calls it first. False when no video driver can start.
bool InitVideo();

// Every mode of display 0, index 0 upward, in the system's order; empty without video.
std::vector<KDisplayModeRecord> SystemDisplayModes();

// The desktop mode of display 0; false without video.
bool DesktopDisplayMode(KDisplayModeRecord& mode);

// Position and size of display 0 in desktop coordinates; false without video.
bool PrimaryScreenRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height);

} // namespace KPlatform
