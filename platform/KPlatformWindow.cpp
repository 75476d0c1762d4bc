/*
 * Wraps SDL windows meant for an OpenGL 3.3 core context and keeps a table from SDL window id to
 * object. Create starts video, sets the context attributes, makes the hidden window and enters it
 * in the table; FromId finds it there when an event brings an id, and the destructor removes it.
 * The remaining methods hand the stored SDL window to SDL, and those that set a window size raise
 * it to at least 1.
 */
#include "platform/KPlatformWindow.h"

#include "platform/KPlatformDisplay.h"
#include "platform/KTextEncoding.h"

#include <SDL.h>
#include <algorithm>
#include <map>

namespace {

// Built on first use, so it does not depend on the order in which globals are initialised. The
// table owns nothing: a pointer in it is valid only until that window's destructor runs. It has no
// lock, so callers must not use it from several threads at once.
std::map<uint32_t, KPlatformWindow*>& WindowsById()
{
    static std::map<uint32_t, KPlatformWindow*> windows;
    return windows;
}

SDL_Window* Sdl(void* window) { return static_cast<SDL_Window*>(window); }

// The pixel format must be chosen before the window exists. The window is the
// device's back buffer and carries its depth-stencil buffer.
void RequestGlContextAttributes()
{
    // These are process-wide SDL settings, read when a window or context is created, so Create
    // sets them before each window.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
}

} // namespace

std::unique_ptr<KPlatformWindow> KPlatformWindow::Create(const std::string& title, int32_t clientWidth,
                                                         int32_t clientHeight, KWindowStyle style)
{
    if (!KPlatform::InitVideo())
        return nullptr;
    RequestGlContextAttributes();
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    // The desktop variant of fullscreen keeps the desktop's current mode and covers it, whatever
    // client size was asked for.
    if (style == KWindowStyle::Fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* sdl = SDL_CreateWindow(KPlatform::Cp1252ToUtf8(title).c_str(), SDL_WINDOWPOS_CENTERED,
                                       SDL_WINDOWPOS_CENTERED, std::max(1, clientWidth), std::max(1, clientHeight),
                                       flags);
    if (!sdl)
        return nullptr;
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<KPlatformWindow> window(new KPlatformWindow());
    window->Window = sdl;
    window->Id = SDL_GetWindowID(sdl);
    window->Style = style;
    // Entered only once SDL has given the id. The raw pointer stays good when the caller moves the
    // unique_ptr, since the object itself does not move.
    WindowsById()[window->Id] = window.get();
    return window;
}

KPlatformWindow* KPlatformWindow::FromId(uint32_t id)
{
    auto found = WindowsById().find(id);
    // Null is a normal answer, for instance for an event still queued when its window was
    // destroyed, so callers must check for it.
    return found == WindowsById().end() ? nullptr : found->second;
}

KPlatformWindow::~KPlatformWindow()
{
    // Taken out of the table before the SDL window goes, so FromId cannot hand out an object whose
    // window is already destroyed.
    WindowsById().erase(Id);
    SDL_DestroyWindow(Sdl(Window));
}

std::string KPlatformWindow::GetTitle() const { return KPlatform::Utf8ToCp1252(SDL_GetWindowTitle(Sdl(Window))); }

void KPlatformWindow::Show() { SDL_ShowWindow(Sdl(Window)); }
void KPlatformWindow::Hide() { SDL_HideWindow(Sdl(Window)); }
void KPlatformWindow::BringToFront() { SDL_RaiseWindow(Sdl(Window)); }
bool KPlatformWindow::IsShown() const { return (SDL_GetWindowFlags(Sdl(Window)) & SDL_WINDOW_SHOWN) != 0; }
bool KPlatformWindow::IsMinimized() const { return (SDL_GetWindowFlags(Sdl(Window)) & SDL_WINDOW_MINIMIZED) != 0; }
bool KPlatformWindow::HasKeyboardFocus() const { return SDL_GetKeyboardFocus() == Sdl(Window); }

void KPlatformWindow::SetStyle(KWindowStyle style, int32_t clientWidth, int32_t clientHeight)
{
    SDL_Window* sdl = Sdl(Window);
    Style = style;
    if (style == KWindowStyle::Fullscreen) {
        SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN_DESKTOP);
        return;
    }
    // Fullscreen is left first, because SDL does not change the border of a fullscreen window.
    SDL_SetWindowFullscreen(sdl, 0);
    SDL_SetWindowBordered(sdl, SDL_TRUE);
    SDL_SetWindowResizable(sdl, SDL_FALSE);
    SDL_SetWindowSize(sdl, std::max(1, clientWidth), std::max(1, clientHeight));
}

void KPlatformWindow::SetTopmost(bool topmost) { SDL_SetWindowAlwaysOnTop(Sdl(Window), topmost ? SDL_TRUE : SDL_FALSE); }

void KPlatformWindow::SetClientRect(int32_t x, int32_t y, int32_t width, int32_t height)
{
    // Only the size is clamped; x and y may be negative, as on a monitor to the left of the main
    // one.
    SDL_SetWindowSize(Sdl(Window), std::max(1, width), std::max(1, height));
    SDL_SetWindowPosition(Sdl(Window), x, y);
}

void KPlatformWindow::GetClientRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const
{
    int px = 0, py = 0, w = 0, h = 0;
    SDL_GetWindowPosition(Sdl(Window), &px, &py);
    SDL_GetWindowSize(Sdl(Window), &w, &h);
    x = px;
    y = py;
    width = w;
    height = h;
}

void KPlatformWindow::GetMouseInClient(int32_t& x, int32_t& y) const
{
    int mx = 0, my = 0;
    // With no window under the pointer SDL keeps the last position it had in
    // a window's coordinates; headless drivers never set a focus at all.
    SDL_Window* focus = SDL_GetMouseFocus();
    if (focus == Sdl(Window) || !focus) {
        SDL_GetMouseState(&mx, &my);
    } else {
        int wx = 0, wy = 0;
        // Another of the program's windows has the pointer, so SDL's local position would be in
        // that window's coordinates. The desktop position is used instead: pointer at 500, 300 and
        // window at 400, 250 give 100, 50. The result may be negative or beyond the client size.
        SDL_GetGlobalMouseState(&mx, &my);
        SDL_GetWindowPosition(Sdl(Window), &wx, &wy);
        mx -= wx;
        my -= wy;
    }
    x = mx;
    y = my;
}

void KPlatformWindow::WarpMouse(int32_t x, int32_t y) { SDL_WarpMouseInWindow(Sdl(Window), x, y); }

void KPlatformWindow::SetIcon(const uint8_t* rgba, int32_t width, int32_t height)
{
    // The surface borrows the caller's pixels without copying or changing them; the cast is there
    // because SDL takes a non-const pointer. Rows must be packed without padding: 32 pixels make a
    // row of 128 bytes.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), width, height, 32, width * 4,
                                                           SDL_PIXELFORMAT_RGBA32);
    if (!icon)
        return;
    SDL_SetWindowIcon(Sdl(Window), icon);
    // SDL keeps its own copy of the icon, so the surface can go now and the caller's pixels need
    // to last only for this call.
    SDL_FreeSurface(icon);
}
