/*
 * Lets the player set three volumes in steps of 5 percent. Create copies the application's volumes
 * into whole-number levels, and Left and Right change only those levels and their text. Nothing is
 * heard or stored until Apply turns the levels back into volumes, hands them to the application
 * and the audio system, and closes the menu. Back and Cancel both leave through KLeaveOptionMenu,
 * which is given the Changed flag and Apply.
 */
#include "menu/KAudioMenu.h"

#include "audio/KAudio.h"
#include "audio/KAudioGroup.h"
#include "core/KApplication.h"
#include "menu/KMenuMgr.h"
#include "menu/KOptionMenu.h"

#include <algorithm>
#include <cstdio>

namespace {

const char* const kSection = "AudioMenu";
// These match the order in which Create adds the items: Back first, then the spinners.
constexpr int kBack = 0, kMaster = 1, kSound = 2, kMusic = 3;
// The factors 20 and 0.05 in the conversions and the 5 in the spinner text depend on this value
// and have to change with it.
constexpr int32_t kTopLevel = 20;

// Adding 0.5 rounds to the nearest step instead of down: 0.33 gives 7.1 and so level 7, which
// ToVolume returns as 0.35.
int32_t ToLevel(float volume) { return std::clamp(int32_t(volume * 20.0f + 0.5f), 0, kTopLevel); }
float ToVolume(int32_t level) { return std::clamp(0.05f * float(level), 0.0f, 1.0f); }

void SetGroupVolume(const char* name, float volume)
{
    // A group that is not found is skipped, and its volume is then kept only in the application.
    if (KAudioGroup* group = KAudio::Instance().FindGroup(KName(name))) {
        group->SetVolume(volume);
        group->ApplyVolume();
    }
}

} // namespace

KAudioMenu* KAudioMenu::Create()
{
    auto* menu = new KAudioMenu();
    KApplication& app = *KApplication::Get();
    menu->Callback = OnEvent;
    menu->HandlesCancel = true;
    // The levels must be set before the loop below, because UpdateSpinnerText reads them.
    menu->MasterLevel = ToLevel(app.MasterVolume);
    menu->SoundLevel = ToLevel(app.SoundVolume);
    menu->MusicLevel = ToLevel(app.MusicVolume);
    menu->AddButton(kSection, "Back", 512.0f, 576.0f);
    const char* ids[] = {"Spinner_MasterVolume", "Spinner_SFX", "Spinner_BGM"};
    for (int i = 0; i < 3; ++i) {
        KMenuElement* spinner = menu->AddButtonText(std::string(), 512.0f, 256.0f + 64.0f * float(i),
                                                    KMenuHorizontalSpinner);
        spinner->Id = KName(ids[i]);
        menu->UpdateSpinnerText(kMaster + i);
    }
    return menu;
}

int32_t* KAudioMenu::LevelOf(int index)
{
    switch (index) {
    case kMaster: return &MasterLevel;
    case kSound: return &SoundLevel;
    case kMusic: return &MusicLevel;
    // Back has no level. The null makes Left and Right on it do nothing, not even set Changed.
    default: return nullptr;
    }
}

void KAudioMenu::UpdateSpinnerText(int index)
{
    static const char* const labels[] = {"MasterVolume", "VolumeSFX", "VolumeBGM"};
    const int32_t* level = LevelOf(index);
    KMenuElement* item = GetItem(index);
    // Also keeps the labels lookup in range: a level exists only for indices 1 to 3, which become
    // 0 to 2.
    if (!level || !item)
        return;
    // The label is table text: it is inserted, never used as a format.
    char value[32];
    // Level 7 is shown as 35%.
    snprintf(value, sizeof(value), ": %d%% >", *level * 5);
    item->SetText("< " + Text(kSection, labels[index - kMaster]) + value);
}

void KAudioMenu::Apply(KMenu* menu)
{
    auto& self = *static_cast<KAudioMenu*>(menu);
    KApplication& app = *KApplication::Get();
    app.MasterVolume = ToVolume(self.MasterLevel);
    app.SoundVolume = ToVolume(self.SoundLevel);
    app.MusicVolume = ToVolume(self.MusicLevel);
    // The application's values are written above even without audio; only the live update needs
    // the audio instance.
    if (KAudio::Exists()) {
        KAudio::Instance().SetMasterVolume(app.MasterVolume);
        SetGroupVolume(app.GetSfxAudioGroupName(), app.SoundVolume);
        SetGroupVolume(app.GetBgmAudioGroupName(), app.MusicVolume);
    }
    // Comes last, and self is not used after it.
    KMenuMgr::Instance().Pop();
}

int KAudioMenu::OnEvent(KMenu* menu, int32_t code, void*)
{
    auto& self = *static_cast<KAudioMenu*>(menu);
    switch (code) {
    case KMenuEventLeft:
    case KMenuEventRight:
        if (int32_t* level = self.LevelOf(self.Selected)) {
            // Pressing against a limit still counts as a change: the player asked.
            self.Changed = true;
            if (code == KMenuEventLeft && *level >= 1)
                --*level;
            else if (code == KMenuEventRight && *level <= kTopLevel - 1)
                ++*level;
            self.UpdateSpinnerText(self.Selected);
        }
        break;
    case KMenuEventAccept:
        // Accept on a spinner does nothing; on Back it takes the same way out as Cancel.
        if (self.Selected != kBack)
            break;
        [[fallthrough]];
    case KMenuEventCancel: KLeaveOptionMenu(menu, self.Changed, kSection, Apply); break;
    default: break;
    }
    return 0;
}
