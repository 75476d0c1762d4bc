#pragma once
// KBindingsMenu: the prompt that rebinds one control. The next input pressed
// or moved becomes a binding of the control; Escape leaves the bindings as
// they were and Backspace clears them. While it is open the console's key is
// blocked, so it can be bound too.
#include "input/KBindingCapture.h"
#include "menu/KMenu.h"

class KBindingsMenu : public KMenu {
public:
    static KBindingsMenu* Create(KNameId group, KNameId control);
    ~KBindingsMenu() override;

    KNameId Group;
    KNameId Control;
    bool Done = false;

private:
    KBindingsMenu(KNameId group, KNameId control);
    static int OnEvent(KMenu* menu, int32_t code, void* data);
    void Capture();

    KCapturePrompt Prompt;
};

// The control's name as the controls menus show it: from "EngineControls" for
// the engine's own groups (updated every frame), else from "Controls".
std::string KControlDisplayName(KNameId group, KNameId control);
