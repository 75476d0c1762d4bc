// Hostile sound and music files from a mods folder: what they may cost and
// what a person is told. Large files are sparse, made here.
#include "audio/KOggDecoder.h"
#include "audio/KStaticSound.h"
#include "audio/KSoundVoice.h"
#include "audio/KStreamSound.h"
#include "tests/audio/KAudioTestSupport.h"
#include "tests/audio/KTestOggOf.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace {

using HostileAudioTest = AudioFixture;

bool ConsoleSaid(const std::string& words)
{
    for (const std::string& line : KConsole::RecentLines())
        if (line.find(words) != std::string::npos)
            return true;
    return false;
}

long PeakResidentKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

std::vector<int16_t> Decode(KOggDecoder& decoder, size_t frames, int channels = 2)
{
    std::vector<int16_t> pcm(frames * size_t(channels));
    uint32_t bytes = uint32_t(pcm.size() * 2);
    EXPECT_EQ(bytes, decoder.DecodeLooping(reinterpret_cast<uint8_t*>(pcm.data()), bytes));
    return pcm;
}

std::vector<int16_t> DecodeOnce(const std::string& ogg, size_t frames, int channels = 2)
{
    KOggDecoder decoder;
    EXPECT_TRUE(decoder.OpenMemory(reinterpret_cast<const uint8_t*>(ogg.data()), ogg.size()));
    return Decode(decoder, frames, channels);
}

KStreamSound* LoadMusic(KAudio& audio, const char* file)
{
    return static_cast<KStreamSound*>(audio.LoadSound(file, KName("Music"), KNullName(), true));
}

// The start-up hang: the library, allowed to seek, scanned a junk tail with a
// cost growing with its square. Opened as a stream it reads the headers only;
// the first half second decodes at once, and the music still loops (the tail
// is read through once per loop).
TEST_F(HostileAudioTest, MusicWithAJunkTailOpensAtOnceAndStillLoops)
{
    KAudio& audio = Start();
    const size_t frames = 22050;
    std::string ogg = KTestOgg(frames, 441.0);
    Put("padded.ogg", ogg);
    std::filesystem::resize_file(Content.GetPath() / "padded.ogg", ogg.size() + (uint64_t(48) << 20));
    const auto started = std::chrono::steady_clock::now();
    KStreamSound* music = LoadMusic(audio, "padded.ogg");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_TRUE(music->HasBuffer());
    std::printf("[ figures ] music with a 48 MB junk tail loaded in %.3f s\n", seconds);

    KOggDecoder decoder;
    ASSERT_TRUE(decoder.OpenFile((Content.GetPath() / "padded.ogg").string(), 0, ogg.size() + (uint64_t(48) << 20)));
    std::vector<int16_t> twice = Decode(decoder, frames * 2);
    std::vector<int16_t> once = DecodeOnce(ogg, frames);
    for (size_t i = 0; i < once.size(); i += 97)
        ASSERT_EQ(once[i], twice[once.size() + i]) << "the second pass differs at sample " << i;
}

TEST_F(HostileAudioTest, MusicOverItsSizeCapIsRefusedWithTheLimitNamed)
{
    KAudio& audio = Start();
    std::string ogg = KTestOgg(4410);
    Put("huge.ogg", ogg);
    std::filesystem::resize_file(Content.GetPath() / "huge.ogg", uint64_t(2) << 30);
    KConsole::ClearLines();
    KStreamSound* music = LoadMusic(audio, "huge.ogg");
    EXPECT_FALSE(music->HasBuffer());
    EXPECT_TRUE(ConsoleSaid("huge.ogg is 2147483648 bytes, over the 67108864-byte limit"));
    music->Play();
    audio.Shutdown(); // nothing of it reaches the audio thread
}

// The first count Ogg pages of bytes (a page: 27 bytes, a segment table, the
// segments).
std::string FirstPages(const std::string& bytes, int count)
{
    size_t at = 0;
    for (int page = 0; page < count && at + 27 <= bytes.size(); ++page) {
        const size_t segments = uint8_t(bytes[at + 26]);
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i)
            body += uint8_t(bytes[at + 27 + i]);
        at += 27 + segments + body;
    }
    return bytes.substr(0, at);
}

