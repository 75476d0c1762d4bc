// The engine's menu factories.
#include "core/KApplication.h"

#include "menu/KAboutMenu.h"
#include "menu/KAudioMenu.h"
#include "menu/KBindingsMenu.h"
#include "menu/KConfirmationMenu.h"
#include "menu/KControlGroupsMenu.h"
#include "menu/KControlsMenu.h"
#include "menu/KGameOptionsMenu.h"
#include "menu/KJoysticksMenu.h"
#include "menu/KMenuMgr.h"
#include "menu/KMouseMenu.h"
#include "menu/KOptionsMenu.h"
#include "menu/KPauseMenu.h"
#include "menu/KServerBrowserMenu.h"
#include "menu/KServerDetailsMenu.h"
#include "menu/KServerHostMenu.h"
#include "menu/KTitleMenu.h"
#include "menu/KUpdateMenu.h"
#include "menu/KVideoMenu.h"

// Builds the engine's menu screens. Each factory passes its arguments to the Create of one menu
// class and returns the result as a plain KMenu, except for the confirmation menu, which keeps its
// own type. A factory shows nothing: its caller pushes the menu, as BeginSession does with the
// title menu. ShowUpdateWaitingMenu does both steps and shares the pointer with the patch check
// through UpdateWaitingMenu.
KMenu* KApplication::CreateTitleMenu() { return KTitleMenu::Create(); }
KMenu* KApplication::CreatePauseMenu() { return KPauseMenu::Create(); }
KMenu* KApplication::CreateControlsMenu() { return KControlsMenu::Create(); }
KMenu* KApplication::CreateControlGroupsMenu() { return KControlGroupsMenu::Create(); }
KMenu* KApplication::CreateJoysticksMenu() { return KJoysticksMenu::Create(); }
KMenu* KApplication::CreateMouseMenu() { return KMouseMenu::Create(); }
KMenu* KApplication::CreateOptionsMenu() { return KOptionsMenu::Create(); }
KMenu* KApplication::CreateAboutMenu() { return KAboutMenu::Create(); }
KMenu* KApplication::CreateVideoMenu() { return KVideoMenu::Create(); }
KMenu* KApplication::CreateAudioMenu() { return KAudioMenu::Create(); }
KMenu* KApplication::CreateGameOptionsMenu() { return KGameOptionsMenu::Create(); }
KConfirmationMenu* KApplication::CreateConfirmationMenu(bool hasCancel) { return KConfirmationMenu::Create(hasCancel); }
KMenu* KApplication::CreateBindingsMenu(KNameId group, KNameId control) { return KBindingsMenu::Create(group, control); }
KMenu* KApplication::CreateUpdateWaitingMenu() { return KUpdateWaitingMenu::Create(); }
KMenu* KApplication::CreateServerBrowserMenu() { return KServerBrowserMenu::Create(); }
KMenu* KApplication::CreateServerHostMenu() { return KServerHostMenu::Create(); }
KMenu* KApplication::CreateServerDetailsMenu(const KServerEntry& entry) { return KServerDetailsMenu::Create(entry); }

void KApplication::ShowUpdateWaitingMenu()
{
    // A remembered screen blocks a second one until ShowServiceUnreachable or other code clears
    // the pointer. With the menus inactive the pointer stays null, and PollPatchCheck then keeps
    // quiet about an unreachable service.
    if (UpdateWaitingMenu || !KMenuMgr::Instance().IsActive())
        return;
    // Remembered as well as pushed, because the push may wait in the menus' queue: PollPatchCheck
    // holds its answer back until this very pointer is the top menu.
    UpdateWaitingMenu = CreateUpdateWaitingMenu();
    KMenuMgr::Instance().Push(UpdateWaitingMenu);
}
