#include "menu/KAboutMenu.h"

#include "content/KStrings.h"
#include "core/KApplication.h"
#include "menu/KMessageMenu.h"
#include "menu/KMenuMgr.h"
#include "platform/KPlatformSystem.h"

namespace {
const char* const kSection = "AboutMenu";
constexpr int kSite = 1;
constexpr int kBack = 2;
} // namespace

KAboutMenu* KAboutMenu::Create()
{
    auto* menu = new KAboutMenu();
    menu->Callback = OnEvent;
    menu->AddLabel(kSection, "PlaceholderText", 512.0f, 192.0f);
    menu->AddButton(kSection, "SiteButton", 512.0f, 256.0f);
    menu->AddButton(kSection, "Back", 512.0f, 576.0f);
    return menu;
}

int KAboutMenu::OnEvent(KMenu* menu, int32_t code, void*)
{
    // Back is lit from the start: it is the safe choice, and what Accept on
    // the text above the buttons has always done.
    if (code == KMenuEventShown)
        menu->Selected = kBack;
    if (code != KMenuEventAccept)
        return 0;
    if (menu->Selected != kSite) {
        KMenuMgr::Instance().Pop();
        return 0;
    }
    KApplication& app = *KApplication::Get();
    if (app.Fullscreen)
        app.ToggleFullscreen();
    const char* url = app.GetWebSiteUrl();
    // Without a browser (or with an address it refuses) the button would seem
    // dead; the address on screen lets the player open it elsewhere.
    if (!KPlatform::OpenUrl(url))
        KMenuMgr::Instance().Push(
            KMessageMenu::Create(KStrings::FormatText(Text(kSection, "SiteUnavailable"), url), kSection, "Back"));
    return 0;
}
