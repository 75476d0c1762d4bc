#pragma once
// The pattern every option menu shares: it edits copies of its settings, and
// leaving it (Back or Cancel) closes it at once when nothing changed, or asks
// "ConfirmChanges" first: Yes applies the copies (and closes the menu), No
// throws them away (and closes it), Cancel returns to the menu.
#include "menu/KConfirmationMenu.h"

// Leaves menu as above; section names the prompt's section, apply is the yes action.
void KLeaveOptionMenu(KMenu* menu, bool changed, const char* section, KConfirmationMenu::Action apply);
// The no action of the pattern: closes the owner untouched.
void KCloseOwner(KMenu* owner);
