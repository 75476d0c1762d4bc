/*
 * Wraps the engine's title menu callback and builds the chain of joke menus. The wrapper reaches
 * the engine through one shared pointer, which CreateGameTitleMenu sets before it installs the
 * wrapper. A joke menu carries its number, and its event handler uses that to push the next menu
 * or to start the game.
 */
#include "game/GameMenus.h"

#include "content/KStrings.h"
#include "game/GameApplication.h"
#include "game/PictureQuad.h"
#include "menu/KMenuMgr.h"
#include "menu/KTitleMenu.h"

#include <string>

namespace {

const KFixedName kBackButton("BackButton");
constexpr float kAnchorX = 512.0f;
const float kAnswerY[3] = {320.0f, 384.0f, 448.0f};

std::string JokeText(const std::string& key) { return KStrings::Instance().Lookup("FlumeMenus", "SillyMenus", key.c_str()); }

void ShowTitlePicture(bool on)
{
    GameApplication* game = GameApplication::Peek();
    if (PictureQuad* title = game ? game->GetTitleObject() : nullptr)
        title->Enabled = on;
}

// The engine's title menu callback, taken from the first menu made: the game
// adds to it and passes every event on.
KMenuCallback EngineTitleCallback = nullptr;

int OnGameTitleEvent(KMenu* menu, int32_t code, void* data)
{
    switch (code) {
    case KMenuEventShown:
        // The engine goes first, so the picture ends up on whatever its handler does to it; its
        // result is dropped here, while other events return it.
        EngineTitleCallback(menu, code, data); // returns to the title
        ShowTitlePicture(true);
        return 0;
    case KMenuEventClosing:
    case KMenuEventCovering:
        ShowTitlePicture(false);
        break;
    case KMenuEventUncovered:
        ShowTitlePicture(true);
        break;
    default:
        break;
    }
    return EngineTitleCallback(menu, code, data);
}

} // namespace

JokeMenu* JokeMenu::Create(int number)
{
    auto* menu = new JokeMenu();
    menu->Number = number;
    menu->Callback = OnEvent;
    // Menu 2 reads "SM_2_0" for its heading and "SM_2_1" to "SM_2_3" for its answers.
    const std::string prefix = "SM_" + std::to_string(number) + "_";
    menu->AddLabelText(JokeText(prefix + "0"), kAnchorX, 192.0f);
    for (int answer = 1; answer <= 3; ++answer)
        menu->AddButtonText(JokeText(prefix + std::to_string(answer)), kAnchorX, kAnswerY[answer - 1]);
    // The id is how OnEvent tells Back from an answer.
    menu->AddButtonText(JokeText("Back"), kAnchorX, 576.0f)->Id = kBackButton;
    return menu;
}

int JokeMenu::OnEvent(KMenu* menu, int32_t code, void*)
{
    if (code != KMenuEventAccept)
        return 0;
    // The cast holds because Create installs this callback only on a JokeMenu.
    auto& self = *static_cast<JokeMenu*>(menu);
    KMenuMgr& manager = KMenuMgr::Instance();
    const KMenuElement* item = self.GetSelectedItem();
    if (item && item->Id == kBackButton) {
        manager.Pop();
    } else if (self.Number < 3) {
        // This menu stays beneath the new one, so Back there pops to it.
        manager.Push(Create(self.Number + 1));
    } else {
        manager.CloseAllMenus(0);
        if (GameApplication* game = GameApplication::Peek()) {
            game->RestartGame();
            game->StartNewGame();
        }
    }
    return 0;
}

KTitleMenu* CreateGameTitleMenu()
{
    KTitleMenu* menu = KTitleMenu::Create();
    // Must be read before the line below replaces it; otherwise the wrapper would store itself and
    // call itself without end.
    if (!EngineTitleCallback)
        EngineTitleCallback = menu->Callback;
    menu->Callback = OnGameTitleEvent;
    return menu;
}
