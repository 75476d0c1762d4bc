#pragma once
// KGameOptionsMenu: the game's own options; the engine's has none, only Back.
#include "menu/KMenu.h"

class KGameOptionsMenu : public KMenu {
public:
    static KGameOptionsMenu* Create();

private:
    static int OnEvent(KMenu* menu, int32_t code, void* data);
};
