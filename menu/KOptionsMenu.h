#pragma once
// KOptionsMenu: the options tree's root: Game, Video, Audio, Controls, About, Back.
#include "menu/KMenu.h"

class KOptionsMenu : public KMenu {
public:
    static KOptionsMenu* Create();

private:
    static int OnEvent(KMenu* menu, int32_t code, void* data);
};
