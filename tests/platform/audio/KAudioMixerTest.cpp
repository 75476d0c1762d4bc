// The software mixer without a device: exact output for what each buffer call
// promises, and the mixing side racing the owner's calls.
#include "platform/KAudioDevice.h"
#include "tests/support/KTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// One frame of this format is 4 bytes, which turns frame counts into the byte offsets and cursor
// positions checked below.
const KAudioFormat kCd{44100, 2, 16};

// Nothing pulls the mix from a memory device, so playback moves only when a test calls Mix. Locals
// of a test body are destroyed before the fixture, so buffers held there go before the mixer.
class MixerTest : public ::testing::Test {
protected:
    std::unique_ptr<KAudioDevice> Mixer = KAudioDevice::OpenMemory();

    // A buffer of frames frames, every sample set to value.
    std::unique_ptr<KAudioBuffer> Constant(const KAudioFormat& format, uint32_t frames, int value)
    {
        // BlockAlign turns frames into bytes: 100 frames of kCd make 400. The last argument lets
        // the buffer keep sounding while the mixer is unfocused.
        auto buffer = Mixer->CreateBuffer(format, frames * uint32_t(format.BlockAlign()), true);
        KAudioLock lock;
        // The final true asks for the whole buffer whatever the offset and size; without it a size
        // of 0 is refused.
        EXPECT_TRUE(buffer->Lock(0, 0, lock, true));
        if (format.BitsPerSample == 8) {
            memset(lock.First, value, lock.FirstBytes);
        } else {
            // Samples are stored low byte first: 1000 is 0x03E8, written as E8 then 03.
            for (uint32_t i = 0; i < lock.FirstBytes; i += 2) {
                lock.First[i] = uint8_t(value);
                lock.First[i + 1] = uint8_t(uint16_t(value) >> 8);
            }
        }
        buffer->Unlock(lock);
        return buffer;
    }

    std::vector<int16_t> Mix(int frames)
    {
        // The filler is neither silence nor a value the tests expect, so a sample Mix leaves
        // unwritten shows up even where 0 is expected.
        std::vector<int16_t> out(size_t(frames) * 2, 12345);
        EXPECT_TRUE(Mixer->Mix(out.data(), frames));
        return out;
    }
};

TEST_F(MixerTest, OneShotPlaysItsSamplesThenFallsSilentAndStops)
{
    auto buffer = Constant(kCd, 100, 1000);
    buffer->Play(false);
    std::vector<int16_t> out = Mix(150);
    // Output is interleaved stereo: the 100 frames fill indices 0 to 199, and the 50 frames past
    // the end must be written as zeros.
    EXPECT_EQ(1000, out[0]);
    EXPECT_EQ(1000, out[199]);
    EXPECT_EQ(0, out[200]);
    EXPECT_EQ(0, out[299]);
    EXPECT_FALSE(buffer->IsPlaying());
}

TEST_F(MixerTest, LoopingBufferWrapsAndKeepsPlaying)
{
    auto buffer = Constant(kCd, 100, 500);
    buffer->Play(true);
    std::vector<int16_t> out = Mix(250);
    EXPECT_EQ(500, out[499]);
    EXPECT_TRUE(buffer->IsPlaying());
    uint32_t play = 0, write = 0;
    buffer->GetCurrentPosition(play, write);
    // 250 frames through a 100-frame loop is two passes and 50 frames more; the cursor counts
    // bytes, so it stands at 200.
    EXPECT_EQ(50u * 4, play);
}

TEST_F(MixerTest, VolumeIsHundredthsOfADecibel)
{
    struct Case {
        int32_t Volume;
        // Gain is 10^(Volume / 2000): -600 gives 0.5012 and -2000 gives 0.1. Volumes below -10000
        // stay silent and those above 0 do not amplify.
        int Expected;
    } cases[] = {{0, 10000}, {-600, 5012}, {-2000, 1000}, {-10000, 0}, {-20000, 0}, {500, 10000}};
    for (const Case& c : cases) {
        // The buffer dies at the end of each pass, so the next case hears one voice only.
        auto buffer = Constant(kCd, 64, 10000);
        buffer->SetVolume(c.Volume);
        buffer->Play(false);
        std::vector<int16_t> out = Mix(1);
        EXPECT_NEAR(c.Expected, out[0], 1) << c.Volume;
    }
}

