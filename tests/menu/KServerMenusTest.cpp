// The server browser, host and details screens over a lobby on an in-memory
// network, with a hand-made matchmaking server feeding it entries.
#include "menu/KConfirmationMenu.h"
#include "menu/KServerBrowserMenu.h"
#include "menu/KServerDetailsMenu.h"
#include "menu/KServerHostMenu.h"
#include "tests/menu/KMenuTestSupport.h"
#include "tests/net/KLobbyTestSupport.h"

#include <cstdio>

namespace {

// Two clocks run apart here, and a test must move both: Run steps the lobby and the server peer,
// while the base's Settle steps the menu manager. A test that waits for messages must call Run,
// even after Accept has settled the menus.
class KServerMenusTest : public KMenuTest {
protected:
    void SetUp() override
    {
        KMenuTest::SetUp();
        auto lobby = std::make_unique<KLobby>(Network->CreateSocket());
        ASSERT_TRUE(lobby->Open("5000"));
        ASSERT_TRUE(lobby->SetMatchmakingServer("127.0.0.1", "9000", 2));
        KLobby::Replace(std::move(lobby));
    }
    void TearDown() override
    {
        KMenuMgr::Destroy();
        KLobby::Instance().GetSocket().ClearQueues(); // no real-time wait at shutdown
        KLobby::Destroy();
        KMenuTest::TearDown();
    }
    KLobby& Lobby() { return KLobby::Instance(); }
    void Run(float seconds)
    {
        // The added half rounds to the nearest step, so a product a hair below a whole number
        // loses none: 1.5 s gives int(15.5), 15 steps.
        for (int i = 0; i < int(seconds * 10.0f + 0.5f); ++i) {
            Lobby().Update(0.1f);
            Server.Update(0.1f);
        }
    }
    // count entries "Game 00".. answering the outstanding request.
    void ListGames(int count)
    {
        for (int i = 0; i < count; ++i) {
            KLobbyMessage entry = KMessageOfType(KLobbyListEntry);
            // The lobby drops an entry whose counter is not that of its current request.
            entry.Counter = Lobby().GetListRequestCounter();
            entry.ServerId = 100 + i;
            entry.Address = KMemoryUdpNetwork::Loopback(uint16_t(6000 + i));
            char name[16];
            snprintf(name, sizeof name, "Game %02d", i);
            entry.Name = name;
            Server.Send(5000, entry);
            // A property finds its entry by name, so it is sent after the entry it belongs to.
            KLobbyMessage property = KMessageOfType(KLobbyProperty);
            property.Name = name;
            property.Key = "ProjectVersion";
            property.Value = "1.00.0000";
            Server.Send(5000, property);
        }
        Run(1.5f);
    }
    void Accept(KMenu& menu, int item)
    {
        // Calls the menu's callback directly, with no key or mouse event. Settle then runs 2 s of
        // menu frames, so a menu that was pushed or popped has finished fading before the caller
        // looks at the top one.
        menu.Selected = item;
        menu.Callback(&menu, KMenuEventAccept, nullptr);
        Settle();
    }
    std::vector<std::string> Rows(const KServerBrowserMenu& menu) const
    {
        std::vector<std::string> rows;
        for (int i = 0; i < menu.GetRowCount(); ++i)
            rows.push_back(menu.Items[KServerBrowserMenu::FirstRow + i]->Text);
        return rows;
    }

