/*
 * Holds a list of on/off copies of settings and shows each as a spinner. AddSwitch reads a
 * setting's current text, Toggle flips the copy and marks the menu changed, and Apply writes all
 * the copies back, including those not flipped. Accept on Back and the Cancel key leave by the
 * same route.
 */
#include "menu/KGameOptionsMenu.h"

#include "config/KSettings.h"
#include "content/KStrings.h"
#include "menu/KMenuMgr.h"
#include "menu/KOptionMenu.h"

namespace {

const char* const kSection = "GameOptionsMenu";
constexpr float kFirstSwitchY = 320.0f;

} // namespace

KGameOptionsMenu* KGameOptionsMenu::Create()
{
    auto* menu = new KGameOptionsMenu();
    menu->Callback = OnEvent;
    menu->HandlesCancel = true;
    menu->AddButton(kSection, "Back", 512.0f, 576.0f);
    return menu;
}

bool KGameOptionsMenu::AddSwitch(const char* table, const char* section, const char* key)
{
    Switch entry{KName(section ? section : ""), KName(key), KStrings::Instance().Lookup(table, kSection, key)};
    std::string value;
    // Tested before anything is added, so a failure cannot put Switches and Items out of step.
    if (!KSettings::Instance().GetText(entry.Section, entry.Key, value))
        return false;
    // Just the exact text "true" counts as on.
    entry.On = value == "true";
    // With two switches present and a line height of 40, the third stands at 320 + 80 = 400.
    const float y = kFirstSwitchY + float(Switches.size()) * LineHeight();
    Switches.push_back(entry);
    AddButtonText(std::string(), 512.0f, y, KMenuHorizontalSpinner)->Id = KName(std::string("Spinner_") + key);
    UpdateText(Switches.size() - 1);
    return true;
}

void KGameOptionsMenu::UpdateText(size_t index)
{
    const Switch& entry = Switches[index];
    // Back is item 0, hence the shift by one.
    if (KMenuElement* item = GetItem(int(index) + 1))
        item->SetText("< " + entry.Label + ": " + Text(kSection, entry.On ? "On" : "Off") + " >");
}

void KGameOptionsMenu::Toggle(int item)
{
    // Turns away Back, so Left and Right on it do nothing.
    if (item < 1 || size_t(item) > Switches.size())
        return;
    Switches[size_t(item - 1)].On = !Switches[size_t(item - 1)].On;
    Changed = true;
    UpdateText(size_t(item - 1));
}

void KGameOptionsMenu::Apply(KMenu* menu)
{
    for (const Switch& entry : static_cast<KGameOptionsMenu*>(menu)->Switches)
        KSettings::Instance().SetVariable(entry.On ? "true" : "false", entry.Section, entry.Key);
    // Pop takes the menu on top, so a confirmation has to be closed before this runs.
    KMenuMgr::Instance().Pop();
}

// Left, Right and Accept all flip a switch: it has only two states.
int KGameOptionsMenu::OnEvent(KMenu* menu, int32_t code, void*)
{
    auto& self = *static_cast<KGameOptionsMenu*>(menu);
    switch (code) {
    case KMenuEventLeft:
    case KMenuEventRight: self.Toggle(self.Selected); break;
    case KMenuEventAccept:
        if (self.Selected == BackItem)
            KLeaveOptionMenu(menu, self.Changed, kSection, Apply);
        else
            self.Toggle(self.Selected);
        break;
    case KMenuEventCancel: KLeaveOptionMenu(menu, self.Changed, kSection, Apply); break;
    default: break;
    }
    return 0;
}
