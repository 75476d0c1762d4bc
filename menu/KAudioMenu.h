#pragma once
// KAudioMenu: the master, sound and music volumes as levels 0..20 (5 % each),
// edited as copies and applied on leaving after confirmation.
#include "menu/KMenu.h"

class KAudioMenu : public KMenu {
public:
    static KAudioMenu* Create();
    // Writes the levels to the settings and the audio, then closes the menu.
    static void Apply(KMenu* menu);

    bool Changed = false;
    int32_t MasterLevel = 0;
    int32_t SoundLevel = 0;
    int32_t MusicLevel = 0;

private:
    static int OnEvent(KMenu* menu, int32_t code, void* data);
    void UpdateSpinnerText(int index);
    int32_t* LevelOf(int index);
};
