/*
 * Puts an error handler into Xlib that swallows BadWindow and passes other errors to the handler
 * it displaced.
 */
#include "platform/KX11Errors.h"

#include <SDL.h>
#include <X11/Xlib.h>

#include <cstring>

namespace {

using XErrorHandlerFunction = int (*)(Display*, XErrorEvent*);
// Left alone on a second install: storing OnXError here would make it call itself without end.
XErrorHandlerFunction PreviousHandler = nullptr;

int OnXError(Display* display, XErrorEvent* error)
{
    if (error->error_code == BadWindow)
        return 0;
    return PreviousHandler ? PreviousHandler(display, error) : 0;
}

} // namespace

void KPlatform::TolerateVanishedX11Windows()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0)
        return;
    XErrorHandlerFunction previous = XSetErrorHandler(OnXError);
    // Started again after a shutdown, the handler is already ours.
    if (previous != OnXError)
        PreviousHandler = previous;
}
