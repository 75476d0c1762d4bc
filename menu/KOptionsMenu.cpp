/*
 * Builds a column of six buttons and turns an accept event into a push of the chosen submenu, or a
 * pop for the last one. The selected index is compared directly with the case numbers in OnEvent,
 * so the order of keys in Create must stay in step with them.
 */
#include "menu/KOptionsMenu.h"

#include "core/KApplication.h"
#include "menu/KMenuMgr.h"

KOptionsMenu* KOptionsMenu::Create()
{
    auto* menu = new KOptionsMenu();
    menu->Callback = OnEvent;
    const float lh = LineHeight();
    const char* keys[] = {"Game", "Video", "Audio", "Controls", "About", "Back"};
    // Subtracting 2.5 centres the six rows on y 384: the first lies 2.5 line heights above it, the
    // last 2.5 below.
    for (int k = 0; k < 6; ++k)
        menu->AddButton("OptionsMenu", keys[k], 512.0f, 384.0f + (float(k) - 2.5f) * lh);
    return menu;
}

int KOptionsMenu::OnEvent(KMenu* menu, int32_t code, void*)
{
    if (code != KMenuEventAccept)
        return 0;
    KApplication& app = *KApplication::Get();
    KMenuMgr& manager = KMenuMgr::Instance();
    switch (menu->Selected) {
    case 0: manager.Push(app.CreateGameOptionsMenu()); break;
    case 1: manager.Push(app.CreateVideoMenu()); break;
    case 2: manager.Push(app.CreateAudioMenu()); break;
    case 3: manager.Push(app.CreateControlsMenu()); break;
    case 4: manager.Push(app.CreateAboutMenu()); break;
    case 5: manager.Pop(); break;
    default: break;
    }
    return 0;
}
