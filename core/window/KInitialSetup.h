#pragma once
// The initial setup dialog's logic: what the resolution list offers, which
// item starts selected, which texts the dialog shows and what OK does to the
// bound settings. Showing it is the platform's (platform/KSetupDialog.h).
//
// Rules it keeps:
// - The items are the display modes in the list's order, each labelled
//   "%dx%d (%d:%d)" with the ratio reduced; 8:5 is shown as 16:10.
// - The item of the current size (the fullscreen pair when Fullscreen is on,
//   else the windowed pair) starts selected; else the desktop's; else the last.
// - A display that reports no modes still offers the desktop size, so the
//   player always has a resolution to confirm.
// - OK stores the five check boxes, then the chosen size into the fullscreen
//   pair when the fullscreen box is ticked, else into the windowed pair.
//   Cancel stores nothing. Nothing is written to Config.ini here: the settings
//   are saved with all others at the end of the run.
// - Every text but the two buttons' comes from the "Startup" table, section
//   "InitialSetup"; a missing one shows the tables' not-found text.
#include "core/window/KDisplayModes.h"
#include "platform/KSetupDialog.h"

#include <cstdint>
#include <string>
#include <vector>

// The settings the dialog is bound to.
struct KSetupSettings {
    bool Fullscreen = false;
    bool VSync = false;
    bool UploadStats = false;
    bool UploadStatsOnceOnly = false;
    bool AutoPatch = false;
    int32_t WidthWindowed = 0;
    int32_t HeightWindowed = 0;
    int32_t WidthFullscreen = 0;
    int32_t HeightFullscreen = 0;
};

class KInitialSetup {
public:
    KInitialSetup(const std::vector<KDisplayModeSize>& modes, KDisplayModeSize desktop, const KSetupSettings& settings);

    // The sizes behind the drop-down's items, in its order.
    const std::vector<KDisplayModeSize>& GetItemSizes() const { return ItemSizes; }
    // What the dialog starts with.
    const KSetupDialogChoices& GetChoices() const { return Choices; }

    // Shows the dialog; on OK the choices go into settings.
    KSetupDialogAnswer Run(KSetupDialog& dialog, KSetupSettings& settings) const;
    void StoreChoices(const KSetupDialogChoices& choices, KSetupSettings& settings) const;

    static KSetupDialogTexts LookupTexts();
    static std::string FormatModeLabel(int32_t width, int32_t height);

private:
    std::vector<KDisplayModeSize> ItemSizes;
    KSetupDialogChoices Choices;
};