    // Must stay declared before Server, whose initializer uses the network: members are built in
    // this order.
    std::shared_ptr<KMemoryUdpNetwork> Network = KMemoryUdpNetwork::Create();
    KTestPeer Server{Network, 9000};
};

TEST_F(KServerMenusTest, ThirteenEntriesMakeTwoPagesThatWrapAround)
{
    auto* browser = KServerBrowserMenu::Create();
    Mgr().Push(browser);
    Settle();
    ListGames(13);
    ASSERT_EQ(13u, Lobby().GetServers().size());
    EXPECT_EQ("1 / 2", browser->Items[5]->Text);
    EXPECT_EQ(12, browser->GetRowCount());
    Accept(*browser, 4); // NextPage
    EXPECT_EQ("2 / 2", browser->Items[5]->Text);
    EXPECT_EQ(std::vector<std::string>{"Game 12"}, Rows(*browser));
    Accept(*browser, 4);
    EXPECT_EQ("1 / 2", browser->Items[5]->Text);
    EXPECT_EQ("Game 00", Rows(*browser).front());
    Accept(*browser, 3); // PrevPage wraps to the last page
    EXPECT_EQ("2 / 2", browser->Items[5]->Text);
}

TEST_F(KServerMenusTest, TwelveEntriesLeaveAnEmptySecondPage)
{
    // The four values follow count / 12 + 1 in whole numbers: 11 / 12 + 1 is 1, and 12 / 12 + 1 is
    // 2.
    EXPECT_EQ(1, KServerBrowserMenu::PageCount(0));
    EXPECT_EQ(1, KServerBrowserMenu::PageCount(11));
    EXPECT_EQ(2, KServerBrowserMenu::PageCount(12));
    EXPECT_EQ(2, KServerBrowserMenu::PageCount(13));
}

TEST_F(KServerMenusTest, TheDetailsKeepTheirEntryWhenTheListIsRefreshed)
{
    auto* browser = KServerBrowserMenu::Create();
    Mgr().Push(browser);
    Settle();
    ListGames(2);
    Accept(*browser, KServerBrowserMenu::FirstRow + 1);
    auto* details = dynamic_cast<KServerDetailsMenu*>(Mgr().GetTop());
    ASSERT_NE(nullptr, details);
    // The list empties and fills with other games behind the details.
    Run(8.0f);
    // The first request has timed out by now; while it was still waiting, this call would have
    // sent nothing. The list is empty at once, before any further update.
    Lobby().RequestServerList(2);
    EXPECT_TRUE(Lobby().GetServers().empty());
    EXPECT_EQ("Game 01", details->Entry.Name);
    EXPECT_EQ(101, details->Entry.ServerId);
    EXPECT_EQ("(127.0.0.1)", details->Items[3]->Text);
    ASSERT_EQ(5, details->Items.Count());
    const std::string line = details->Items[4]->Text;
    // The last 11 characters are the colon, the space and the nine of the version, so the wording
    // before them is left open.
    EXPECT_EQ(": 1.00.0000", line.substr(line.size() - 11));
    // Join uses the copy: the host at its port hears the hello.
    KTestPeer host(Network, 6001);
    Accept(*details, 0);
    EXPECT_EQ(KLobby::Joined, Lobby().GetState());
    // Run does not know this host, so the loop updates it by hand. The state was Joined before any
    // of these steps, but the hello needs them to travel.
    for (int i = 0; i < 15; ++i) {
        Lobby().Update(0.1f);
        host.Update(0.1f);
    }
    EXPECT_EQ(1, host.CountReceived(KLobbyHello));
    EXPECT_EQ(browser, Mgr().GetTop());
}

TEST_F(KServerMenusTest, HostingStoresTheNameAndDisconnectAsksFirst)
{
    auto* browser = KServerBrowserMenu::Create();
    Mgr().Push(browser);
    Settle();
    Accept(*browser, 0);
    auto* host = dynamic_cast<KServerHostMenu*>(Mgr().GetTop());
    ASSERT_NE(nullptr, host);
    for (int code : {0x19, 0x26, 0x12, 0x1E}) // p l e a
        host->Type(code, false, false);
    Accept(*host, KServerHostMenu::HostItem);
    EXPECT_STREQ("plea", KNameText(App.ServerName));
    EXPECT_EQ(KLobby::Hosting, Lobby().GetState());
    EXPECT_EQ(browser, Mgr().GetTop());
    Run(1.5f);
    ASSERT_EQ(1, Server.CountReceived(KLobbyRegisterHost));
    EXPECT_EQ(2, Server.CountReceived(KLobbyProperty));
    // Host now reads Disconnect and asks before leaving.
    Accept(*browser, 0);
    auto* confirm = dynamic_cast<KConfirmationMenu*>(Mgr().GetTop());
    ASSERT_NE(nullptr, confirm);
    // Accepting the item has only opened the question: the game stays hosted until Yes is chosen.
    EXPECT_EQ(KLobby::Hosting, Lobby().GetState());
    Accept(*confirm, KConfirmationMenu::YesItem);
    EXPECT_EQ(KLobby::Idle, Lobby().GetState());
}

struct TypingCase {
    const char* Label;
    const char* Before;
    int Code;
    bool Shift;
    bool CapsLock;
    const char* After;
};

// Each row types Before key by key into a fresh menu, then one key with its modifiers. The menu is
// never pushed, so the unique_ptr owns it.
TEST(KServerHostMenuTyping, LettersFollowShiftAndCapsLockAndTheNameStopsAt24)
{
    // Must outlive the table, since two fields of one row point into it.
    const std::string full(24, 'x');
    const TypingCase cases[] = {
        {"letter", "", 0x1E, false, false, "a"},
        {"shifted letter", "", 0x1E, true, false, "A"},
        {"caps lock letter", "", 0x1E, false, true, "A"},
        {"shift undoes caps lock", "", 0x1E, true, true, "a"},
        {"digit under caps lock", "", 0x02, false, true, "1"},
        {"shifted digit", "", 0x02, true, false, "!"},
        {"space", "a", 0x39, false, false, "a "},
        {"backspace", "ab", 14, false, false, "a"},
        {"backspace on nothing", "", 14, false, false, ""},
        {"a 25th character", full.c_str(), 0x1E, false, false, full.c_str()},
        {"a key that types nothing", "a", 0x3B, false, false, "a"},
    };
    for (const TypingCase& row : cases) {
        SCOPED_TRACE(row.Label);
        std::unique_ptr<KServerHostMenu> menu(KServerHostMenu::Create());
        // Before can hold only x, a and b: any other character is typed as the b key.
        for (const char* c = row.Before; *c; ++c)
            menu->Type(*c == 'x' ? 0x2D : *c == 'a' ? 0x1E : 0x30, false, false);
        menu->Type(row.Code, row.Shift, row.CapsLock);
        EXPECT_EQ(row.After, menu->GetName());
    }
}

} // namespace
