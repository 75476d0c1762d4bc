// The application's main window, display sizes and display modes, and the
// renderer device's life in the session.
//
// The window is created hidden with the game's name as its title at the output
// size, gets the procedural icon, and is shown by BeginSession. Windowed means
// a captioned window centred on the primary screen that cannot be resized;
// fullscreen means a borderless window over the desktop, the device scaling
// the back buffer of the chosen mode to it.
#include "core/KApplication.h"
#include "core/KSessionJournal.h"

#include "console/KConsole.h"
#include "core/window/KWindowIcon.h"
#include "platform/KPlatformDisplay.h"
#include "platform/KPlatformEvents.h"
#include "render/KRenderer.h"

#include <algorithm>
#include <climits>

namespace {

// Headless drivers report a desktop of no size; the classic full-HD desktop
// then stands in for it.
constexpr int32_t kFallbackDesktopWidth = 1920;
constexpr int32_t kFallbackDesktopHeight = 1080;

// The side every GL 3.3 driver we meet can take before the device exists to
// say its own (llvmpipe's largest texture); the device's figure replaces it.
constexpr int32_t kMaxOutputSideBeforeDevice = 16384;

KWindowStyle StyleFor(bool fullscreen) { return fullscreen ? KWindowStyle::Fullscreen : KWindowStyle::Windowed; }

} // namespace

void KApplication::ReadDesktopSize()
{
    KPlatform::KDisplayModeRecord desktop;
    bool usable = KPlatform::DesktopDisplayMode(desktop) && desktop.Width > 0 && desktop.Height > 0;
    DesktopWidth = usable ? desktop.Width : kFallbackDesktopWidth;
    DesktopHeight = usable ? desktop.Height : kFallbackDesktopHeight;
}

void KApplication::ComputeDisplaySizes()
{
    KDisplaySettings settings;
    settings.WidthWindowed = WidthWindowed;
    settings.HeightWindowed = HeightWindowed;
    settings.WidthFullscreen = WidthFullscreen;
    settings.HeightFullscreen = HeightFullscreen;
    settings.Fullscreen = Fullscreen;
    settings.Tate = Tate;
    settings.FixedAspectRatio = FixedAspectRatio;
    settings.PixelSize = PixelSize;
    BoundOutputSize(settings.MaxWidth, settings.MaxHeight);
    KDisplaySizes sizes = KComputeDisplaySizes(settings);
    ActualWidth = sizes.ActualWidth;
    ActualHeight = sizes.ActualHeight;
    VirtualWidth = sizes.VirtualWidth;
    VirtualHeight = sizes.VirtualHeight;
    VirtualAspect = sizes.VirtualAspect;
    Interface = sizes.Interface;
    // A listener may leave the list while it is told.
    for (KDisplaySizeListener* listener : std::vector<KDisplaySizeListener*>(DisplaySizeListeners))
        listener->OnVirtualSizeChanged(VirtualWidth, VirtualHeight);
    OnDisplayResized();
}

// The back buffer is a texture-sized surface, so the GPU's largest texture
// bounds it; a window stays within the desktop it is centred on, and a
// fullscreen back buffer larger than the desktop it is scaled onto would only
// cost memory (a 1920 x 16384 one brings a 1 GB depth buffer along).
void KApplication::BoundOutputSize(int32_t& maxWidth, int32_t& maxHeight) const
{
    int32_t maxSide = kMaxOutputSideBeforeDevice;
    if (KRenderer::Exists() && KRenderer::Instance().IsDeviceReady()) {
        const KDeviceCaps& caps = KRenderer::Instance().GetCaps();
        if (caps.MaxTextureWidth > 0 && caps.MaxTextureHeight > 0) {
            maxWidth = int32_t(std::min<uint32_t>(caps.MaxTextureWidth, INT32_MAX));
            maxHeight = int32_t(std::min<uint32_t>(caps.MaxTextureHeight, INT32_MAX));
        } else {
            maxWidth = maxHeight = maxSide;
        }
    } else {
        maxWidth = maxHeight = maxSide;
    }
    if (DesktopWidth > 0 && DesktopHeight > 0) {
        maxWidth = std::min(maxWidth, DesktopWidth);
        maxHeight = std::min(maxHeight, DesktopHeight);
    }
}

