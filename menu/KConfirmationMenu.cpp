/*
 * Asks a question for another menu and hands the answer back through two plain function pointers.
 * The asker calls Create, then SetPrompt and SetActions, and pushes the menu; a null action means
 * that answer only closes it.
 */
#include "menu/KConfirmationMenu.h"

#include "menu/KMenuMgr.h"

namespace {
const char* const kSection = "ConfirmationMenu";
}

KConfirmationMenu* KConfirmationMenu::Create(bool hasCancel)
{
    auto* menu = new KConfirmationMenu();
    menu->HasCancel = hasCancel;
    menu->Callback = OnEvent;
    const float lh = LineHeight();
    // Buttons sit a line below y 384 and the prompt a line above. Two buttons at 320 and 704
    // mirror about x 512, as 256 and 768 do when there are three.
    const float y = 384.0f + lh;
    menu->AddButton(kSection, "Yes", hasCancel ? 256.0f : 320.0f, y);
    menu->AddButton(kSection, "No", hasCancel ? 512.0f : 704.0f, y);
    if (hasCancel)
        menu->AddButton(kSection, "Cancel", 768.0f, y);
    menu->Prompt = menu->AddLabelText(std::string(), 512.0f, 384.0f - lh);
    menu->Prompt->SetScale(0.75f);
    return menu;
}

void KConfirmationMenu::SetPrompt(const std::string& text)
{
    if (Prompt)
        Prompt->SetText(text);
}

int KConfirmationMenu::OnEvent(KMenu* menu, int32_t code, void*)
{
    auto& self = *static_cast<KConfirmationMenu*>(menu);
    KMenuMgr& manager = KMenuMgr::Instance();
    switch (code) {
    case KMenuEventShown: self.Selected = self.HasCancel ? CancelItem : NoItem; break;
    case KMenuEventAccept:
        if (self.Selected == YesItem) {
            // Closing comes first, so an action that itself pops or pushes works on the stack
            // without this prompt.
            manager.Pop();
            if (self.YesAction)
                self.YesAction(self.Owner);
        } else if (self.Selected == NoItem) {
            manager.Pop();
            if (self.NoAction)
                self.NoAction(self.Owner);
        } else if (self.Selected == CancelItem && self.HasCancel) {
            manager.Pop();
        }
        break;
    case KMenuEventCancel: // the framework closes the menu
        // With a Cancel item neither action runs here.
        if (!self.HasCancel && self.NoAction)
            self.NoAction(self.Owner);
        break;
    default: break;
    }
    return 0;
}
