#pragma once
// A setup dialog that plays a script instead of waiting for a person.
#include "platform/KSetupDialog.h"

#include <functional>

class KScriptedSetupDialog : public KSetupDialog {
public:
    using Script = std::function<KSetupDialogAnswer(const KSetupDialogTexts&, KSetupDialogChoices&)>;
    explicit KScriptedSetupDialog(Script script, int* runs = nullptr) : Play(std::move(script)), Runs(runs) {}
    KSetupDialogAnswer Run(const KSetupDialogTexts& texts, KSetupDialogChoices& choices) override
    {
        if (Runs)
            ++*Runs;
        return Play(texts, choices);
    }

private:
    Script Play;
    int* Runs;
};