// Valid headers followed by nothing, or by garbage: silent, and now said.
TEST_F(HostileAudioTest, MusicWithNothingToDecodeAfterItsHeadersIsReported)
{
    KAudio& audio = Start();
    // The identification header has a page of its own; comment and setup share the next.
    const std::string headers = FirstPages(KTestOgg(44100), 2);
    const std::string garbage = headers + std::string(8192, '\x5A');
    const std::pair<const char*, std::string> cases[] = {
        {"headers.ogg", headers}, {"garbage.ogg", garbage}, {"empty.ogg", KTestOgg(0)}};
    for (const auto& [name, bytes] : cases) {
        Put(name, bytes);
        KConsole::ClearLines();
        LoadMusic(audio, name);
        EXPECT_TRUE(ConsoleSaid(std::string("Music \"") + name + "\": nothing after its headers decodes")) << name;
    }
}

// A chained file whose later section has another format: the music loops
// before that section instead of playing it at the wrong pitch, and says so
// once. A later section of the same format is simply followed.
TEST_F(HostileAudioTest, ChainedSectionsOfAnotherFormatAreSkippedWithAMessage)
{
    const size_t frames = 11025;
    const std::string first = KTestOggOf(2, 44100, frames, 440.0, 1);
    struct Case {
        int Channels, Rate;
        bool Followed;
    } cases[] = {{2, 44100, true}, {6, 44100, false}, {1, 22050, false}, {2, 96000, false}};
    for (const Case& c : cases) {
        const std::string second = KTestOggOf(c.Channels, c.Rate, frames, 660.0, 2);
        ASSERT_FALSE(second.empty()) << c.Channels << " x " << c.Rate;
        const std::string chained = first + second;
        KOggDecoder decoder;
        ASSERT_TRUE(decoder.OpenMemory(reinterpret_cast<const uint8_t*>(chained.data()), chained.size()));
        std::vector<int16_t> pcm = Decode(decoder, frames * 2);
        std::vector<int16_t> expected = DecodeOnce(first, frames);
        if (c.Followed) {
            std::vector<int16_t> more = DecodeOnce(second, frames);
            expected.insert(expected.end(), more.begin(), more.end());
        } else {
            expected.insert(expected.end(), expected.begin(), expected.end());
        }
        ASSERT_EQ(expected.size(), pcm.size());
        for (size_t i = 0; i < pcm.size(); i += 31)
            ASSERT_EQ(expected[i], pcm[i]) << c.Channels << " x " << c.Rate << " at sample " << i;
        std::string problem;
        EXPECT_EQ(!c.Followed, decoder.TakeProblem(problem)) << c.Channels << " x " << c.Rate;
        if (!c.Followed) {
            EXPECT_NE(std::string::npos, problem.find(std::to_string(c.Rate) + " Hz")) << problem;
            Decode(decoder, frames * 2);
            EXPECT_FALSE(decoder.TakeProblem(problem)) << "said once only";
        }
    }
}

// Common tools write a LIST chunk (and others) before the data; its bytes
// must not play. Where the walk finds no data chunk the file is read as the
// canonical header says, as it always was.
TEST_F(HostileAudioTest, WaveDataIsFoundByWalkingTheChunks)
{
    KAudio& audio = Start();
    audio.SetMasterVolume(1.0f);
    const std::string canonical = KTestWav(1, 44100, 16, 200, 200, 0x10);
    const std::string head = canonical.substr(0, 36);
    const std::string data = canonical.substr(36);
    auto chunk = [](const char* id, const std::string& body) {
        std::string out = id;
        for (int s = 0; s < 32; s += 8)
            out.push_back(char(uint8_t(body.size() >> s)));
        out += body;
        if (body.size() % 2)
            out.push_back('\0');
        return out;
    };
    struct Case {
        const char* Name;
        std::string Bytes;
        uint32_t Size;
    } cases[] = {
        {"canonical.wav", canonical, 200},
        {"list.wav", head + chunk("LIST", std::string(26, '\x7F')) + data, 200},
        {"odd.wav", head + chunk("junk", std::string(9, '\x7F')) + chunk("LIST", "INFOx") + data, 200},
    };
    for (const Case& c : cases) {
        Put(c.Name, c.Bytes);
        auto* sound = static_cast<KStaticSound*>(audio.LoadSound(c.Name, KName(c.Name), KNullName(), false));
        ASSERT_TRUE(sound->HasBuffer()) << c.Name;
        sound->Play();
        EXPECT_EQ(c.Size, sound->GetVoice(0)->GetBuffer()->GetSize()) << c.Name;
        std::vector<int16_t> out = Mix(100);
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(0x1010, out[2 * size_t(i)]) << c.Name << " frame " << i;
        sound->Reset();
    }
}