void KApplication::AddDisplaySizeListener(KDisplaySizeListener* listener)
{
    if (listener && std::find(DisplaySizeListeners.begin(), DisplaySizeListeners.end(), listener) ==
                        DisplaySizeListeners.end())
        DisplaySizeListeners.push_back(listener);
}

void KApplication::RemoveDisplaySizeListener(KDisplaySizeListener* listener)
{
    DisplaySizeListeners.erase(std::remove(DisplaySizeListeners.begin(), DisplaySizeListeners.end(), listener),
                               DisplaySizeListeners.end());
}

void KApplication::CreateMainWindow()
{
    MainWindow = KPlatformWindow::Create(GetGameName(), ActualWidth, ActualHeight, StyleFor(Fullscreen));
    if (!MainWindow) {
        KConsole::Print("The main window cannot be created for %dx%d", ActualWidth, ActualHeight);
        return;
    }
    std::vector<uint8_t> icon = KMakeWindowIcon();
    MainWindow->SetIcon(icon.data(), KWindowIconSize, KWindowIconSize);
    if (Fullscreen) {
        MainWindow->SetTopmost(true);
    } else {
        CentreWindow();
        MainWindow->SetTopmost(false);
    }
}

void KApplication::CentreWindow()
{
    if (!MainWindow)
        return;
    int32_t screenX = 0, screenY = 0, screenWidth = 0, screenHeight = 0;
    if (!KPlatform::PrimaryScreenRect(screenX, screenY, screenWidth, screenHeight))
        return;
    // Positions are those of the client area; the window manager adds the frame.
    const int32_t left = (screenWidth - ActualWidth) / 2;
    const int32_t top = (screenHeight - ActualHeight) / 2;
    MainWindow->SetClientRect(screenX + left, screenY + top, ActualWidth, ActualHeight);
}

void KApplication::CreateRenderDevice()
{
    if (!MainWindow)
        return;
    KRenderer& renderer = KRenderer::Instance();
    renderer.SetDisplayModes(&DisplayModes);
    // Asked for apart from the frame times: the timers end each pass's work
    // on the GPU, which a software rasteriser pays for in the frame.
    renderer.SetPassTiming(TimePasses);
    const bool wantedFullscreen = Fullscreen;
    if (!renderer.CreateDevice(*MainWindow, ActualWidth, ActualHeight, VSync, Fullscreen)) {
        KConsole::Print("The render device cannot be created for %dx%d; nothing will be drawn", ActualWidth,
                        ActualHeight);
        return;
    }
    if (wantedFullscreen && !Fullscreen) {
        // No such mode: the window made for it must not stay a borderless
        // window over the desktop while the device is windowed.
        ComputeDisplaySizes();
        MainWindow->SetStyle(KWindowStyle::Windowed, ActualWidth, ActualHeight);
        MainWindow->SetTopmost(false);
        CentreWindow();
        renderer.Reset(ActualWidth, ActualHeight, VSync, Fullscreen);
    }
    renderer.ShowBlackFrame();
}

void KApplication::ShowMainWindow()
{
    if (!MainWindow)
        return;
    if (Fullscreen)
        ApplyDisplayMode();
    MainWindow->Show();
    MainWindow->BringToFront();
}

void KApplication::DestroyMainWindow()
{
    // The device draws into the window: it must go first.
    KRenderer::Destroy();
    MainWindow.reset();
}

