/*
 * Lists the controllers found after a fresh start of input and turns the chosen row into a
 * selection. Create lays the rows out so that item k + 1 is controller k, and Choose undoes that
 * shift. Every Accept ends by closing the menu, whether or not something was chosen.
 */
#include "menu/KJoysticksMenu.h"

#include "core/KApplication.h"
#include "input/KInputMgr.h"
#include "menu/KMenuMgr.h"

namespace {
const char* const kSection = "JoysticksMenu";
} // namespace

KJoysticksMenu* KJoysticksMenu::Create()
{
    RefreshInput();
    auto* menu = new KJoysticksMenu();
    menu->Callback = OnEvent;
    KInputMgr& input = KInputMgr::Instance();
    const std::vector<KJoystickInfo> joysticks = input.GetJoysticks();
    const int selected = input.GetSelectedJoystick();
    const std::string mark = " " + Text(kSection, "Selected");
    const float row = 0.5f * LineHeight();

    KMenuElement* back = menu->AddButton(kSection, "Back", 48.0f, 720.0f);
    back->SetAlignment(6);
    menu->ControllerCount = int32_t(joysticks.size());
    // Runs one past the last controller to add "None": two controllers give items 1 and 2, and
    // "None" is item 3.
    for (int k = 0; k <= menu->ControllerCount; ++k) {
        const bool none = k == menu->ControllerCount;
        std::string text = none ? Text(kSection, "None") : joysticks[size_t(k)].device.InstanceName;
        // A selection outside the list marks "None", so exactly one row carries the mark.
        const bool isSelected = none ? (selected < 0 || selected >= menu->ControllerCount) : k == selected;
        if (isSelected)
            text += mark;
        KMenuElement* item = menu->AddButtonText(text, 48.0f, 144.0f + float(k) * row);
        item->SetAlignment(1);
        item->SetScale(0.5f);
    }
    // Added last, because a label before the rows would shift their indices.
    menu->AddLabel(kSection, "Devices", 48.0f, 48.0f)->SetAlignment(1);
    return menu;
}

void KJoysticksMenu::Choose(int item)
{
    KApplication& app = *KApplication::Get();
    KInputMgr& input = KInputMgr::Instance();
    // "None" names the place after the last controller, which selects nothing.
    input.SelectJoystick(item - 1);
    app.Controller = input.GetSelectedJoystickName();
    // Choosing a controller leaves this flag as it was.
    if (input.GetSelectedJoystick() < 0)
        app.UsePreferredController = false;
}

int KJoysticksMenu::OnEvent(KMenu* menu, int32_t code, void*)
{
    auto& self = *static_cast<KJoysticksMenu*>(menu);
    if (code != KMenuEventAccept)
        return 0;
    // Back fails this test and goes straight to Pop.
    if (self.Selected >= 1 && self.Selected <= self.ControllerCount + 1)
        self.Choose(self.Selected);
    KMenuMgr::Instance().Pop();
    return 0;
}