TEST_F(MixerTest, PanQuietensTheFarSide)
{
    auto buffer = Constant(kCd, 64, 10000);
    buffer->SetPan(2000);
    buffer->Play(false);
    std::vector<int16_t> out = Mix(1);
    // A positive pan favours the right: 2000 hundredths is 20 dB, taking the left from 10000 to
    // 1000 while the right stays exact.
    EXPECT_NEAR(1000, out[0], 1);
    EXPECT_EQ(10000, out[1]);
}

// Voices add; where their sum would pass full scale the master stage brings
// it under its ceiling instead of clipping it.
TEST_F(MixerTest, VoicesAddAndAreLimitedBelowTheSampleRange)
{
    auto a = Constant(kCd, 64, 20000);
    auto b = a->Duplicate();
    ASSERT_TRUE(b);
    a->Play(false);
    b->Play(false);
    // The sum is 40000, beyond the 16-bit maximum of 32767. The very first frame must already be
    // limited, yet stay close to the ceiling.
    int16_t first = Mix(1)[0];
    EXPECT_LE(first, 32000);
    EXPECT_GE(first, 31000);
}

// The one-shot path through a buffer's own converter: the end of an 8-bit
// sound is padded with silence, not with full negative samples.
TEST_F(MixerTest, AnEightBitOneShotThroughTheConverterEndsInSilence)
{
    // Silence is 128 in unsigned 8-bit, so 168 is a positive level. 800 frames at 8000 Hz last 0.1
    // s, about 4410 output frames, so mixing 8000 runs well past the end.
    auto buffer = Constant({8000, 1, 8}, 800, 128 + 40);
    buffer->Play(false);
    std::vector<int16_t> out = Mix(8000);
    EXPECT_FALSE(buffer->IsPlaying());
    int lowest = 0;
    for (int16_t sample : out)
        lowest = std::min(lowest, int(sample));
    // Padding with zero bytes would read as -32768 here; the margin tolerates a small undershoot
    // where the sound stops.
    EXPECT_GT(lowest, -2000) << "the converter's padding reached the output";
}

TEST_F(MixerTest, EffectsAreConvertedOnceOrRefusedWithTheReason)
{
    struct Case {
        KAudioFormat Format;
        uint32_t Bytes;
        const char* Reason; // null: made
        int32_t Rate;
        // Expected size in bytes after conversion to 16-bit at 44100 Hz with the channels kept.
        // 2000 bytes of 11025 Hz 8-bit stereo are 1000 frames, which become 4000 frames of 4
        // bytes, or 16000.
        uint32_t Size;
    } cases[] = {
        {{44100, 2, 16}, 4000, nullptr, 44100, 4000},
        {{22050, 1, 16}, 2000, nullptr, 44100, 4000},
        {{11025, 2, 8}, 2000, nullptr, 44100, 16000},
        {{44100, 6, 16}, 1200, "is not a format the mixer plays", 0, 0},
        {{44100, 2, 16}, 3, "no whole sample frame", 0, 0},
        {{100, 2, 16}, 4000000, "over its largest buffer of 268435455 bytes", 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> data(c.Bytes, c.Format.BitsPerSample == 8 ? 128 : 0);
        std::string error;
        auto buffer = Mixer->CreateEffectBuffer(c.Format, data.data(), c.Bytes, true, error);
        const std::string name = std::to_string(c.Format.SampleRate) + " Hz x " + std::to_string(c.Format.Channels);
        if (!c.Reason) {
            ASSERT_TRUE(buffer) << name << ": " << error;
            EXPECT_EQ(c.Rate, buffer->GetFormat().SampleRate) << name;
            EXPECT_EQ(16, buffer->GetFormat().BitsPerSample) << name;
            EXPECT_EQ(c.Format.Channels, buffer->GetFormat().Channels) << name;
            // The resampled length may differ slightly from the exact ratio, hence 5 percent.
            EXPECT_NEAR(double(c.Size), double(buffer->GetSize()), double(c.Size) * 0.05) << name;
        } else {
            EXPECT_FALSE(buffer) << name;
            EXPECT_NE(std::string::npos, error.find(c.Reason)) << name << ": " << error;
        }
    }
}

TEST_F(MixerTest, DuplicateSharesSampleMemoryAndStartsStopped)
{
    auto original = Constant(kCd, 64, 100);
    auto copy = original->Duplicate();
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->IsPlaying());
    KAudioLock lock;
    // Four bytes are one frame, and only its left sample is changed, through the original, to be
    // heard through the copy.
    ASSERT_TRUE(original->Lock(0, 4, lock));
    lock.First[0] = 0x34;
    lock.First[1] = 0x12;
    original->Unlock(lock);
    copy->Play(false);
    EXPECT_EQ(0x1234, Mix(1)[0]);
    original.reset(); // the copy keeps the memory alive
    // The previous Mix used up frame 0, so this reads frame 1, which still holds 100.
    EXPECT_EQ(100, Mix(1)[0]);
}

