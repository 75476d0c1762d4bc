#pragma once
// The initial setup dialog drawn with ImGui in a window of its own, laid out
// in the dialog units of its original design: 8-point font units, 4 to a
// character's width (6 pixels) and 8 to its height (13 pixels).
#include "platform/KSetupDialog.h"

class KImGuiSetupDialog final : public KSetupDialog {
public:
    KSetupDialogAnswer Run(const KSetupDialogTexts& texts, KSetupDialogChoices& choices) override;
};
