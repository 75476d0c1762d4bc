// The application's share of audio in a whole run: the device opens with the
// session, the two engine groups carry the volume settings, a change of
// setting reaches playing voices, and the teardown takes audio down.
#include "audio/KAudio.h"
#include "audio/KAudioGroup.h"
#include "audio/KSoundVoice.h"
#include "audio/KStaticSound.h"
#include "config/KSettings.h"
#include "content/KStreamMgr.h"
#include "core/KApplication.h"
#include "platform/KPlatformEvents.h"
#include "tests/audio/KAudioTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Does its checks from inside the run, since audio exists only between start-up and teardown.
// Results are kept in members and compared by the test afterwards.
class AudioApplication : public KApplication {
public:
    explicit AudioApplication(std::string content) : Content(std::move(content)) {}
    const char* GetGameName() override { return "AudioRunTest"; }
    void RegisterContentSources() override
    {
        KApplication::RegisterContentSources();
        KStreamMgr::Instance().AddFolder(Content.c_str());
    }
    void Render() override
    {
        KApplication::Render();
        // Only the first frame measures; the later ones just let the run reach its frame limit.
        if (++Frames != 1)
            return;
        KAudio& audio = KAudio::Instance();
        Initialised = audio.IsInitialised();
        KAudioGroup* sfx = audio.FindGroup(KName(GetSfxAudioGroupName()));
        KAudioGroup* bgm = audio.FindGroup(KName(GetBgmAudioGroupName()));
        // -1 marks a missing group, which no expected volume can be mistaken for.
        SfxVolume = sfx ? sfx->GetVolume() : -1.0f;
        BgmVolume = bgm ? bgm->GetVolume() : -1.0f;
        KSound* loaded = audio.LoadSound("blip.wav", KName("Blip"), KName(GetSfxAudioGroupName()), false);
        // The cast relies on this LoadSound call giving a KStaticSound, whose voices can be
        // inspected.
        auto* blip = static_cast<KStaticSound*>(loaded);
        blip->Play();
        if (blip->GetVoiceCount() == 1)
            VoiceVolume = blip->GetVoice(0)->GetBuffer()->GetVolume();
        // Set while the voice plays, so the second reading shows whether the change reaches a
        // voice already started.
        KSettings::Instance().SetVariable("0.25", KName("Audio"), KName("SoundVolume"));
        if (blip->GetVoiceCount() == 1)
            VoiceVolumeAfterChange = blip->GetVoice(0)->GetBuffer()->GetVolume();
    }

    std::string Content;
    int Frames = 0;
    bool Initialised = false;
    float SfxVolume = 0.0f, BgmVolume = 0.0f;
    // Both start at 1, a value neither check expects, so a voice that was never measured fails the
    // test.
    int32_t VoiceVolume = 1, VoiceVolumeAfterChange = 1;
};

TEST(ApplicationAudioTest, VolumeSettingsReachTheGroupsAndThePlayingVoices)
{
    KTempFolder root, content;
    KScopedEnv userRoot("KILN_USER_ROOT", root.Str());
    KScopedEnv quitAfter("KILN_QUIT_AFTER_FRAMES", "3");
    // Has to be in place before Run, which reads the settings at start-up. The folder carries the
    // game name because the class overrides no user folder name.
    KWriteFileText(root.GetPath() / "AudioRunTest" / "Config" / "Config.ini",
                   "[Audio]\r\nMasterVolume: 1.000000\r\nMusicVolume: 0.400000\r\nSoundVolume: 0.500000\r\n");
    KWriteFileText(content.GetPath() / "blip.wav", KTestWav(1, 44100, 16, 88200, 88200));
    KApplication::SetQuitting(false);
    AudioApplication app(content.Str());
    KApplication::Register(&app);
    app.SetEventQueue(std::make_unique<KNullEventQueue>());
    KApplication::Run({}, &app);
    // The quitting flag is shared by the process and would otherwise carry over into later tests.
    KApplication::SetQuitting(false);
    KApplication::Register(nullptr);

    EXPECT_TRUE(app.Initialised);
    EXPECT_FLOAT_EQ(0.5f, app.SfxVolume);
    EXPECT_FLOAT_EQ(0.4f, app.BgmVolume);
    // With the master volume at 1, the sound volume alone decides: 0.5 gives -600 and 0.25 gives
    // -1200, so halving the setting lowers the buffer volume by 600.
    EXPECT_EQ(-600, app.VoiceVolume);
    EXPECT_EQ(-1200, app.VoiceVolumeAfterChange);
    EXPECT_FALSE(KAudio::Exists()); // the teardown took it down
}

} // namespace
