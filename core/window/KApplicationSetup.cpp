// The application's initial setup dialog and splash screen: the steps of
// Startup that come before the game window, and the splash's end in
// BeginSession.
#include "core/KApplication.h"

#include "console/KConsole.h"
#include "content/KStreamMgr.h"
#include "content/KStrings.h"
#include "core/window/KInitialSetup.h"
#include "render/formats/KBitmap.h"

#include <cstdio>

namespace {

// The splash's window-class name; on this system it is the window's title,
// the one name the window system's tools can find it by.
constexpr const char* kSplashWindowName = "Splash Screen Window Class";

bool ReadSplashPicture(const char* path, KSplashPicture& picture)
{
    KStreamMgr& streams = KStreamMgr::Instance();
    // A missing picture is no fault: the game simply starts without one.
    if (streams.FindSource(path, false) < 0)
        return false;
    std::unique_ptr<char[]> bytes;
    int64_t size = 0;
    if (!streams.ReadFile(path, KStreamMgr::AnySource, bytes, size))
        return false;
    KBitmap bitmap;
    std::string error;
    // Unlike a missing picture, one that is present but cannot be decoded is reported on the
    // console; the caller then shows no splash either way.
    if (!bitmap.Load(reinterpret_cast<const uint8_t*>(bytes.get()), size_t(size), error)) {
        KConsole::Print("Splash picture %s not shown: %s", path, error.c_str());
        return false;
    }
    picture.Width = bitmap.GetWidth();
    picture.Height = bitmap.GetHeight();
    // Each side is widened before multiplying, so the product is not computed in int.
    picture.Pixels.resize(size_t(picture.Width) * size_t(picture.Height));
    // Pixels are stored row by row: in a picture 4 wide, x 1 and y 2 land at index 9. The OR
    // forces the top eight bits on, so 0x00123456 becomes 0xFF123456.
    for (int y = 0; y < picture.Height; ++y)
        for (int x = 0; x < picture.Width; ++x)
            picture.Pixels[size_t(y) * size_t(picture.Width) + size_t(x)] = bitmap.GetPixel(x, y) | 0xFF000000u;
    return true;
}

} // namespace

bool KApplication::RunInitialSetup()
{
    // The dialog works on this copy, so the application's own fields stay as they were until an
    // answer other than Cancel.
    KSetupSettings settings;
    settings.Fullscreen = Fullscreen;
    settings.VSync = VSync;
    settings.UploadStats = UploadStats;
    settings.UploadStatsOnceOnly = UploadStatsOnceOnly;
    settings.AutoPatch = AutoPatch;
    settings.WidthWindowed = WidthWindowed;
    settings.HeightWindowed = HeightWindowed;
    settings.WidthFullscreen = WidthFullscreen;
    settings.HeightFullscreen = HeightFullscreen;

    const KInitialSetup setup(DisplayModes.GetSizes(), KDisplayModeSize{DesktopWidth, DesktopHeight}, settings);
    // Declared outside the branch because dialog only borrows the pointer: the system dialog must
    // live until Run returns. A dialog given through SetSetupDialog takes precedence and stays
    // owned by the application.
    std::unique_ptr<KSetupDialog> systemDialog;
    KSetupDialog* dialog = SetupDialog.get();
    if (!dialog) {
        systemDialog = KSetupDialog::Create();
        dialog = systemDialog.get();
    }
    if (setup.Run(*dialog, settings) == KSetupDialogAnswer::Cancel)
        return false;

    // Only the settings change here; ComputeDisplaySizes has to run afterwards for ActualWidth and
    // ActualHeight to follow them.
    Fullscreen = settings.Fullscreen;
    VSync = settings.VSync;
    UploadStats = settings.UploadStats;
    UploadStatsOnceOnly = settings.UploadStatsOnceOnly;
    AutoPatch = settings.AutoPatch;
    WidthWindowed = settings.WidthWindowed;
    HeightWindowed = settings.HeightWindowed;
    WidthFullscreen = settings.WidthFullscreen;
    HeightFullscreen = settings.HeightFullscreen;
    return true;
}

// Must come before RunInitialSetup to have effect; passing null brings the system dialog back.
void KApplication::SetSetupDialog(std::unique_ptr<KSetupDialog> dialog) { SetupDialog = std::move(dialog); }

void KApplication::ShowSplash(const char* path)
{
    // The old splash goes first, so a picture that cannot be read leaves none on screen.
    Splash.reset();
    KSplashPicture picture;
    if (!ReadSplashPicture(path, picture))
        return;
    std::vector<KSplashText> texts;
    // The localized text is optional and comes before the credits; without it the credits are the
    // only entry.
    if (KStrings::Exists() && KStrings::Instance().IsLocalized())
        texts.push_back({KStrings::Instance().Lookup("Startup", nullptr, "SplashText"), false});
    char credits[512];
    // Text beyond 511 characters is cut, and the result still ends in a terminator.
    snprintf(credits, sizeof credits, "%s %s\n%s %s\n%s", GetGameName(), GetGameVersion(), GetEngineName(),
             GetEngineVersion(), KNameText(GetReleaseName()));
    texts.push_back({credits, true});
    Splash = KSplashWindow::Create(kSplashWindowName, std::move(picture), texts);
}

void KApplication::CloseSplash() { Splash.reset(); }
