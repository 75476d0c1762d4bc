/*
 * Edits copies of the display settings and passes them to SetDisplayMode together once the player
 * confirms. Create fills the copies and makes sure the current size is in the mode list, Step
 * changes one setting and refreshes the texts, and leaving goes through KLeaveOptionMenu with
 * Apply as the yes action. ModeIndex must stay a valid index into Modes, because UpdateTexts and
 * Apply use it without a check.
 */
#include "menu/KVideoMenu.h"

#include "core/KApplication.h"
#include "menu/KMenuMgr.h"
#include "menu/KOptionMenu.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace {

const char* const kSection = "VideoMenu";

KDisplayModeSize CurrentFullscreenSize(const KApplication& app)
{
    // If either stored side is not positive, both are replaced by the desktop size, with each side
    // raised to at least 1.
    if (app.WidthFullscreen > 0 && app.HeightFullscreen > 0)
        return {app.WidthFullscreen, app.HeightFullscreen};
    return {std::max(app.DesktopWidth, 1), std::max(app.DesktopHeight, 1)};
}

// Both sides have to fit, so this is not an ordering: of 1280x1024 and 1366x768, neither fits in
// the other.
bool NotLarger(const KDisplayModeSize& mode, const KDisplayModeSize& limit)
{
    return mode.Width <= limit.Width && mode.Height <= limit.Height;
}

// Orders by width, then height. The upper_bound call in Create needs the mode list to be sorted
// this way already.
bool Smaller(const KDisplayModeSize& a, const KDisplayModeSize& b)
{
    return a.Width != b.Width ? a.Width < b.Width : a.Height < b.Height;
}

} // namespace

void KVideoMenu::AspectRatio(int32_t width, int32_t height, int32_t& x, int32_t& y)
{
    // The divisor is 0 only when both sides are 0, and the result is then 0:0 instead of a
    // division by zero. For 1920x1080 it is 120, giving 16:9.
    const int32_t divisor = std::gcd(width, height);
    x = divisor > 0 ? width / divisor : 0;
    y = divisor > 0 ? height / divisor : 0;
    // 1280x800 reduces to 8:5, which is better known as 16:10.
    if (x == 8 && y == 5) {
        x = 16;
        y = 10;
    }
}

KVideoMenu* KVideoMenu::Create()
{
    auto* menu = new KVideoMenu();
    KApplication& app = *KApplication::Get();
    menu->Callback = OnEvent;
    menu->HandlesCancel = true;
    menu->Fullscreen = app.Fullscreen;
    menu->VSync = app.VSync;
    // Tate indexes the four captions in UpdateTexts, so a setting outside 0 to 3 falls back to 0.
    menu->Tate = (app.Tate >= 0 && app.Tate <= 3) ? app.Tate : 0;
    const KDisplayModeSize current = CurrentFullscreenSize(app);
    menu->Modes = app.GetDisplayModes().GetSizes();
    // A size missing from the list is inserted at its sorted place, so the spinner can show it and
    // step to its neighbours.
    if (std::find(menu->Modes.begin(), menu->Modes.end(), current) == menu->Modes.end()) {
        menu->Modes.insert(std::upper_bound(menu->Modes.begin(), menu->Modes.end(), current, Smaller), current);
    }
    // Keeps the last mode that fits in the current size. That size is in the list by now, and in
    // sorted order whatever follows it is wider or taller, so the index ends on the current size
    // itself.
    for (size_t i = 0; i < menu->Modes.size(); ++i)
        if (NotLarger(menu->Modes[i], current))
            menu->ModeIndex = int32_t(i);

    const float lh = LineHeight();
    menu->AddButton(kSection, "Back", 512.0f, 576.0f);
    const char* ids[] = {"Spinner_AvailRes", "Spinner_Fullscreen", "Spinner_VSync", "Spinner_Tate"};
    // The spinners start empty and get their captions from UpdateTexts, which finds them by
    // position, so the order of ids matters.
    for (int i = 0; i < 4; ++i)
        menu->AddButtonText(std::string(), 512.0f, 320.0f + float(i - 1) * lh, KMenuHorizontalSpinner)->Id =
            KName(ids[i]);
    menu->UpdateTexts();
    return menu;
}

void KVideoMenu::UpdateTexts()
{
    char buffer[96];
    if (KMenuElement* item = GetItem(ResolutionItem)) {
        const KDisplayModeSize mode = Modes[size_t(ModeIndex)];
        int32_t x = 0, y = 0;
        AspectRatio(mode.Width, mode.Height, x, y);
        snprintf(buffer, sizeof(buffer), ": %dx%d (%d:%d) >", mode.Width, mode.Height, x, y);
        item->SetText("< " + Text(kSection, "Resolution") + buffer);
    }
    auto onOff = [](bool on) { return Text(kSection, on ? "On" : "Off"); };
    if (KMenuElement* item = GetItem(FullscreenItem))
        item->SetText("< " + Text(kSection, "Fullscreen") + ": " + onOff(Fullscreen) + " >");
    if (KMenuElement* item = GetItem(VSyncItem))
        item->SetText("< " + Text(kSection, "VSync") + ": " + onOff(VSync) + " >");
    static const char* const tates[] = {"TateNone", "TateRight", "Tate180", "TateLeft"};
    if (KMenuElement* item = GetItem(TateItem))
        item->SetText("< " + Text(kSection, "Tate") + ": " + Text(kSection, tates[Tate]) + " >");
}

void KVideoMenu::Step(int index, int32_t direction)
{
    const int32_t count = int32_t(Modes.size());
    switch (index) {
    case ResolutionItem:
        // Adding count keeps a step left from 0 in range: with 10 modes, (0 - 1 + 10) % 10 = 9. An
        // empty list is skipped, since a remainder by zero is undefined.
        if (count > 0)
            ModeIndex = (ModeIndex + direction + count) % count;
        break;
    case FullscreenItem: Fullscreen = !Fullscreen; break;
    case VSyncItem: VSync = !VSync; break;
    case TateItem: Tate = (Tate + direction + 4) % 4; break;
    // Returning here leaves Changed alone, so pressing left or right on Back does not cause a
    // confirmation later.
    default: return;
    }
    Changed = true;
    UpdateTexts();
}

void KVideoMenu::Apply(KMenu* menu)
{
    auto& self = *static_cast<KVideoMenu*>(menu);
    const KDisplayModeSize mode = self.Modes[size_t(self.ModeIndex)];
    // The chosen size is passed even when Fullscreen is off.
    KApplication::Get()->SetDisplayMode(self.Fullscreen, mode.Width, mode.Height, self.VSync, self.Tate);
    KMenuMgr::Instance().Pop();
}

int KVideoMenu::OnEvent(KMenu* menu, int32_t code, void*)
{
    auto& self = *static_cast<KVideoMenu*>(menu);
    switch (code) {
    case KMenuEventLeft: self.Step(self.Selected, -1); break;
    case KMenuEventRight: self.Step(self.Selected, 1); break;
    case KMenuEventAccept:
        // Accept on a spinner acts as a step to the right, except on the resolution, which only
        // left and right change.
        if (self.Selected == BackItem)
            KLeaveOptionMenu(menu, self.Changed, kSection, Apply);
        else if (self.Selected != ResolutionItem)
            self.Step(self.Selected, 1);
        break;
    case KMenuEventCancel: KLeaveOptionMenu(menu, self.Changed, kSection, Apply); break;
    default: break;
    }
    return 0;
}
