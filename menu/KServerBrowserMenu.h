#pragma once
// KServerBrowserMenu: the games hosted for this game id, twelve to a page.
// Items: Host (reads Disconnect while hosting or joined), Refresh, Back,
// PrevPage, NextPage, the page indicator "page / pages", then a row per
// entry of the page, then "Waiting" while a request is outstanding or
// "NoResults" when a finished one found nothing. Pages wrap at both ends;
// the page count is entries / 12 + 1, so twelve entries make an empty
// second page.
//
// The page is rebuilt from the lobby's list whenever an entry arrives, the
// list ends, the lobby's state changes or the menu comes back to the top; a
// row opens the details of its entry, which take a copy of it.
#include "menu/KMenu.h"

class KServerBrowserMenu : public KMenu {
public:
    static constexpr int RowsPerPage = 12;
    static constexpr int FirstRow = 6;

    static KServerBrowserMenu* Create();
    static int PageCount(size_t entries) { return int(entries / RowsPerPage) + 1; }
    void Rebuild();
    int GetPage() const { return Page; }
    int GetRowCount() const { return RowCount; }

private:
    static int OnEvent(KMenu* menu, int32_t code, void* data);
    static void OnDisconnectConfirmed(KMenu* owner);
    void Activate(int item);
    void TurnPage(int step);

    int Page = 0;
    int RowCount = 0;
    int ShownState = -1;
};
