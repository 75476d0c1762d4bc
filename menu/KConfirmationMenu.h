#pragma once
// KConfirmationMenu: Yes, No and optionally Cancel under a prompt. The safe
// answer is preselected: Cancel when there is one, else No. Yes and No first
// close this menu, then run their action with the owner (the menu that
// asked); Cancel only closes it. A Cancel key on a menu without a Cancel item
// counts as No.
#include "menu/KMenu.h"

class KConfirmationMenu : public KMenu {
public:
    using Action = void (*)(KMenu* owner);

    static KConfirmationMenu* Create(bool hasCancel);
    // The prompt's text; callers look it up in their own section.
    void SetPrompt(const std::string& text);
    void SetActions(Action yes, Action no, KMenu* owner)
    {
        YesAction = yes;
        NoAction = no;
        Owner = owner;
    }

    static constexpr int YesItem = 0;
    static constexpr int NoItem = 1;
    static constexpr int CancelItem = 2;

    Action YesAction = nullptr;
    Action NoAction = nullptr;
    KMenuElement* Prompt = nullptr;
    KMenu* Owner = nullptr;
    bool HasCancel = false;

private:
    static int OnEvent(KMenu* menu, int32_t code, void* data);
};
