/*
 * Presents one server entry and joins it on request. Create copies the entry into the menu and
 * lays out the buttons, name, address and properties; OnEvent joins from the stored copy, so the
 * lobby's list is not consulted again.
 */
#include "menu/KServerDetailsMenu.h"

#include "content/KStrings.h"
#include "menu/KMenuMgr.h"
#include "net/KLobby.h"

#include <cstdio>

namespace {
const char* const kSection = "ServerDetails";
constexpr float kPropertyScale = 0.75f;
// Create adds the two buttons before the labels, which makes these positions hold however many
// properties follow.
enum Item { kJoin = 0, kBack = 1 };
} // namespace

std::string KServerDetailsMenu::FormatAddress(const KNetAddress& address)
{
    char text[32];
    snprintf(text, sizeof text, "(%d.%d.%d.%d)", address.Ip[0], address.Ip[1], address.Ip[2], address.Ip[3]);
    return text;
}

KServerDetailsMenu* KServerDetailsMenu::Create(const KServerEntry& entry)
{
    auto* menu = new KServerDetailsMenu();
    menu->Callback = OnEvent;
    menu->Entry = entry;
    menu->AddButton(kSection, "Join", 512.0f, 576.0f);
    menu->AddButton(kSection, "Back", 512.0f, 640.0f);
    menu->AddLabelText(entry.Name, 512.0f, 160.0f);
    menu->AddLabelText(FormatAddress(entry.Address), 512.0f, 224.0f);
    // The row step shrinks by the same factor as the property text, so the spacing stays in
    // proportion.
    const float step = kPropertyScale * LineHeight();
    float y = 288.0f;
    for (const auto& [key, value] : entry.Properties) {
        const std::string label = KStrings::Instance().Lookup("Porter", "", key.c_str());
        menu->AddLabelText(label + ": " + value.first, 512.0f, y)->SetScale(kPropertyScale);
        y += step;
    }
    return menu;
}

int KServerDetailsMenu::OnEvent(KMenu* menu, int32_t code, void*)
{
    auto& self = *static_cast<KServerDetailsMenu*>(menu);
    if (code != KMenuEventAccept)
        return 0;
    if (self.Selected == kJoin)
        KLobby::Instance().JoinServer(self.Entry);
    // Joining and going back both close the menu; an accept on a label does nothing.
    if (self.Selected == kJoin || self.Selected == kBack)
        KMenuMgr::Instance().Pop();
    return 0;
}
