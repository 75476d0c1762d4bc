#include "platform/KPlatformDisplay.h"

#include "platform/KPlatform.h"
#include "platform/KPlatformSystem.h"
#include "platform/KX11Errors.h"

#include <SDL.h>
#include <cstdio>
#include <string>

namespace {

KPlatform::KDisplayModeRecord RecordOf(const SDL_DisplayMode& mode)
{
    KPlatform::KDisplayModeRecord record;
    record.Width = mode.w;
    record.Height = mode.h;
    record.BitsPerPixel = mode.format == SDL_PIXELFORMAT_UNKNOWN ? 0 : int32_t(SDL_BYTESPERPIXEL(mode.format)) * 8;
    record.RefreshRate = mode.refresh_rate;
    return record;
}

// KILN_DISPLAY_MODES="800x600,1024x768": the modes a scripted run wants the
// display to offer (Xvfb offers only its screen's size). 32-bit, refresh unknown.
std::vector<KPlatform::KDisplayModeRecord> ModesFromEnvironment(const std::string& text)
{
    std::vector<KPlatform::KDisplayModeRecord> records;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        int width = 0, height = 0;
        char tail = 0;
        if (sscanf(text.substr(start, end - start).c_str(), "%dx%d%c", &width, &height, &tail) == 2)
            records.push_back({width, height, 32, 0});
        start = end + 1;
    }
    return records;
}

} // namespace

bool KPlatform::InitVideo()
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return true;
    if (!Init())
        return false;
    // Closing a window is the engine's decision to quit, not SDL's: the main
    // window's close request goes through the application.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    TolerateVanishedX11Windows();
    // SDL unloads the GL driver with its last window; loading it once here
    // keeps it for the process, so a window made again (a mode change, the
    // tests' many windows) does not load the whole driver again.
    SDL_GL_LoadLibrary(nullptr);
    return true;
}

std::vector<KPlatform::KDisplayModeRecord> KPlatform::SystemDisplayModes()
{
    std::vector<KDisplayModeRecord> records;
    const std::string wanted = GetEnv("KILN_DISPLAY_MODES");
    if (!wanted.empty())
        return ModesFromEnvironment(wanted);
    if (!InitVideo())
        return records;
    int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) != 0)
            break;
        records.push_back(RecordOf(mode));
    }
    return records;
}

bool KPlatform::DesktopDisplayMode(KDisplayModeRecord& record)
{
    SDL_DisplayMode mode;
    if (!InitVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return false;
    record = RecordOf(mode);
    return true;
}

bool KPlatform::PrimaryScreenRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height)
{
    SDL_Rect bounds;
    if (!InitVideo() || SDL_GetDisplayBounds(0, &bounds) != 0)
        return false;
    x = bounds.x;
    y = bounds.y;
    width = bounds.w;
    height = bounds.h;
    return true;
}
