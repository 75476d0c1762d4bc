#pragma once
// The window every whole-frame benchmark measures: 1280 x 720, windowed, vsync
// off, the picture filling it (no fixed aspect ratio), and no setup dialog;
// written as the Config.ini of an application's user folder.
#include "tests/support/KTestSupport.h"

#include <filesystem>

inline void KWriteBenchConfig(const std::filesystem::path& userFolder)
{
    KWriteFileText(userFolder / "Config" / "Config.ini",
                   "ShowInitialSetup: false\r\n[Video]\r\nFullscreen: false\r\nVSync: false\r\n"
                   "WidthWindowed: 1280\r\nHeightWindowed: 720\r\nFixedAspectRatio: 0\r\n");
}