void KApplication::ApplyDisplayMode()
{
    if (!KRenderer::Exists() || !KRenderer::Instance().IsDeviceReady())
        return;
    const bool wasFullscreen = Fullscreen;
    KRenderer::Instance().Reset(ActualWidth, ActualHeight, VSync, Fullscreen);
    if (wasFullscreen && !Fullscreen && MainWindow) {
        MainWindow->SetStyle(KWindowStyle::Windowed, ActualWidth, ActualHeight);
        MainWindow->SetTopmost(false);
        CentreWindow();
        MainWindow->Show();
    }
}

void KApplication::ToggleFullscreen()
{
    Fullscreen = !Fullscreen;
    ContinueDisplayModeChange();
}

void KApplication::SetDisplayMode(bool fullscreen, int32_t width, int32_t height, bool vsync, int32_t tate)
{
    VSync = vsync;
    Fullscreen = fullscreen;
    Tate = (tate >= 0 && tate <= 3) ? tate : 0;
    if (fullscreen) {
        WidthFullscreen = width;
        HeightFullscreen = height;
    } else {
        WidthWindowed = width;
        HeightWindowed = height;
    }
    ContinueDisplayModeChange();
}

void KApplication::ContinueDisplayModeChange()
{
    ComputeDisplaySizes();
    if (Fullscreen && MainWindow) {
        MainWindow->SetStyle(KWindowStyle::Fullscreen, ActualWidth, ActualHeight);
        MainWindow->SetTopmost(true);
    }
    ApplyDisplayMode();
    if (!Fullscreen && MainWindow) {
        MainWindow->SetStyle(KWindowStyle::Windowed, ActualWidth, ActualHeight);
        MainWindow->SetTopmost(false);
        CentreWindow();
        MainWindow->Show();
    }
}

void KApplication::SetResolution(int32_t width, int32_t height)
{
    if (Fullscreen) {
        WidthFullscreen = width;
        HeightFullscreen = height;
    } else {
        WidthWindowed = width;
        HeightWindowed = height;
    }
    ComputeDisplaySizes();
    ApplyDisplayMode();
    if (!Fullscreen)
        CentreWindow();
}

void KApplication::GetMouseInVirtualPixels(float& x, float& y)
{
    int32_t clientX = 0, clientY = 0;
    if (!KSessionJournal::Instance().ReplayedPointer(clientX, clientY) && MainWindow)
        MainWindow->GetMouseInClient(clientX, clientY);
    KDisplaySizes sizes;
    sizes.ActualWidth = ActualWidth;
    sizes.ActualHeight = ActualHeight;
    sizes.VirtualWidth = VirtualWidth;
    sizes.VirtualHeight = VirtualHeight;
    KClientToVirtualPixels(float(clientX), float(clientY), sizes, PixelSize, Tate, x, y);
}

void KApplication::OnFullscreenOrVSyncChanged()
{
    // Before the session the sizes are computed at its start; a changed
    // Fullscreen also needs the window's style, so it takes the full mode change.
    if (!MainWindow)
        return;
    if (StyleFor(Fullscreen) != MainWindow->GetStyle())
        ContinueDisplayModeChange();
    else
        ApplyDisplayMode();
}

void KApplication::OnDisplayLayoutChanged() { ComputeDisplaySizes(); }

void KApplication::ReapplyDisplayModeOnActivate()
{
    if (KRenderer::Exists() && KRenderer::Instance().IsDeviceReady() && Fullscreen &&
        !KRenderer::Instance().IsDeviceLost())
        ApplyDisplayMode();
}

void KApplication::HandleMainWindowEvent(const KEvent& event)
{
    // Events of other windows (the bug report window) are theirs; the null
    // queue of the tests sends window id 0.
    if (event.WindowId != 0 && (!MainWindow || event.WindowId != MainWindow->GetId()))
        return;
    switch (event.Type) {
    case KEventType::WindowClose:
        RequestQuit();
        break;
    case KEventType::FocusGained:
        OnActivate();
        break;
    case KEventType::FocusLost:
        if (!IsQuitting())
            OnDeactivate();
        break;
    default:
        // No system menu opens on Alt here, so there is no Alt key to swallow.
        break;
    }
}