TEST_F(MixerTest, LockSplitsAtTheWrap)
{
    auto buffer = Constant(kCd, 100, 0); // 400 bytes
    struct Case {
        uint32_t Offset, Bytes;
        bool Ok;
        uint32_t First, Second;
    } cases[] = {
        {0, 400, true, 400, 0},  {100, 200, true, 200, 0}, {300, 200, true, 100, 100},
        {396, 400, true, 4, 396}, {0, 0, false, 0, 0},     {0, 401, false, 0, 0},
        {400, 4, false, 0, 0},
    };
    for (const Case& c : cases) {
        KAudioLock lock;
        EXPECT_EQ(c.Ok, buffer->Lock(c.Offset, c.Bytes, lock)) << c.Offset << "+" << c.Bytes;
        // A refused lock must report zero bytes in both parts. For 300+200, 100 bytes reach the
        // end of the buffer and 100 continue from its start.
        EXPECT_EQ(c.First, lock.FirstBytes) << c.Offset << "+" << c.Bytes;
        EXPECT_EQ(c.Second, lock.SecondBytes) << c.Offset << "+" << c.Bytes;
    }
}

TEST_F(MixerTest, SetPositionMovesThePlayCursorToAWholeFrame)
{
    auto buffer = Constant(kCd, 100, 7);
    buffer->SetCurrentPosition(203);
    uint32_t play = 0, write = 0;
    buffer->GetCurrentPosition(play, write);
    // 203 rounds down to the frame at 200. A position past the end goes to the last frame, 400 - 4
    // = 396, and does not wrap to 0.
    EXPECT_EQ(200u, play);
    buffer->SetCurrentPosition(100000);
    buffer->GetCurrentPosition(play, write);
    EXPECT_EQ(396u, play);
}

