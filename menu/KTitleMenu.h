#pragma once
// KTitleMenu: the bottom of the stack whenever no game runs. New Game, the
// server browser (when the game wants matchmaking), Options, Check for
// Updates (when the game wants patch checks) and Exit (unless in demo mode),
// under the game's name.
#include "menu/KMenu.h"

class KTitleMenu : public KMenu {
public:
    static KTitleMenu* Create();

    // Set by the exit confirmation's Yes; acted on when this menu is uncovered.
    bool ExitRequested = false;

private:
    static int OnEvent(KMenu* menu, int32_t code, void* data);
    static void OnExitConfirmed(KMenu* owner);
    void Activate(KNameId item);
    void DrawTitle() const;
};
