/*
 * Builds a menu whose item order, message first and button second, is what the callback's fixed
 * selection index relies on.
 */
#include "menu/KMessageMenu.h"

#include "menu/KMenuMgr.h"

KMessageMenu* KMessageMenu::Create(const std::string& message, const char* section, const char* backKey)
{
    auto* menu = new KMessageMenu();
    menu->Callback = OnEvent;
    const float lh = LineHeight();
    menu->AddLabelText(message, 512.0f, 384.0f - 2.0f * lh);
    menu->AddButton(section, backKey, 512.0f, 384.0f + lh);
    return menu;
}

// Pop only queues a command, so the menu is still alive when this returns.
int KMessageMenu::OnEvent(KMenu* menu, int32_t code, void*)
{
    if (code == KMenuEventShown)
        menu->Selected = 1; // Back, below the message
    else if (code == KMenuEventAccept)
        KMenuMgr::Instance().Pop();
    return 0;
}
