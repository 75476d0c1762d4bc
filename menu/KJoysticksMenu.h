#pragma once
// KJoysticksMenu: one button per game controller found, and "None"; choosing
// one selects it (None deselects every controller), stores its name as the
// Controller setting and closes the menu.
#include "menu/KMenu.h"

class KJoysticksMenu : public KMenu {
public:
    static KJoysticksMenu* Create();

    static constexpr int BackItem = 0;
    int32_t ControllerCount = 0;

private:
    static int OnEvent(KMenu* menu, int32_t code, void* data);
    void Choose(int item);
};
