#pragma once
// KMouseMenu: the mouse speed, -5..5 in steps of 0.25; 0 is the mouse's own
// speed, v > 0 multiplies it by v + 1 and v < 0 divides it by 1 - v.
#include "menu/KMenu.h"

class KMouseMenu : public KMenu {
public:
    static KMouseMenu* Create();
    static void Apply(KMenu* menu);

    bool Changed = false;
    float Speed = 0.0f;

private:
    static int OnEvent(KMenu* menu, int32_t code, void* data);
    void UpdateText();
};
