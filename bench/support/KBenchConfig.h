#pragma once
// The window every whole-frame benchmark measures: windowed, vsync off, the
// picture filling it (no fixed aspect ratio), no setup dialog, 1280 x 720
// unless a benchmark asks for another size; written as the Config.ini of an
// application's user folder.
#include "core/KApplication.h"
#include "tests/support/KTestSupport.h"

#include <filesystem>
#include <string>

inline void KWriteBenchConfig(const std::filesystem::path& userFolder, int width = 1280, int height = 720)
{
    KWriteFileText(userFolder / "Config" / "Config.ini",
                   "ShowInitialSetup: false\r\n[Video]\r\nFullscreen: false\r\nVSync: false\r\n"
                   "WidthWindowed: " + std::to_string(width) + "\r\nHeightWindowed: " + std::to_string(height) +
                       "\r\nFixedAspectRatio: 0\r\n");
}

// SDL's offscreen driver reports a 1024 x 768 desktop, and the engine keeps a
// window within its desktop: left alone, a 1280 x 720 benchmark would measure
// a 1024 x 720 window. Between Startup (which reads the desktop) and
// StartSession (which sizes the window), the benchmark's application is put
// on a full-HD desktop, as a player's would be.
inline void KStandOnFullHdDesktop(KApplication& application)
{
    application.DesktopWidth = 1920;
    application.DesktopHeight = 1080;
}
