#pragma once
// The initial setup dialog as the system shows it: a small modal window of its
// own, before the game window exists, with the resolution drop-down, the
// fullscreen and vertical-sync boxes, the statistics and patching boxes, OK
// and Cancel. What the items mean and what OK does with them is the engine's
// business (core/window/KInitialSetup.h); this layer only shows the texts and
// lets the player change the choices.
//
// Texts arrive as CP1252 and are converted for the system. Run never blocks
// under KILN_NONINTERACTIVE=1 or without a display: the null dialog answers OK
// at once with the choices as they were, so headless runs and tests go on.
#include <memory>
#include <string>
#include <vector>

struct KSetupDialogTexts {
    std::string Caption;
    std::string VideoOpts;
    std::string MiscOpts;
    std::string ScreenRes;
    std::string Fullscreen;
    std::string VSync;
    std::string UploadStats;
    std::string OnceOnly;
    std::string AutoPatch;
};

struct KSetupDialogChoices {
    std::vector<std::string> Resolutions; // drop-down items, CP1252
    int Selected = -1;                    // -1: no item
    bool Fullscreen = false;
    bool VSync = false;
    bool UploadStats = false;
    bool UploadStatsOnceOnly = false;
    bool AutoPatch = false;
};

enum class KSetupDialogAnswer { Ok, Cancel };

class KSetupDialog {
public:
    virtual ~KSetupDialog() = default;
    // Modal: returns when the player presses OK or Cancel (Escape and the
    // close box are Cancel). The choices are changed only as the player left them.
    virtual KSetupDialogAnswer Run(const KSetupDialogTexts& texts, KSetupDialogChoices& choices) = 0;

    // The system's dialog, or the null one when runs are non-interactive.
    static std::unique_ptr<KSetupDialog> Create();
};

// Answers OK at once and changes nothing.
class KNullSetupDialog final : public KSetupDialog {
public:
    KSetupDialogAnswer Run(const KSetupDialogTexts& texts, KSetupDialogChoices& choices) override;
};
