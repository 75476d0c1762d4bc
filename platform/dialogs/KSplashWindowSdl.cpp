// The splash window on SDL's window surface: a plain picture needs no GL.
#include "platform/KSplashWindow.h"

#include "platform/KPlatformDisplay.h"
#include "platform/KTextEncoding.h"

#include <SDL.h>

// Takes the picture by value, so the texts are drawn into the splash's own copy. Returns null for
// an empty or mismatched picture, without a screen, or when the window can't be created.
std::unique_ptr<KSplashWindow> KSplashWindow::Create(const std::string& title, KSplashPicture picture,
                                                     const std::vector<KSplashText>& texts)
{
    if (picture.Width <= 0 || picture.Height <= 0 ||
        picture.Pixels.size() != size_t(picture.Width) * size_t(picture.Height))
        return nullptr;
    int32_t screenX = 0, screenY = 0, screenWidth = 0, screenHeight = 0;
    if (!KPlatform::PrimaryScreenRect(screenX, screenY, screenWidth, screenHeight))
        return nullptr;
    KDrawSplashTexts(picture, texts);

    // Centred on the primary screen, whose origin need not be 0: a 400-pixel picture on a
    // 1920-pixel screen starting at 0 lands at x = 760.
    const int x = screenX + (screenWidth - picture.Width) / 2;
    const int y = screenY + (screenHeight - picture.Height) / 2;
    SDL_Window* sdl = SDL_CreateWindow(KPlatform::Cp1252ToUtf8(title).c_str(), x, y, picture.Width, picture.Height,
                                       SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_HIDDEN);
    if (!sdl)
        return nullptr;
    // A window surface may otherwise be an SDL renderer with a GL context of
    // its own, and its end would leave the game's GL context not current.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Noted before SDL_GetWindowSurface, which may change what is current.
    SDL_Window* glWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext glContext = SDL_GL_GetCurrentContext();
    std::unique_ptr<KSplashWindow> splash(new KSplashWindow());
    splash->Window = sdl;
    SDL_ShowWindow(sdl);
    SDL_RaiseWindow(sdl);
    // This surface borrows the picture's pixels without copying them, so it is freed before the
    // picture is moved into Shown. The target belongs to the window and is not freed here.
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(picture.Pixels.data(), picture.Width, picture.Height, 32,
                                                             picture.Width * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* target = SDL_GetWindowSurface(sdl);
    if (source && target) {
        SDL_BlitSurface(source, nullptr, target, nullptr);
        SDL_UpdateWindowSurface(sdl);
    }
    SDL_FreeSurface(source);
    if (glContext)
        SDL_GL_MakeCurrent(glWindow, glContext);
    splash->Shown = std::move(picture);
    return splash;
}

KSplashWindow::~KSplashWindow()
{
    SDL_Window* glWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext glContext = SDL_GL_GetCurrentContext();
    SDL_DestroyWindow(static_cast<SDL_Window*>(Window));
    // The caller's context is made current again after the destroy, unless it was current on the
    // very window that is now gone.
    if (glContext && glWindow != Window)
        SDL_GL_MakeCurrent(glWindow, glContext);
}

// Asks SDL for the window's present position and size instead of repeating the values used at
// creation.
void KSplashWindow::GetRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const
{
    SDL_Window* sdl = static_cast<SDL_Window*>(Window);
    SDL_GetWindowPosition(sdl, &x, &y);
    SDL_GetWindowSize(sdl, &width, &height);
}
