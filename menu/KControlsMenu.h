#pragma once
// KControlsMenu: Bindings, Mouse, Joysticks, Back. Opening it lists the input
// devices again, so a controller plugged in since shows up.
#include "menu/KMenu.h"

class KControlsMenu : public KMenu {
public:
    static KControlsMenu* Create();

private:
    static int OnEvent(KMenu* menu, int32_t code, void* data);
};
