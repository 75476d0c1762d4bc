#pragma once
// The real game on the built content packages, wherever the test runs from,
// and by default without the title menu that would pause and darken the
// scene: the tests start a game themselves, as the last joke menu would.
#include "content/KStreamMgr.h"
#include "game/GameApplication.h"

#include <string>

class PackagedGame : public GameApplication {
public:
    // Off for the play tests, which start a game straight away as the last
    // joke menu would; on for the tests of the game's menus.
    bool WithTitleMenu = false;
    KMenu* CreateTitleMenu() override { return WithTitleMenu ? GameApplication::CreateTitleMenu() : nullptr; }

    void RegisterContentSources() override
    {
        for (const char* name : {"Engine.npk", "Flume.npk", "FlumeHeavy.npk", "FlumeVersion.npk"})
            KStreamMgr::Instance().AddPackage((std::string(KILN_PACKAGES_DIR) + "/" + name).c_str());
    }
};
