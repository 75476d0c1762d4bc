/*
 * Runs one capture prompt from the menu's own draw event: each draw feeds the prompt a single
 * step, and the first result other than Waiting closes the menu. The console key is blocked from
 * Create until the destructor, however the menu ends.
 */
#include "menu/KBindingsMenu.h"

#include "content/KStrings.h"
#include "core/KApplication.h"
#include "input/KControlMgr.h"
#include "menu/KMenuMgr.h"

std::string KControlDisplayName(KNameId group, KNameId control)
{
    // A group that cannot be found takes the "Controls" table, like a group that is not the
    // engine's.
    const KControlGroup* found = KControlMgr::Instance().FindGroup(group);
    const char* table = found && found->engineFrame ? "EngineControls" : "Controls";
    return KStrings::Instance().Lookup(KName(table), group, control);
}

KBindingsMenu::KBindingsMenu(KNameId group, KNameId control) : Group(group), Control(control), Prompt(group, control)
{
}

KBindingsMenu* KBindingsMenu::Create(KNameId group, KNameId control)
{
    auto* menu = new KBindingsMenu(group, control);
    menu->Callback = OnEvent;
    menu->HandlesCancel = true; // Escape is the prompt's own
    if (KApplication* app = KApplication::Peek())
        app->ConsoleKeyBlocked = true;
    RefreshInput();
    const std::string howTo =
        KStrings::FormatText(Text("BindingsMenu", "HowTo"), KControlDisplayName(group, control).c_str());
    menu->AddLabelText(howTo, 512.0f, 128.0f)->SetAlignment(2);
    return menu;
}

KBindingsMenu::~KBindingsMenu()
{
    if (KApplication* app = KApplication::Peek())
        app->ConsoleKeyBlocked = false;
}

void KBindingsMenu::Capture()
{
    if (Done)
        return;
    if (Prompt.Step() == KCaptureResult::Waiting)
        return;
    // Set before Pop, so a draw event that still arrives returns at the test above and does not
    // pop a second menu.
    Done = true;
    KMenuMgr::Instance().Pop();
}

int KBindingsMenu::OnEvent(KMenu* menu, int32_t code, void*)
{
    auto& self = *static_cast<KBindingsMenu*>(menu);
    // One past the last index, so GetSelectedItem gives null.
    if (code == KMenuEventShown)
        self.Selected = self.Items.Count(); // nothing to highlight
    else if (code == KMenuEventDraw)
        self.Capture();
    return 0;
}
