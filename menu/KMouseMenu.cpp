/*
 * Edits a private copy of the application's mouse scalar and writes it back only through Apply.
 * Create loads the copy and builds the Back button and the spinner, left and right events move the
 * copy and redraw its text, and leaving hands Apply to KLeaveOptionMenu as the action to run on a
 * yes. The item constants follow the order in which Create adds the items, so both must change
 * together.
 */
#include "menu/KMouseMenu.h"

#include "core/KApplication.h"
#include "input/KInputMgr.h"
#include "menu/KMenuMgr.h"
#include "menu/KOptionMenu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
const char* const kSection = "MouseMenu";
constexpr int kBack = 0, kSpeed = 1;
// kInside lies just short of kLimit, so a speed within 0.005 of an end counts as already there and
// is not stepped again. A step that would overshoot is cut: from 4.9, right gives min(5.15, 5) =
// 5.
constexpr float kStep = 0.25f, kLimit = 5.0f, kInside = 4.995f;
} // namespace

KMouseMenu* KMouseMenu::Create()
{
    auto* menu = new KMouseMenu();
    menu->Callback = OnEvent;
    menu->HandlesCancel = true;
    const float scalar = KApplication::Get()->MouseScalar;
    // clamp lets NaN through, because comparisons with it are false, so a non-finite setting
    // becomes 0 first. A stored 7.5 loads as 5.
    menu->Speed = std::isfinite(scalar) ? std::clamp(scalar, -kLimit, kLimit) : 0.0f;
    menu->AddButton(kSection, "Back", 512.0f, 576.0f);
    menu->AddButtonText(std::string(), 512.0f, 320.0f, KMenuHorizontalSpinner)->Id = KName("Spinner_MouseSpeed");
    menu->UpdateText();
    return menu;
}

void KMouseMenu::UpdateText()
{
    if (KMenuElement* item = GetItem(kSpeed)) {
        char value[32];
        snprintf(value, sizeof(value), ": %+4.2f >", double(Speed));
        item->SetText("< " + Text(kSection, "MouseSpeed") + value);
    }
}

void KMouseMenu::Apply(KMenu* menu)
{
    auto& self = *static_cast<KMouseMenu*>(menu);
    KApplication::Get()->MouseScalar = self.Speed;
    // The setting is stored with or without an input manager; one that exists gets the new speed
    // at once.
    if (KInputMgr::Exists())
        KInputMgr::Instance().SetMouseScalar(self.Speed);
    KMenuMgr::Instance().Pop();
}

int KMouseMenu::OnEvent(KMenu* menu, int32_t code, void*)
{
    auto& self = *static_cast<KMouseMenu*>(menu);
    switch (code) {
    case KMenuEventLeft:
    case KMenuEventRight:
        self.Changed = true;
        if (self.Selected == kSpeed) {
            if (code == KMenuEventLeft && self.Speed > -kInside)
                self.Speed = std::max(self.Speed - kStep, -kLimit);
            else if (code == KMenuEventRight && self.Speed < kInside)
                self.Speed = std::min(self.Speed + kStep, kLimit);
            self.UpdateText();
        }
        break;
    case KMenuEventAccept:
        if (self.Selected == kBack)
            KLeaveOptionMenu(menu, self.Changed, kSection, Apply);
        break;
    case KMenuEventCancel: KLeaveOptionMenu(menu, self.Changed, kSection, Apply); break;
    default: break;
    }
    return 0;
}
