/*
 * Offers three submenus and a way back, picking the action by the selected index alone.
 */
#include "menu/KControlsMenu.h"

#include "core/KApplication.h"
#include "menu/KMenuMgr.h"

KControlsMenu* KControlsMenu::Create()
{
    RefreshInput();
    auto* menu = new KControlsMenu();
    menu->Callback = OnEvent;
    const float lh = LineHeight();
    const char* keys[] = {"Bindings", "Mouse", "Joysticks", "Back"};
    // The offsets -1.5 to 1.5 centre the four lines on y 384: a line height of 40 gives 324, 364,
    // 404 and 444.
    for (int k = 0; k < 4; ++k)
        menu->AddButton("ControlsMenu", keys[k], 512.0f, 384.0f + (float(k) - 1.5f) * lh);
    return menu;
}

int KControlsMenu::OnEvent(KMenu* menu, int32_t code, void*)
{
    if (code != KMenuEventAccept)
        return 0;
    KApplication& app = *KApplication::Get();
    KMenuMgr& manager = KMenuMgr::Instance();
    // The cases follow the order of keys in Create; change both together.
    switch (menu->Selected) {
    case 0: manager.Push(app.CreateControlGroupsMenu()); break;
    case 1: manager.Push(app.CreateMouseMenu()); break;
    case 2: manager.Push(app.CreateJoysticksMenu()); break;
    case 3: manager.Pop(); break;
    default: break;
    }
    return 0;
}
