/*
 * Offers three buttons around y 384 and acts on accept events: resuming pops the menu, options
 * pushes another, and the title choice asks for confirmation. Only the yes action,
 * OnResetConfirmed, restarts the game and brings up the title menu.
 */
#include "menu/KPauseMenu.h"

#include "core/KApplication.h"
#include "menu/KConfirmationMenu.h"
#include "menu/KMenuMgr.h"

namespace {
const char* const kSection = "PauseMenu";
// These are the positions given by the order of the AddButton calls in Create.
constexpr int kResume = 0, kOptions = 1, kTitle = 2;
} // namespace

KPauseMenu* KPauseMenu::Create()
{
    auto* menu = new KPauseMenu();
    menu->Callback = OnEvent;
    const float lh = LineHeight();
    menu->AddButton(kSection, "Resume", 512.0f, 384.0f - lh);
    menu->AddButton(kSection, "Options", 512.0f, 384.0f);
    menu->AddButton(kSection, "Title", 512.0f, 384.0f + lh);
    return menu;
}

void KPauseMenu::OnResetConfirmed(KMenu*)
{
    KApplication& app = *KApplication::Get();
    app.RestartGame();
    KMenuMgr::Instance().CloseAllMenus(1);
    // The title menu is pushed last, after the old menus have been told to close, so that it is
    // not among them.
    KMenuMgr::Instance().Push(app.CreateTitleMenu());
}

int KPauseMenu::OnEvent(KMenu* menu, int32_t code, void*)
{
    if (code != KMenuEventAccept)
        return 0;
    KApplication& app = *KApplication::Get();
    KMenuMgr& manager = KMenuMgr::Instance();
    switch (menu->Selected) {
    case kResume: manager.Pop(); break;
    case kOptions: manager.Push(app.CreateOptionsMenu()); break;
    case kTitle:
        if (KConfirmationMenu* confirm = app.CreateConfirmationMenu(false)) {
            confirm->SetPrompt(Text(kSection, "ConfirmReset"));
            // Declining needs no work here, so the second action is null; in the option menus it
            // has to close the owner.
            confirm->SetActions(OnResetConfirmed, nullptr, menu);
            manager.Push(confirm);
        }
        break;
    default: break;
    }
    return 0;
}
