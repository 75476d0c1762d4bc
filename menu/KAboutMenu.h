#pragma once
// KAboutMenu: a line about the game, a button that opens the maker's web
// site (leaving fullscreen first, so the browser is seen; a message with the
// address when it cannot be opened), and Back.
#include "menu/KMenu.h"

class KAboutMenu : public KMenu {
public:
    static KAboutMenu* Create();

private:
    static int OnEvent(KMenu* menu, int32_t code, void* data);
};
