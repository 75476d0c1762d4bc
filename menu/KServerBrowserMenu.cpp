/*
 * Shows the lobby's server list a page at a time and lets the player host, disconnect, refresh or
 * open an entry. Rebuild is the centre: it discards the items and recreates them from the lobby's
 * present data, and the lobby callback, page turns, a confirmed disconnect, uncovering and a state
 * change noticed while drawing all lead to it. Page and RowCount describe the rows last built, and
 * Activate uses them to turn a selected item back into a server. The lobby callback holds a bare
 * pointer to the menu, so the closing event has to clear it.
 */
#include "menu/KServerBrowserMenu.h"

#include "core/KApplication.h"
#include "menu/KConfirmationMenu.h"
#include "menu/KMenuMgr.h"
#include "net/KLobby.h"

#include <algorithm>
#include <cstdio>

namespace {

const char* const kSection = "ServerBrowser";
constexpr float kTopRow = 96.0f;
constexpr float kBottomRow = 672.0f;
constexpr float kFirstEntryY = 176.0f;
constexpr float kRowScale = 0.75f;

// Activate switches on these positions, so they must match the order in which Rebuild adds the
// items. Server rows start at FirstRow, which is 6 because these six come first.
enum Item { kHost = 0, kRefresh = 1, kBack = 2, kPrevPage = 3, kNextPage = 4, kPageIndicator = 5 };

} // namespace

KServerBrowserMenu* KServerBrowserMenu::Create()
{
    auto* menu = new KServerBrowserMenu();
    menu->Callback = OnEvent;
    // The entry passed in is ignored, since Rebuild reads the whole list again.
    KLobby::Instance().SetServerCallback([menu](const KServerEntry*) { menu->Rebuild(); });
    menu->Rebuild();
    return menu;
}

void KServerBrowserMenu::Rebuild()
{
    KLobby& lobby = KLobby::Instance();
    const std::vector<KServerEntry>& servers = lobby.GetServers();
    const int pages = PageCount(servers.size());
    // The list may have shrunk since the last rebuild. PageCount gives at least 1, so the upper
    // bound is not below 0, as clamp requires.
    Page = std::clamp(Page, 0, pages - 1);
    // Kept so that the draw event can notice when the Host or Disconnect caption no longer fits
    // the lobby's state.
    ShownState = lobby.GetState();
    DeleteItems();

    AddButton(kSection, ShownState != KLobby::Idle ? "Disconnect" : "Host", 192.0f, kTopRow);
    AddButton(kSection, "Refresh", 512.0f, kTopRow);
    AddButton(kSection, "Back", 832.0f, kTopRow);
    // Under Host and Back: navigation compares one axis only, so any other
    // column would come between Host, Refresh and Back.
    AddButton(kSection, "PrevPage", 192.0f, kBottomRow);
    AddButton(kSection, "NextPage", 832.0f, kBottomRow);
    char indicator[32];
    snprintf(indicator, sizeof indicator, "%d / %d", Page + 1, pages);
    AddLabelText(indicator, 512.0f, kBottomRow);

    // The clamped Page keeps first within the list size, so last - first cannot wrap. With 30
    // servers on Page 2 the range is 24 to 30, six rows; with 12 servers on Page 1 it is 12 to 12,
    // no rows.
    const size_t first = size_t(Page) * RowsPerPage;
    const size_t last = std::min(servers.size(), first + RowsPerPage);
    const float step = kRowScale * LineHeight();
    RowCount = int(last - first);
    for (size_t i = first; i < last; ++i)
        AddButtonText(servers[i].Name, 512.0f, kFirstEntryY + float(i - first) * step)->SetScale(kRowScale);

    // The request counter keeps "NoResults" away until a list has been asked for at least once.
    if (lobby.IsWaitingForList())
        AddLabel(kSection, "Waiting", 512.0f, 608.0f);
    else if (servers.empty() && lobby.GetListRequestCounter() > 0)
        AddLabel(kSection, "NoResults", 512.0f, 608.0f);
    // A rebuild can leave fewer rows than before, so a selection past the end returns to the first
    // item.
    if (Selected >= Items.Count())
        Selected = 0;
}

void KServerBrowserMenu::OnDisconnectConfirmed(KMenu* owner)
{
    KLobby::Instance().LeaveLobby();
    static_cast<KServerBrowserMenu*>(owner)->Rebuild();
}

void KServerBrowserMenu::TurnPage(int step)
{
    const int pages = PageCount(KLobby::Instance().GetServers().size());
    // In C++ the remainder keeps the sign of the left side, so pages is added before the second
    // one. With 3 pages, stepping back from 0 gives (-1 + 3) % 3 = 2.
    Page = ((Page + step) % pages + pages) % pages;
    Rebuild();
}

void KServerBrowserMenu::Activate(int item)
{
    KApplication& app = *KApplication::Get();
    KMenuMgr& manager = KMenuMgr::Instance();
    switch (item) {
    case kHost:
        if (KLobby::Instance().GetState() != KLobby::Idle) {
            if (KConfirmationMenu* confirm = app.CreateConfirmationMenu(false)) {
                confirm->SetPrompt(Text(kSection, "ConfirmDisconnect"));
                confirm->SetActions(OnDisconnectConfirmed, nullptr, this);
                manager.Push(confirm);
            }
        } else {
            manager.Push(app.CreateServerHostMenu());
        }
        break;
    case kRefresh:
        Page = 0;
        app.JoinSession();
        Rebuild();
        break;
    case kBack: manager.Pop(); break;
    case kPrevPage: TurnPage(-1); break;
    case kNextPage: TurnPage(1); break;
    default: {
        const std::vector<KServerEntry>& servers = KLobby::Instance().GetServers();
        // Item 8 on Page 1 is server 2 + 12 = 14. The page indicator, item 5, also arrives here;
        // its subtraction gives a meaningless index, which the item >= FirstRow test below
        // rejects.
        const size_t index = size_t(item - FirstRow) + size_t(Page) * RowsPerPage;
        if (item >= FirstRow && item < FirstRow + RowCount && index < servers.size())
            manager.Push(app.CreateServerDetailsMenu(servers[index]));
        break;
    }
    }
}

int KServerBrowserMenu::OnEvent(KMenu* menu, int32_t code, void*)
{
    auto& self = *static_cast<KServerBrowserMenu*>(menu);
    switch (code) {
    case KMenuEventAccept: self.Activate(self.Selected); break;
    case KMenuEventUncovered: self.Rebuild(); break;
    case KMenuEventDraw:
        if (KLobby::Instance().GetState() != self.ShownState)
            self.Rebuild();
        break;
    case KMenuEventClosing:
        if (KLobby::Exists())
            KLobby::Instance().SetServerCallback(nullptr);
        break;
    default: break;
    }
    return 0;
}
