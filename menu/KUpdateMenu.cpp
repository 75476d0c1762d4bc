/*
 * Holds two menus for an update check: one shows the outcome, the other an animated text while
 * waiting. The outcome menu identifies its buttons by Id, since their number depends on the
 * result. The waiting menu prepares four texts in Create and, on each draw, picks one by the
 * application's clock. When it closes it asks the application to forget it.
 */
#include "menu/KUpdateMenu.h"

#include "content/KStrings.h"
#include "core/KApplication.h"
#include "menu/KMenuMgr.h"

#include <cmath>

namespace {
const char* const kSection = "UpdateMenu";
} // namespace

KUpdateMenu* KUpdateMenu::Create(bool updateAvailable, const std::string& releaseName, bool choked)
{
    auto* menu = new KUpdateMenu();
    menu->Callback = OnEvent;
    menu->HandlesCancel = true;
    menu->UpdateAvailable = updateAvailable;
    const float lh = LineHeight();
    std::string message = updateAvailable
                              ? KStrings::FormatText(Text(kSection, "UpdateAvailable"), releaseName.c_str())
                              : Text(kSection, "NoUpdateAvailable");
    // The choked notice matters only alongside an update. It is appended to the same label, so the
    // message stays item 0 and the first button item 1.
    if (updateAvailable && choked)
        message += "\n\n" + Text(kSection, "UpdateChoked");
    menu->AddLabelText(message, 512.0f, 384.0f - 2.0f * lh);
    if (updateAvailable) {
        menu->AddButton(kSection, "RestartNow", 512.0f, 384.0f + lh)->Id = KName("RestartNow");
        menu->AddButton(kSection, "RestartLater", 512.0f, 384.0f + 2.0f * lh)->Id = KName("BackOrRestartLater");
    } else {
        menu->AddButton(kSection, "Back", 512.0f, 384.0f + lh)->Id = KName("BackOrRestartLater");
    }
    return menu;
}

int KUpdateMenu::OnEvent(KMenu* menu, int32_t code, void*)
{
    static const KFixedName restartNow("RestartNow");
    switch (code) {
    case KMenuEventShown: menu->Selected = 1; break; // the first button, below the message
    // That is index 2 with an update and 1 without, in both cases the button that does not
    // restart.
    case KMenuEventCancel: menu->Selected = menu->Items.Count() - 1; break;
    case KMenuEventAccept:
        if (const KMenuElement* item = menu->GetSelectedItem()) {
            KMenuMgr::Instance().Pop();
            if (item->Id == restartNow)
                KApplication::Get()->RequestQuit();
        }
        break;
    default: break;
    }
    return 0;
}

KUpdateWaitingMenu* KUpdateWaitingMenu::Create()
{
    auto* menu = new KUpdateWaitingMenu();
    menu->Callback = OnEvent;
    menu->HandlesCancel = true; // it stays until the answer replaces it
    const std::string checking = Text("UpdateWaiting", "Checking");
    // Texts[n] ends in n dots, so the result of DotCount serves directly as the index.
    for (int dots = 0; dots < 4; ++dots)
        menu->Texts[dots] = checking + std::string(size_t(dots), '.');
    menu->AddLabelText(menu->Texts[3], 512.0f, 384.0f); // the longest first: later texts fit its storage
    return menu;
}

int KUpdateWaitingMenu::DotCount(float realTime)
{
    // The count advances four times a second: at 1.3 seconds floor(5.2) is 5, and 5 mod 4 gives 1
    // dot. A time that is not finite gives 0, because converting it to int would be undefined.
    const float quarters = std::floor(realTime * 4.0f);
    return std::isfinite(quarters) ? int(std::fmod(quarters, 4.0f)) : 0;
}

int KUpdateWaitingMenu::OnEvent(KMenu* menu, int32_t code, void*)
{
    auto& self = *static_cast<KUpdateWaitingMenu*>(menu);
    // Peek may give null, so the menu can draw and close without an application; drawing then uses
    // time 0.
    KApplication* app = KApplication::Peek();
    if (code == KMenuEventClosing && app)
        app->ForgetUpdateWaitingMenu(menu);
    if (code != KMenuEventDraw)
        return 0;
    const int dots = DotCount(app ? app->RealTime : 0.0f);
    // ShownDots starts at -1, which equals no dot count, so the first draw sets the text. After
    // that the item is touched only when the count changes.
    if (dots == self.ShownDots || self.Items.IsEmpty())
        return 0;
    self.ShownDots = dots;
    self.Items[0]->SetText(self.Texts[dots]);
    return 0;
}
