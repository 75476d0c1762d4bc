/*
 * Prepares the setup dialog's choices from the mode list and the settings, and writes the player's
 * answer back. The constructor fixes the items and the starting selection; Run hands them to the
 * dialog and calls StoreChoices on OK. ItemSizes and the resolution labels are parallel lists, and
 * the selected index is what links the dialog's answer to a size.
 */
#include "core/window/KInitialSetup.h"

#include "content/KStrings.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace {

int FindItem(const std::vector<KDisplayModeSize>& items, KDisplayModeSize size)
{
    auto found = std::find(items.begin(), items.end(), size);
    return found == items.end() ? -1 : int(found - items.begin());
}

} // namespace

KInitialSetup::KInitialSetup(const std::vector<KDisplayModeSize>& modes, KDisplayModeSize desktop,
                             const KSetupSettings& settings)
    : ItemSizes(modes)
{
    if (ItemSizes.empty() && desktop.Width > 0 && desktop.Height > 0)
        ItemSizes.push_back(desktop);
    // One label per size in the same order, since StoreChoices uses the label's index on
    // ItemSizes.
    for (const KDisplayModeSize& size : ItemSizes)
        Choices.Resolutions.push_back(FormatModeLabel(size.Width, size.Height));

    const KDisplayModeSize current = settings.Fullscreen
                                         ? KDisplayModeSize{settings.WidthFullscreen, settings.HeightFullscreen}
                                         : KDisplayModeSize{settings.WidthWindowed, settings.HeightWindowed};
    // The match is exact: a windowed size of 1000x700 that is no listed mode falls through to the
    // desktop's item, and OK then stores that item's size.
    Choices.Selected = FindItem(ItemSizes, current);
    if (Choices.Selected < 0)
        Choices.Selected = FindItem(ItemSizes, desktop);
    // With an empty list this gives -1, which StoreChoices takes as no size chosen.
    if (Choices.Selected < 0)
        Choices.Selected = int(ItemSizes.size()) - 1;

    Choices.Fullscreen = settings.Fullscreen;
    Choices.VSync = settings.VSync;
    Choices.UploadStats = settings.UploadStats;
    Choices.UploadStatsOnceOnly = settings.UploadStatsOnceOnly;
    Choices.AutoPatch = settings.AutoPatch;
}

KSetupDialogAnswer KInitialSetup::Run(KSetupDialog& dialog, KSetupSettings& settings) const
{
    // The dialog edits a copy, so another Run starts from the constructor's choices again.
    KSetupDialogChoices choices = Choices;
    const KSetupDialogAnswer answer = dialog.Run(LookupTexts(), choices);
    if (answer == KSetupDialogAnswer::Ok)
        StoreChoices(choices, settings);
    return answer;
}

void KInitialSetup::StoreChoices(const KSetupDialogChoices& choices, KSetupSettings& settings) const
{
    settings.Fullscreen = choices.Fullscreen;
    settings.VSync = choices.VSync;
    settings.UploadStats = choices.UploadStats;
    settings.UploadStatsOnceOnly = choices.UploadStatsOnceOnly;
    settings.AutoPatch = choices.AutoPatch;
    // An index outside the list leaves both size pairs alone, but the check boxes are stored by
    // then.
    if (choices.Selected < 0 || choices.Selected >= int(ItemSizes.size()))
        return;
    const KDisplayModeSize chosen = ItemSizes[size_t(choices.Selected)];
    // The box as ticked in the dialog decides, not the mode the settings came with, so the other
    // mode's pair keeps its size.
    if (choices.Fullscreen) {
        settings.WidthFullscreen = chosen.Width;
        settings.HeightFullscreen = chosen.Height;
    } else {
        settings.WidthWindowed = chosen.Width;
        settings.HeightWindowed = chosen.Height;
    }
}

KSetupDialogTexts KInitialSetup::LookupTexts()
{
    KStrings& strings = KStrings::Instance();
    auto text = [&](const char* key) { return strings.Lookup("Startup", "InitialSetup", key); };
    KSetupDialogTexts texts;
    texts.Caption = text("Caption");
    texts.VideoOpts = text("VideoOpts");
    texts.MiscOpts = text("MiscOpts");
    texts.ScreenRes = text("ScreenRes");
    texts.Fullscreen = text("Fullscreen");
    texts.VSync = text("VSync");
    texts.UploadStats = text("UploadStats");
    texts.OnceOnly = text("OnceOnly");
    texts.AutoPatch = text("AutoPatch");
    return texts;
}

std::string KInitialSetup::FormatModeLabel(int32_t width, int32_t height)
{
    // The gcd of 0x0 is 0, and the lower bound of 1 keeps the divisions defined. 1920x1080 has the
    // divisor 120 and shows 16:9; 1680x1050 has 210, reduces to 8:5 and shows 16:10.
    const int32_t divisor = std::max(1, std::gcd(width, height));
    int32_t a = width / divisor;
    int32_t b = height / divisor;
    // Screens of that shape are sold as 16:10.
    if (a == 8 && b == 5) {
        a = 16;
        b = 10;
    }
    // Four int32_t values of at most 11 characters, five literal characters and the terminator
    // need 50 bytes at most.
    char label[64];
    snprintf(label, sizeof label, "%dx%d (%d:%d)", width, height, a, b);
    return label;
}