TEST_F(MixerTest, FormatsOutsideTheRulesGiveNoBuffer)
{
    // Each case breaks one rule: channels, sample width, lowest rate, highest rate, an empty
    // buffer, and 6 bytes, which is one and a half frames.
    struct Case {
        KAudioFormat Format;
        uint32_t Bytes;
    } cases[] = {
        {{44100, 3, 16}, 600}, {{44100, 2, 24}, 600}, {{99, 1, 16}, 600},
        {{200001, 1, 16}, 600}, {{44100, 2, 16}, 0},  {{44100, 2, 16}, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nullptr, Mixer->CreateBuffer(c.Format, c.Bytes, true))
            << c.Format.SampleRate << " " << c.Format.Channels << " " << c.Format.BitsPerSample << " " << c.Bytes;
}

TEST_F(MixerTest, EightBitMonoAtAnotherRateIsConvertedToTheOutput)
{
    // Unsigned 8-bit: 192 is half of full scale above the 128 midpoint.
    auto buffer = Constant({22050, 1, 8}, 22050, 192);
    buffer->Play(false);
    std::vector<int16_t> out = Mix(8192);
    // The checks start at frame 2000, clear of the converter's onset, and expect the mono sound in
    // both channels.
    for (int i = 2000; i < 8000; i += 997) {
        EXPECT_NEAR(16384, out[2 * i], 300) << i;
        EXPECT_NEAR(16384, out[2 * i + 1], 300) << i;
    }
    uint32_t play = 0, write = 0;
    buffer->GetCurrentPosition(play, write);
    // Half as many source frames as output frames, plus what the converter holds.
    EXPECT_GE(play, 4096u);
    // A mono 8-bit frame is one byte, so these bounds are also frames: 8192 output frames need
    // 4096 from the source.
    EXPECT_LE(play, 4096u + 1024u);
}

TEST_F(MixerTest, BuffersWithoutGlobalFocusFallSilentWhileUnfocused)
{
    auto local = Mixer->CreateBuffer(kCd, 4000, false);
    auto global = Constant(kCd, 1000, 300);
    KAudioLock lock;
    ASSERT_TRUE(local->Lock(0, 0, lock, true));
    memset(lock.First, 1, lock.FirstBytes); // 257 per sample
    local->Play(true);
    global->Play(true);
    Mixer->SetFocused(false);
    EXPECT_EQ(300, Mix(10)[0]);
    uint32_t play = 0, write = 0;
    local->GetCurrentPosition(play, write);
    // Ten frames of 4 bytes went by unheard, so the sound resumes where it would have been.
    EXPECT_EQ(40u, play); // silent, not paused
    Mixer->SetFocused(true);
    // Both voices are heard again: 300 + 257.
    EXPECT_EQ(557, Mix(1)[0]);
}

TEST_F(MixerTest, CapsDescribeASoftwareMixer)
{
    KAudioCaps caps = Mixer->GetCaps();
    EXPECT_EQ(96u, caps.Size);
    EXPECT_EQ(100u, caps.MinSecondarySampleRate);
    EXPECT_EQ(200000u, caps.MaxSecondarySampleRate);
    EXPECT_EQ(0u, caps.MaxHwMixingAllBuffers);
    EXPECT_NE(0u, caps.Flags & 0x20); // emulated: there is no device
}

// The owner makes, plays and drops voices while another thread mixes, as the
// main thread and the audio callback do. Under ASan a voice freed while being
// mixed is reported.
TEST_F(MixerTest, VoicesComeAndGoWhileTheMixRuns)
{
    auto effect = Constant(kCd, 2000, 100);
    auto converted = Constant({22050, 1, 8}, 2000, 140);
    std::atomic<bool> done{false};
    std::thread mixing([&] {
        std::vector<int16_t> out(2 * 512);
        while (!done.load())
            Mixer->Mix(out.data(), 512);
    });
    for (int round = 0; round < 1000; ++round) {
        // Every third voice goes through the converter, the others are already in the output
        // format. Each is destroyed at the end of its round, often while still playing, which is
        // the race under test.
        auto voice = (round % 3 == 0 ? converted : effect)->Duplicate();
        ASSERT_TRUE(voice);
        voice->Play(round % 2 == 0);
        voice->SetVolume(-(round % 5) * 100);
        voice->SetCurrentPosition(uint32_t(round * 4) % 2000);
        if (round % 7 == 0)
            voice->Stop();
    }
    // The mixing thread leaves its loop only on this flag, so it must be set before the join.
    done.store(true);
    mixing.join();
}

TEST(AudioDeviceTest, OpenFallsBackQuietlyWhenNoDeviceOpens)
{
    // The tests run with the dummy driver: a device opens and pulls the mix,
    // so Mix refuses to run alongside it.
    std::unique_ptr<KAudioDevice> device = KAudioDevice::Open();
    ASSERT_TRUE(device);
    auto buffer = device->CreateBuffer(kCd, 400, true);
    ASSERT_TRUE(buffer);
    int16_t out[4];
    // Holds either way: with a device Mix must refuse, without one it must succeed. Two stereo
    // frames fill the four samples.
    EXPECT_EQ(!device->HasDevice(), device->Mix(out, 2));
    EXPECT_EQ("", device->GetOutputProblem());
}

// Without the asked-for output the mixer still runs on the silent driver, and
// says so in a line a person can read.
TEST(AudioDeviceTest, TheFallBackToTheSilentDriverIsExplained)
{
    // Set before Open, so that the unknown driver is the one asked for.
    KScopedEnv driver("SDL_AUDIODRIVER", "no_such_driver");
    std::unique_ptr<KAudioDevice> device = KAudioDevice::Open();
    ASSERT_TRUE(device);
    // The silent driver counts as a device, so only the problem text tells the caller that nothing
    // will be heard.
    EXPECT_TRUE(device->HasDevice());
    const std::string problem = device->GetOutputProblem();
    EXPECT_NE(std::string::npos, problem.find("No sound device could be opened")) << problem;
    EXPECT_NE(std::string::npos, problem.find("silent driver")) << problem;
}

} // namespace
