/*
 * Builds the title buttons the application's settings call for, draws the game's name above them
 * and runs the chosen action. Because the set of buttons varies, each carries its key as Id, and
 * Activate compares names instead of positions. Quitting takes two steps: the yes action of the
 * confirmation only sets ExitRequested, and the next uncovered event calls Exit.
 */
#include "menu/KTitleMenu.h"

#include "core/KApplication.h"
#include "menu/KConfirmationMenu.h"
#include "menu/KMenuMgr.h"
#include "render/text/KFont.h"

#include <cstring>
#include <vector>

namespace {

const char* const kSection = "TitleMenu";
// These must spell the same names as the keys in Create, which become the button Ids; a mismatch
// would leave a button without effect.
const KFixedName kNewGame("NewGame"), kBrowser("Browser"), kOptions("Options"), kUpdate("Update"), kExit("Exit");
constexpr float kTitleWidth = 768.0f;

} // namespace

KTitleMenu* KTitleMenu::Create()
{
    auto* menu = new KTitleMenu();
    KApplication& app = *KApplication::Get();
    menu->Callback = OnEvent;
    menu->HandlesCancel = true; // there is nothing to go back to
    std::vector<const char*> keys = {"NewGame"};
    if (app.WantsMatchmakingInfo())
        keys.push_back("Browser");
    keys.push_back("Options");
    if (app.WantsPatchCheck())
        keys.push_back("Update");
    if (!app.DemoMode)
        keys.push_back("Exit");
    const float lh = LineHeight();
    // Centres the column on y 576 for any number of buttons: five start 2 line heights above it,
    // two start half a line above. NewGame and Options are added unconditionally, so size() - 1
    // cannot wrap.
    const float first = 576.0f - 0.5f * float(keys.size() - 1) * lh;
    for (size_t k = 0; k < keys.size(); ++k)
        menu->AddButton(kSection, keys[k], 512.0f, first + float(k) * lh)->Id = KName(keys[k]);
    return menu;
}

void KTitleMenu::OnExitConfirmed(KMenu* owner) { static_cast<KTitleMenu*>(owner)->ExitRequested = true; }

void KTitleMenu::Activate(KNameId item)
{
    KApplication& app = *KApplication::Get();
    KMenuMgr& manager = KMenuMgr::Instance();
    if (item == kNewGame) {
        // When PrepareNewGame returns false nothing is closed, and the player stays on the title
        // menu.
        if (app.PrepareNewGame()) {
            manager.CloseAllMenus(0);
            app.RestartGame();
        }
    } else if (item == kBrowser) {
        manager.Push(app.CreateServerBrowserMenu());
    } else if (item == kOptions) {
        manager.Push(app.CreateOptionsMenu());
    } else if (item == kUpdate) {
        app.RequestPatchInfo(true);
    } else if (item == kExit) {
        // If no confirmation can be made, the choice does nothing, so the game does not quit
        // unasked.
        if (KConfirmationMenu* confirm = app.CreateConfirmationMenu(false)) {
            confirm->SetPrompt(Text(kSection, "ConfirmExit"));
            confirm->SetActions(OnExitConfirmed, nullptr, this);
            manager.Push(confirm);
        }
    }
}

void KTitleMenu::DrawTitle() const
{
    KApplication& app = *KApplication::Get();
    KFont* font = MenuFont();
    const char* name = app.GetGameName();
    if (!font || !name || !*name)
        return;
    const float width = font->MeasureText(name, 1.0f, 1.0f).Width;
    // Guards the division below against text that measures as zero wide.
    if (width <= 0.0f)
        return;
    // The name, measured at scale 1, is fitted to 768 units: one 256 wide is drawn at scale 3, one
    // 1536 wide at 0.5. The height is measured again at that scale to centre the text on y 192.
    // Starting at x 128, the text ends at 896, which centres it on 512 before the slide offset.
    const float scale = kTitleWidth / width;
    const float height = font->MeasureText(name, scale, scale).Height;
    const KMenuMgr& manager = KMenuMgr::Instance();
    const uint32_t color = manager.GetFadeColor();
    font->QueueShadowedText(name, int32_t(strlen(name)), manager.GetSlideOffset() + 128.0f, 192.0f - height / 2,
                            scale, scale, color, color, 0.0f, 0.0f, 4.0f, 4.0f);
}

int KTitleMenu::OnEvent(KMenu* menu, int32_t code, void*)
{
    auto& self = *static_cast<KTitleMenu*>(menu);
    KApplication& app = *KApplication::Get();
    switch (code) {
    case KMenuEventAccept:
        if (const KMenuElement* item = self.GetSelectedItem())
            self.Activate(item->Id);
        break;
    case KMenuEventShown: app.ReturnToTitle(); break;
    case KMenuEventUncovered:
        if (self.ExitRequested) {
            // Cleared before Exit, so that a later uncovering, such as a return from the options,
            // does not act on the same answer again.
            self.ExitRequested = false;
            app.Exit();
        }
        break;
    case KMenuEventDraw:
        if (app.ShowsTitleText())
            self.DrawTitle();
        break;
    default: break;
    }
    return 0;
}
