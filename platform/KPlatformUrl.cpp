#include "platform/KPlatformSystem.h"

#include <SDL.h>

#include <cstring>

namespace KPlatform {

bool OpenUrl(const char* url)
{
    if (!url || IsNonInteractive())
        return false;
    // Only web addresses: a file path or another scheme would hand the desktop
    // an action of its own choosing.
    if (strncmp(url, "http://", 7) != 0 && strncmp(url, "https://", 8) != 0)
        return false;
    return SDL_OpenURL(url) == 0;
}

} // namespace KPlatform