// A 100 Hz sound is converted once, when it loads; every play shares the one
// converted copy, whose size follows the sound's length at the mixer's rate.
TEST_F(HostileAudioTest, ALowRateSoundIsConvertedOnceAndPlaysWithoutConverting)
{
    KAudio& audio = Start();
    const uint32_t frames = 400; // four seconds at 100 Hz
    Put("slow.wav", KTestWav(1, 100, 16, frames * 2, frames * 2, 0x08));
    const long before = PeakResidentKb();
    auto* sound = static_cast<KStaticSound*>(audio.LoadSound("slow.wav", KName("Slow"), KNullName(), false));
    ASSERT_TRUE(sound->HasBuffer());
    const auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i)
        sound->Play();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_EQ(20, sound->GetVoiceCount());
    const KAudioBuffer* voice = sound->GetVoice(0)->GetBuffer();
    EXPECT_EQ(44100, voice->GetFormat().SampleRate);
    EXPECT_EQ(16, voice->GetFormat().BitsPerSample);
    const double expected = double(frames) * 441.0 * 2.0;
    EXPECT_NEAR(expected, double(voice->GetSize()), expected * 0.02);
    const long grownKb = PeakResidentKb() - before;
    std::printf("[ figures ] 20 plays of a 100 Hz sound: %.4f s, peak memory grew %ld KB\n", seconds, grownKb);
    EXPECT_LT(grownKb, 32 * 1024);
}

// The converter pads the end of a one-shot; for unsigned 8-bit a zero byte is
// full negative, so the end swung to near full scale. The sound ends quietly.
TEST_F(HostileAudioTest, AnEightBitSoundEndsWithoutAClick)
{
    KAudio& audio = Start();
    audio.SetMasterVolume(1.0f);
    std::string wav = KTestWav(1, 8000, 8, 800, 0);
    for (int i = 0; i < 800; ++i)
        wav.push_back(char(uint8_t(128 + std::lround(60.0 * std::sin(2.0 * 3.14159265358979 * 500.0 * i / 8000.0)))));
    Put("sine8.wav", wav);
    auto* sound = static_cast<KStaticSound*>(audio.LoadSound("sine8.wav", KName("Sine8"), KNullName(), false));
    ASSERT_TRUE(sound->HasBuffer());
    sound->Play();
    std::vector<int16_t> out = Mix(44100 / 4);
    int largest = 0;
    for (int16_t sample : out)
        largest = std::max(largest, std::abs(int(sample)));
    EXPECT_GT(largest, 12000);
    EXPECT_LT(largest, 17000) << "the end of the sound is not silence";
    EXPECT_EQ(0, out[out.size() - 2]);
}

// A 2 GB file with a valid header was read whole (28 s, 1.96 GB) before a
// misleading refusal; now the cap refuses it unread and names the real limit.
TEST_F(HostileAudioTest, ASoundOverTheMixersBufferCapIsRefusedUnread)
{
    KAudio& audio = Start();
    Put("vast.wav", KTestWav(2, 44100, 16, 0x7FFFFFF0u, 64));
    std::filesystem::resize_file(Content.GetPath() / "vast.wav", uint64_t(0x7FFFFFF0u) + 44);
    const long before = PeakResidentKb();
    KConsole::ClearLines();
    auto* sound = static_cast<KStaticSound*>(audio.LoadSound("vast.wav", KName("Vast"), KNullName(), false));
    EXPECT_FALSE(sound->HasBuffer());
    EXPECT_TRUE(ConsoleSaid("mixer's largest buffer of 268435455 bytes"));
    EXPECT_LT(PeakResidentKb() - before, 64 * 1024);
}

} // namespace
