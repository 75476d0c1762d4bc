// The audio manager: volumes, static sounds and their voices, groups, names,
// and what a bad sound file costs.
#include "audio/KAudioGroup.h"
#include "audio/KSoundVoice.h"
#include "audio/KStaticSound.h"
#include "tests/audio/KAudioTestSupport.h"

namespace {

// The expected values follow 600 * log2(volume), cut toward zero: 0.7 gives about -308.7, hence
// -308. At 0.001 the formula would still give about -5979, but the table expects the floor of
// -10000 from there down.
TEST(AudioVolumeTest, VolumeBecomesSixDecibelsPerHalving)
{
    struct Case {
        float Volume;
        int32_t Attenuation;
    } cases[] = {{1.0f, 0},         {0.5f, -600},      {0.25f, -1200},   {0.125f, -1800}, {0.7f, -308},
                 {0.0011f, -5896}, {0.001f, -10000}, {0.0f, -10000},   {-1.0f, -10000}};
    for (const Case& c : cases)
        EXPECT_EQ(c.Attenuation, KAudio::VolumeToAttenuation(c.Volume)) << c.Volume;
    // Comparisons with NaN are false, so a plain range check can let it through; it must end up
    // silent as well.
    EXPECT_EQ(-10000, KAudio::VolumeToAttenuation(std::nanf("")));
}

using AudioTest = AudioFixture;

// The first voice starts 300 frames before the other two. After 300 + 10 + 800 = 1110 frames it is
// past its 1000, while the others stand at 810; 400 more take those to 1210. Update comes before
// each count so that finished voices are reclaimed.
TEST_F(AudioTest, OneEffectPlayedThreeTimesOverlapsAndIsReclaimedAfterItEnds)
{
    KAudio& audio = Start();
    Put("blip.wav", KTestWav(1, 44100, 16, 2000, 2000)); // 1000 frames
    auto* sound = static_cast<KStaticSound*>(audio.LoadSound("blip.wav", KName("Blip"), KNullName(), false));
    ASSERT_TRUE(sound->HasBuffer());
    sound->Play();
    Mix(300);
    sound->Play();
    sound->Play();
    audio.Update();
    EXPECT_EQ(3, sound->GetVoiceCount());
    std::vector<int16_t> out = Mix(10);
    // The fill byte 0x10 makes every 16-bit sample 0x1010, so the sum shows how many voices are
    // sounding without reaching the 16-bit limit.
    EXPECT_EQ(3 * 0x1010, out[0]); // three voices sound at once
    Mix(800); // the first has ended; the other two are still going
    audio.Update();
    EXPECT_EQ(2, sound->GetVoiceCount());
    Mix(400);
    audio.Update();
    EXPECT_EQ(0, sound->GetVoiceCount());
}

// Attenuations add up, so each halving of group, master or sound volume takes off another 600. The
// later changes must reach a voice that is already playing.
TEST_F(AudioTest, EffectVoiceCarriesSoundGroupAndMasterVolumes)
{
    KAudio& audio = Start();
    // Full master volume makes the first expected value come from the group alone.
    audio.SetMasterVolume(1.0f);
    KAudioGroup* sfx = audio.CreateGroup(KName("__KILN_AudioGroup_SFX"));
    sfx->SetVolume(0.5f);
    Put("blip.wav", KTestWav(1, 44100, 16, 2000, 2000));
    auto* sound = static_cast<KStaticSound*>(audio.LoadSound("blip.wav", KName("Blip"), sfx->GetName(), false));
    sound->Play();
    ASSERT_EQ(1, sound->GetVoiceCount());
    EXPECT_EQ(-600, sound->GetVoice(0)->GetBuffer()->GetVolume());
    audio.SetMasterVolume(0.5f);
    EXPECT_EQ(-1200, sound->GetVoice(0)->GetBuffer()->GetVolume());
    sound->SetVolume(0.5f);
    EXPECT_EQ(-1800, sound->GetVoice(0)->GetBuffer()->GetVolume());
}

// The names differ in case only, which checks that lookup ignores case. The second sound must
// replace the first both under the name and in the group's list.
TEST_F(AudioTest, NameRegisteredAgainRefersToTheNewSoundAndTheOldLeavesItsGroup)
{
    KAudio& audio = Start();
    Put("a.wav", KTestWav(1, 44100, 16, 200, 200));
    KSound* first = audio.LoadSound("a.wav", KName("Shot"), KName("Group"), false);
    KSound* second = audio.LoadSound("a.wav", KName("shot"), KName("Group"), false);
    EXPECT_EQ(second, audio.FindSound(KName("SHOT")));
    KAudioGroup* group = audio.FindGroup(KName("Group"));
    // Asserted rather than expected, because the next line reads element 0.
    ASSERT_EQ(1, group->GetSounds().Count());
    EXPECT_EQ(second, group->GetSounds()[0]);
    (void)first;
    // A group made again keeps the sounds that joined the old one.
    KAudioGroup* again = audio.CreateGroup(KName("Group"));
    // The link is checked both ways: the new group lists the sound, and the sound points at the
    // new group.
    ASSERT_EQ(1, again->GetSounds().Count());
    EXPECT_EQ(again, second->GetGroup());
}

TEST_F(AudioTest, UnknownNamesDoNothing)
{
    KAudio& audio = Start();
    audio.PlaySound(KName("Nothing"));
    EXPECT_EQ(nullptr, audio.FindSound(KName("Nothing")));
    EXPECT_EQ(nullptr, audio.FindGroup(KName("Nothing")));
}

TEST_F(AudioTest, BadWaveFilesGiveASilentSoundAndAConsoleLine)
{
    KAudio& audio = Start();
    // KTestWav writes a 44-byte header, so 30 bytes end inside it. In the huge case 44 +
    // 0xFFFFFFF0 wraps to 28 in 32 bits, so a careless end check would pass. The empty case has 3
    // bytes, less than one 4-byte stereo frame.
    struct Case {
        const char* Name;
        std::string Bytes;
        const char* Reason;
    } cases[] = {
        {"short.wav", KTestWav(1, 44100, 16, 100, 100).substr(0, 30), "shorter than"},
        {"lying.wav", KTestWav(1, 44100, 16, 100000, 100), "past the end"},
        {"huge.wav", KTestWav(2, 44100, 16, 0xFFFFFFF0u, 64), "past the end"},
        {"channels.wav", KTestWav(6, 44100, 16, 120, 120), "unsupported format"},
        {"bits.wav", KTestWav(1, 44100, 24, 120, 120), "unsupported format"},
        {"rate.wav", KTestWav(1, 0, 16, 120, 120), "unsupported format"},
        {"empty.wav", KTestWav(2, 44100, 16, 3, 3), "no sample data"},
    };
    for (const Case& c : cases) {
        Put(c.Name, c.Bytes);
        // Cleared for each case so that the last line read below belongs to this file.
        KConsole::ClearLines();
        auto* sound = static_cast<KStaticSound*>(audio.LoadSound(c.Name, KName(c.Name), KNullName(), false));
        // A failed load still returns a sound object, so callers can play, adjust and stop it
        // without a check.
        ASSERT_NE(nullptr, sound) << c.Name;
        EXPECT_FALSE(sound->HasBuffer()) << c.Name;
        sound->Play();
        sound->SetVolume(0.5f);
        sound->Stop();
        EXPECT_EQ(0, sound->GetVoiceCount()) << c.Name;
        std::vector<std::string> lines = KConsole::RecentLines();
        ASSERT_FALSE(lines.empty()) << c.Name;
        EXPECT_NE(std::string::npos, lines.back().find(c.Reason)) << c.Name << ": " << lines.back();
    }
    audio.Update();
}

// Stereo 16-bit frames take 4 bytes: 403 bytes hold 100 whole frames, so 400 remain.
TEST_F(AudioTest, AnOddDataSizeIsCutToWholeFrames)
{
    KAudio& audio = Start();
    Put("odd.wav", KTestWav(2, 44100, 16, 403, 403));
    auto* sound = static_cast<KStaticSound*>(audio.LoadSound("odd.wav", KName("Odd"), KNullName(), false));
    ASSERT_TRUE(sound->HasBuffer());
    sound->Play();
    EXPECT_EQ(400u, sound->GetVoice(0)->GetBuffer()->GetSize());
}

TEST_F(AudioTest, CapabilitiesGoToTheSessionLogUnderTheirBlock)
{
    Start();
    std::vector<std::string> lines = KSessionLog::Instance().GetLines();
    auto block = std::find(lines.begin(), lines.end(), "[DSCAPS]");
    ASSERT_NE(lines.end(), block);
    // The blank separator is read from the line before the heading, so the block must not be the
    // first entry.
    ASSERT_NE(lines.begin(), block);
    EXPECT_EQ("", *(block - 1));
    // The heading plus 22 entries makes 23 lines; this guards the read at block + 22.
    ASSERT_GE(lines.end() - block, 23);
    EXPECT_EQ("dwSize: 96", *(block + 1));
    EXPECT_EQ("dwMinSecondarySampleRate: 100", *(block + 3));
    EXPECT_EQ("dwMaxSecondarySampleRate: 200000", *(block + 4));
    EXPECT_EQ("dwMaxHwMixingStreamingBuffers: 0", *(block + 8));
    EXPECT_EQ("dwPlayCpuOverheadSwBuffers: 0", *(block + 22));
}

// The third setting is taken when a sound is loaded: changing it to false afterwards leaves the
// first sound muted without focus and lets the second be heard. When focus returns both sound
// together, which shows that the muted voice was still playing.
TEST_F(AudioTest, MuteWhenUnfocusedMakesEffectsFallSilentWithTheFocus)
{
    KAudio& audio = Start();
    audio.SetStreamSettings(0.5f, 0.25f, true);
    Put("a.wav", KTestWav(1, 44100, 16, 2000, 2000));
    audio.LoadSound("a.wav", KName("Muted"), KNullName(), false);
    audio.SetStreamSettings(0.5f, 0.25f, false);
    audio.LoadSound("a.wav", KName("Heard"), KNullName(), false);
    audio.PlaySound(KName("Muted"));
    audio.SetFocused(false);
    EXPECT_EQ(0, Mix(1)[0]);
    audio.PlaySound(KName("Heard"));
    EXPECT_EQ(0x1010, Mix(1)[0]);
    audio.SetFocused(true);
    EXPECT_EQ(2 * 0x1010, Mix(1)[0]);
}

} // namespace
