#pragma once
// The game's menus: its title menu (the engine's, with the title picture
// shown while it is the top of the stack) and the three joke menus between
// New Game and play. Every answer in a joke menu leads on to the next; only
// leaving the third by an answer starts a game, and Back (or Cancel) steps
// back one menu at a time.
#include "menu/KMenu.h"

class KTitleMenu;

class JokeMenu : public KMenu {
public:
    // Menu 1, 2 or 3, its texts from the "FlumeMenus" table.
    static JokeMenu* Create(int number);

    int Number = 1;

private:
    static int OnEvent(KMenu* menu, int32_t code, void* data);
};

// The engine's title menu whose events also show and hide the title picture.
KTitleMenu* CreateGameTitleMenu();
