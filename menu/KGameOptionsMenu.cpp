#include "menu/KGameOptionsMenu.h"

#include "menu/KOptionMenu.h"

KGameOptionsMenu* KGameOptionsMenu::Create()
{
    auto* menu = new KGameOptionsMenu();
    menu->Callback = OnEvent;
    menu->HandlesCancel = true;
    menu->AddButton("GameOptionsMenu", "Back", 512.0f, 576.0f);
    return menu;
}

int KGameOptionsMenu::OnEvent(KMenu* menu, int32_t code, void*)
{
    if (code == KMenuEventCancel || (code == KMenuEventAccept && menu->Selected == 0))
        KLeaveOptionMenu(menu, false, "GameOptionsMenu", nullptr);
    return 0;
}
