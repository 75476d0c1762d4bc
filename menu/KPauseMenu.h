#pragma once
// KPauseMenu: Resume, Options, and Quit to Title (after confirmation).
#include "menu/KMenu.h"

class KPauseMenu : public KMenu {
public:
    static KPauseMenu* Create();

private:
    static int OnEvent(KMenu* menu, int32_t code, void* data);
    static void OnResetConfirmed(KMenu* owner);
};
