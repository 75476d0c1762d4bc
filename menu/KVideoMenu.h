#pragma once
// KVideoMenu: resolution, fullscreen, vertical sync and screen rotation, as
// copies applied through the display-mode change after confirmation.
//
// The resolutions are the display modes the system reports, plus the current
// fullscreen size when it is not among them: headless and virtual displays
// report one mode or none, and the menu must still offer the size in use.
#include "core/window/KDisplayModes.h"
#include "menu/KMenu.h"

#include <vector>

class KVideoMenu : public KMenu {
public:
    static KVideoMenu* Create();
    static void Apply(KMenu* menu);
    // "W:H" reduced by the greatest common divisor, 8:5 shown as 16:10.
    static void AspectRatio(int32_t width, int32_t height, int32_t& x, int32_t& y);

    static constexpr int BackItem = 0, ResolutionItem = 1, FullscreenItem = 2, VSyncItem = 3, TateItem = 4;

    bool Changed = false;
    std::vector<KDisplayModeSize> Modes;
    int32_t ModeIndex = 0;
    bool Fullscreen = false;
    bool VSync = false;
    int32_t Tate = 0;

private:
    static int OnEvent(KMenu* menu, int32_t code, void* data);
    void Step(int index, int32_t direction);
    void UpdateTexts();
};
