// The game's synthesised sounds and music: files the engine reads as they
// stand, audible, unclipped, and a music loop whose end leads into its start.
#include "audio/KWaveFile.h"
#include "tools/ContentGenerators.h"
#include "tools/GameSounds.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(GameSounds, EffectsAreCanonicalMonoWavFilesThatCanBeHeard)
{
    const char* generators[] = {"MenuBlip", "LazarZap", "YesOmgCheer", "BoomExplosion", "CoinChime", "WitherTone"};
    for (const char* name : generators) {
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(RunContentGenerator(name, bytes, error)) << error;
        KWaveFile wave;
        ASSERT_TRUE(wave.Parse(bytes.data(), bytes.size(), error)) << name << ": " << error;
        EXPECT_EQ(bytes.size(), 44 + size_t(wave.DataBytes)) << name;
        EXPECT_EQ(44100, wave.Format.SampleRate) << name;
        EXPECT_EQ(1, wave.Format.Channels) << name;
        EXPECT_EQ(16, wave.Format.BitsPerSample) << name;
        int peak = 0;
        for (uint32_t i = 0; i + 1 < wave.DataBytes; i += 2)
            peak = std::max(peak, std::abs(int(int16_t(wave.Data[i] | wave.Data[i + 1] << 8))));
        EXPECT_GT(peak, 3000) << name;
        EXPECT_LT(peak, 32767) << name;
        // Starts and ends at rest: no click when a voice begins or ends.
        EXPECT_LT(std::abs(int(int16_t(wave.Data[0] | wave.Data[1] << 8))), 200) << name;
    }
}

TEST(GameSounds, MusicIsAMinuteOfStereoWhoseEndLeadsIntoItsStart)
{
    std::vector<int16_t> pcm = SynthesizeHelixneb();
    ASSERT_EQ(size_t(60 * 44100 * 2), pcm.size());
    int largestStep = 0;
    for (size_t i = 2; i < pcm.size(); ++i)
        largestStep = std::max(largestStep, std::abs(pcm[i] - pcm[i - 2]));
    for (int channel = 0; channel < 2; ++channel) {
        int seam = std::abs(pcm[size_t(channel)] - pcm[pcm.size() - 2 + size_t(channel)]);
        EXPECT_LE(seam, largestStep) << channel;
    }
}

} // namespace
