#include "menu/KAboutMenu.h"

#include "core/KApplication.h"
#include "menu/KMenuMgr.h"
#include "platform/KPlatformSystem.h"

namespace {
const char* const kSection = "AboutMenu";
constexpr int kSite = 1;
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
    if (code != KMenuEventAccept)
        return 0;
    if (menu->Selected != kSite) {
        KMenuMgr::Instance().Pop();
        return 0;
    }
    KApplication& app = *KApplication::Get();
    if (app.Fullscreen)
        app.ToggleFullscreen();
    KPlatform::OpenUrl(app.GetWebSiteUrl());
    return 0;
}
