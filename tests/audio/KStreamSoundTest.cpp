// Streamed music: the buffer, the refill rule, looping, command order, music
// inside a package, the loop seam of the game's music, and the faults a bad
// stream must not turn into a hang or a crash.
#include "audio/KAudioGroup.h"
#include "audio/KOggDecoder.h"
#include "audio/KStreamSound.h"
#include "content/KPackage.h"
#include "tests/audio/KAudioTestSupport.h"
#include "tests/content/KPackageBytes.h"

#include <cstdlib>

namespace {

using StreamTest = AudioFixture;

KStreamSound* LoadMusic(KAudio& audio, const char* file, const char* name = "Music")
{
    // The last argument asks for a streamed sound. The cast is unchecked, so the flag must stay
    // true for the returned pointer to be usable as a KStreamSound.
    return static_cast<KStreamSound*>(audio.LoadSound(file, KName(name), KNullName(), true));
}

std::vector<int16_t> DecodeAll(const std::string& ogg, size_t frames)
{
    // Gives the reference samples without the device or the audio thread. Asking for more frames
    // than the stream holds wraps to its start, and the two samples per frame assume stereo.
    KOggDecoder decoder;
    EXPECT_TRUE(decoder.OpenMemory(reinterpret_cast<const uint8_t*>(ogg.data()), ogg.size()));
    std::vector<int16_t> pcm(frames * 2);
    decoder.DecodeLooping(reinterpret_cast<uint8_t*>(pcm.data()), uint32_t(pcm.size() * 2));
    return pcm;
}

TEST_F(StreamTest, HalfASecondOfCdAudioIsRefilledAfterMoreThanAQuarterHasPlayed)
{
    KAudio& audio = Start();
    audio.SetMasterVolume(1.0f);
    Put("music.ogg", KTestOgg(44100));
    KStreamSound* music = LoadMusic(audio, "music.ogg");
    ASSERT_TRUE(music->HasBuffer());
    // Half a second is 22050 frames of 4 bytes, 88200 in all, so the refill threshold of a quarter
    // is 22050 bytes.
    EXPECT_EQ(88200u, music->GetBufferBytes());
    music->Play();
    ASSERT_TRUE(KWaitFor([&] { return !music->IsStopped(); }));
    Mix(5512); // 22048 bytes: not yet more than 22050
    // A refill that must not happen cannot be waited for, so the audio thread gets 30 ms in which
    // a premature one would show.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(0u, music->GetWritePosition());
    Mix(1); // 22052 bytes
    // The refill runs up to the play position, 22052, and not to the quarter mark at 22050.
    EXPECT_TRUE(KWaitFor([&] { return music->GetWritePosition() == 22052u; }));
}

TEST_F(StreamTest, AFileShorterThanTheBufferFillsItByLooping)
{
    KAudio& audio = Start();
    // At full master volume the mixed samples can be compared with the decoded ones exactly.
    audio.SetMasterVolume(1.0f);
    const size_t frames = 4410; // a tenth of the half-second buffer
    std::string ogg = KTestOgg(frames, 441.0);
    Put("short.ogg", ogg);
    KStreamSound* music = LoadMusic(audio, "short.ogg");
    music->Play();
    ASSERT_TRUE(KWaitFor([&] { return !music->IsStopped(); }));
    // Five passes of 4410 frames are 22050, the whole buffer once, so all of this comes from the
    // first fill.
    std::vector<int16_t> out = Mix(int(frames * 5));
    std::vector<int16_t> once = DecodeAll(ogg, frames);
    for (size_t pass = 0; pass < 5; ++pass)
        for (size_t i = 0; i < frames * 2; i += 97)
            ASSERT_EQ(once[i], out[pass * frames * 2 + i]) << "pass " << pass << " sample " << i;
}

TEST_F(StreamTest, PlayThenStopAreCarriedOutInOrder)
{
    auto recording = std::make_unique<KRecordingDevice>();
    // The log belongs to the device object, which stays where it is when the unique_ptr moves. The
    // reference must be taken before the move, because recording is null afterwards.
    KRecordingDevice::Log& log = recording->Calls;
    KAudio& audio = Start(std::move(recording));
    Put("music.ogg", KTestOgg(8820));
    KStreamSound* music = LoadMusic(audio, "music.ogg");
    // Marks where the calls made by loading end, as far as they have been carried out by now.
    size_t before = log.Copy().size();
    music->Play();
    music->Stop();
    ASSERT_TRUE(KWaitFor([&] {
        auto calls = log.Copy();
        return !calls.empty() && calls.back() == "Stop";
    }));
    std::vector<std::string> calls = log.Copy();
    std::vector<std::string> tail(calls.begin() + std::ptrdiff_t(before), calls.end());
    // Loading queued its own volume commands first; they run before ours.
    while (!tail.empty() && tail.front().rfind("SetVolume", 0) == 0)
        tail.erase(tail.begin());
    // Only volume calls ahead of the first other call were dropped, so the one that follows Play
    // is still counted here.
    ASSERT_EQ(3u, tail.size());
    EXPECT_EQ("Play looping", tail[0]);
    EXPECT_EQ("SetVolume " + std::to_string(KAudio::VolumeToAttenuation(audio.GetMasterVolume())), tail[1]);
    EXPECT_EQ("Stop", tail[2]);
    EXPECT_TRUE(music->IsStopped());
}

TEST_F(StreamTest, MusicInsideAPackageDecodesInPlace)
{
    KAudio& audio = Start();
    audio.SetMasterVolume(1.0f);
    std::string ogg = KTestOgg(22050, 330.0);
    // Another Ogg stream in front: reading outside the music's slice would find it.
    std::string package = KPackageBytes({{"other.ogg", KTestOgg(4410, 1000.0)}, {"Music\\Theme.ogg", ogg}});
    Put("music.npk", package);
    KStreamMgr::Instance().AddPackage((Content.GetPath() / "music.npk").string().c_str());
    // The entry was stored as Music\Theme.ogg; asking in another case checks that the lookup
    // ignores case.
    KStreamSound* music = LoadMusic(audio, "music\\theme.OGG");
    ASSERT_TRUE(music->HasBuffer());
    music->Play();
    ASSERT_TRUE(KWaitFor([&] { return !music->IsStopped(); }));
    // 30000 frames from a stream of 22050 wrap after its end, so the loop has to return to the
    // start of the slice and not to the start of the package.
    std::vector<int16_t> expected = DecodeAll(ogg, 30000);
    std::vector<int16_t> out;
    for (int slice = 0; slice < 30; ++slice) {
        std::vector<int16_t> part = Mix(1000);
        out.insert(out.end(), part.begin(), part.end());
        // Give the audio thread its refills between slices, as a device would.
        uint32_t play = uint32_t((slice + 1) * 1000 * 4) % music->GetBufferBytes();
        // Waits until no more than a quarter is played but not refilled, or later slices could
        // overtake the audio thread and hear old data. The second branch handles a play position
        // that has wrapped: with the write position at 72000 and play at 3800, 88200 - 72000 +
        // 3800 gives 20000 bytes, under the limit of 22050.
        ASSERT_TRUE(KWaitFor([&] {
            uint32_t w = music->GetWritePosition();
            uint32_t played = play >= w ? play - w : music->GetBufferBytes() - w + play;
            return played <= music->GetBufferBytes() / 4;
        }));
    }
    for (size_t i = 0; i < expected.size(); i += 31)
        ASSERT_EQ(expected[i], out[i]) << "sample " << i;
}

TEST_F(StreamTest, RewindStopsAndStartsAgainFromTheBeginning)
{
    KAudio& audio = Start();
    audio.SetMasterVolume(1.0f);
    std::string ogg = KTestOgg(44100, 550.0);
    Put("music.ogg", ogg);
    KStreamSound* music = LoadMusic(audio, "music.ogg");
    music->Play();
    ASSERT_TRUE(KWaitFor([&] { return !music->IsStopped(); }));
    // 7000 frames are 28000 bytes, past the refill threshold, so the start of the buffer may
    // already hold later music that the rewind has to replace.
    Mix(7000);
    music->Reset();
    ASSERT_TRUE(KWaitFor([&] { return music->IsStopped(); }));
    // A rewind also returns the write position to zero, so the refill rule starts afresh with the
    // buffer.
    EXPECT_EQ(0u, music->GetWritePosition());
    music->Play();
    ASSERT_TRUE(KWaitFor([&] { return !music->IsStopped(); }));
    std::vector<int16_t> out = Mix(1000);
    std::vector<int16_t> expected = DecodeAll(ogg, 1000);
    EXPECT_EQ(expected, out);
}

TEST_F(StreamTest, StreamsWithoutABufferAreSilentButSafe)
{
    KAudio& audio = Start();
    Put("music.ogg", KTestOgg(4410));
    Put("notogg.ogg", std::string(5000, 'x'));
    struct Case {
        const char* File;
        float Length;
    } cases[] = {{"music.ogg", 0.0f}, {"music.ogg", -1.0f}, {"music.ogg", 1e12f}, {"notogg.ogg", 0.5f}};
    for (const Case& c : cases) {
        // The settings must be in place before the load, which creates the buffer. The last case
        // has a usable length, so there only the file's contents can cause the failure.
        audio.SetStreamSettings(c.Length, 0.25f, false);
        KConsole::ClearLines();
        KStreamSound* music = LoadMusic(audio, c.File);
        EXPECT_FALSE(music->HasBuffer()) << c.File << " " << c.Length;
        EXPECT_FALSE(KConsole::RecentLines().empty()) << c.File << " " << c.Length;
        // Without a buffer each command must do nothing, and Play must leave the stream stopped.
        music->Play();
        music->SetVolume(0.3f);
        music->Reset();
        music->Stop();
        EXPECT_TRUE(music->IsStopped());
    }
    audio.Update();
}

TEST_F(StreamTest, AStreamWithoutAudioEndsItsRegionInsteadOfLoopingForever)
{
    std::string empty = KTestOgg(0);
    KOggDecoder decoder;
    ASSERT_TRUE(decoder.OpenMemory(reinterpret_cast<const uint8_t*>(empty.data()), empty.size()));
    std::vector<uint8_t> region(4096, 0xAB);
    // A rewind that yields no samples has to end the loop, with zero reported as the bytes
    // written.
    EXPECT_EQ(0u, decoder.DecodeLooping(region.data(), uint32_t(region.size())));
    EXPECT_EQ(0xAB, region[0]); // left as it was

    KAudio& audio = Start();
    Put("empty.ogg", empty);
    KStreamSound* music = LoadMusic(audio, "empty.ogg");
    music->Play();
    music->Reset();
    music->Play();
    // Unlike a stream without a buffer, one with valid headers and no samples does start playing.
    ASSERT_TRUE(KWaitFor([&] { return !music->IsStopped(); }));
    // A full second is twice the buffer's length, so the refill threshold is passed with nothing
    // to decode.
    Mix(44100);
    audio.Shutdown(); // the audio thread's rewind at exit must come back too
}

// The game's music from the built package: across the loop seam the samples
// go on as they do everywhere else, and what follows the seam is the start.
TEST(GameMusicTest, TheLoopSeamHasNoGapAndNoClick)
{
    std::string path = std::string(KILN_PACKAGES_DIR) + "/FlumeHeavy.npk";
    KPackage package(path.c_str());
    ASSERT_TRUE(package.Open());
    int index = package.Find("helixneb.ogg");
    ASSERT_GE(index, 0);
    const KPackageEntry& entry = package.GetEntry(index);
    KOggDecoder decoder;
    ASSERT_TRUE(decoder.OpenFile(path, entry.Offset, entry.Size));
    EXPECT_EQ(2, decoder.GetChannels());
    EXPECT_EQ(44100, decoder.GetSampleRate());

    // A second decoder reads the opening, so the expected samples do not depend on the seek or the
    // loop of the first.
    KOggDecoder start;
    ASSERT_TRUE(start.OpenFile(path, entry.Offset, entry.Size));
    const size_t window = 4096;
    std::vector<int16_t> head(window * 2);
    start.DecodeLooping(reinterpret_cast<uint8_t*>(head.data()), uint32_t(head.size() * 2));

    const int64_t loopFrames = 60 * 44100;
    // The loop is 2646000 frames long and the seek lands 4096 before its end. The seam buffer
    // holds 8192 frames, half from each side, so the first sample after the seam has index 8192.
    ASSERT_TRUE(decoder.SeekFrame(loopFrames - int64_t(window)));
    std::vector<int16_t> seam(window * 4);
    uint32_t seamBytes = uint32_t(seam.size() * 2);
    ASSERT_EQ(seamBytes, decoder.DecodeLooping(reinterpret_cast<uint8_t*>(seam.data()), seamBytes));

    for (size_t i = 0; i < head.size(); ++i)
        ASSERT_EQ(head[i], seam[window * 2 + i]) << "after the seam, sample " << i;
    // Samples are interleaved, so i - 2 is the previous sample of the same channel. The two steps
    // across the seam are left out, or a click would raise the very limit it is measured against.
    int largestStep = 0;
    for (size_t i = 2; i < seam.size(); ++i)
        if (i != window * 2 && i != window * 2 + 1)
            largestStep = std::max(largestStep, std::abs(seam[i] - seam[i - 2]));
    for (int channel = 0; channel < 2; ++channel) {
        int step = std::abs(seam[window * 2 + size_t(channel)] - seam[window * 2 - 2 + size_t(channel)]);
        EXPECT_LE(step, largestStep + 64) << "channel " << channel;
    }
}

// Commands pour in from the main thread while the audio thread refills and
// the mix runs, and music is replaced under its name: under ASan a stream
// used after it was let go, or a deadlock, shows here.
TEST_F(StreamTest, CommandsAndReplacementsRaceTheAudioThreadSafely)
{
    KAudio& audio = Start();
    // A buffer of 0.05 s, 2205 frames, makes refills frequent enough to collide with the commands.
    audio.SetStreamSettings(0.05f, 0.25f, false);
    Put("music.ogg", KTestOgg(2205, 700.0));
    KStreamSound* music = LoadMusic(audio, "music.ogg");
    std::atomic<bool> done{false};
    std::thread mixing([&] {
        std::vector<int16_t> out(2 * 256);
        while (!done.load())
            Device->Mix(out.data(), 256);
    });
    for (int round = 0; round < 400; ++round) {
        switch (round % 5) {
        case 0: music->Play(); break;
        case 1: music->SetVolume(float(round % 10) / 10.0f); break;
        case 2: music->Reset(); break;
        case 3: music->Stop(); break;
        // The returned pointer must replace the old one, since the earlier stream may be gone once
        // its name is loaded again.
        default: music = LoadMusic(audio, "music.ogg"); break;
        }
        // Multiples of 50 are also multiples of five, so each pause follows a Play and gives the
        // other threads time to act on it.
        if (round % 50 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    done.store(true);
    // The mixing thread uses the device, so it has to finish before the shutdown.
    mixing.join();
    audio.Shutdown();
}

} // namespace
