/*
 * Chooses the dialog: the null one for non-interactive runs, otherwise the ImGui window; the null
 * one reports OK without touching either argument.
 */
#include "platform/KSetupDialog.h"

#include "platform/KPlatformSystem.h"
#include "platform/dialogs/KImGuiSetupDialog.h"

std::unique_ptr<KSetupDialog> KSetupDialog::Create()
{
    if (KPlatform::IsNonInteractive())
        return std::make_unique<KNullSetupDialog>();
    return std::make_unique<KImGuiSetupDialog>();
}

KSetupDialogAnswer KNullSetupDialog::Run(const KSetupDialogTexts&, KSetupDialogChoices&)
{
    return KSetupDialogAnswer::Ok;
}
