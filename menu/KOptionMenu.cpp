/*
 * Decides how an option menu closes: at once when nothing was edited, otherwise through a
 * confirmation that receives the caller's apply action, KCloseOwner and the menu itself as owner.
 */
#include "menu/KOptionMenu.h"

#include "core/KApplication.h"
#include "menu/KMenuMgr.h"

void KCloseOwner(KMenu*) { KMenuMgr::Instance().Pop(); }

void KLeaveOptionMenu(KMenu* menu, bool changed, const char* section, KConfirmationMenu::Action apply)
{
    KMenuMgr& manager = KMenuMgr::Instance();
    if (!changed) {
        manager.Pop();
        return;
    }
    KConfirmationMenu* confirm = KApplication::Get()->CreateConfirmationMenu(true);
    // With no confirmation to show, the edits are dropped and the menu still closes.
    if (!confirm) {
        manager.Pop();
        return;
    }
    confirm->SetPrompt(KMenu::Text(section, "ConfirmChanges"));
    confirm->SetActions(apply, KCloseOwner, menu);
    manager.Push(confirm);
}
