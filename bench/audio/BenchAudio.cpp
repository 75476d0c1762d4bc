// What sound costs the processor: mixing 16 effect voices and one music
// stream, decoding the music, and the audio thread's share of a core while
// the game idles with its music playing. Figures are per second of audio:
// a "Time" of 10 ms per iteration is 1% of a core.
#include "audio/KAudio.h"
#include "audio/KOggDecoder.h"
#include "audio/KSound.h"
#include "content/KPackage.h"
#include "content/KStreamMgr.h"
#include "core/KSessionLog.h"
#include "platform/KAudioDevice.h"
#include "platform/KPlatformThread.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int OneSecond = 44100;

std::string MusicPackage() { return std::string(KILN_PACKAGES_DIR) + "/FlumeHeavy.npk"; }

void FillNoise(KAudioBuffer& buffer)
{
    KAudioLock lock;
    if (!buffer.Lock(0, 0, lock, true))
        return;
    uint32_t state = 12345;
    for (uint32_t i = 0; i < lock.FirstBytes; ++i) {
        state = state * 214013u + 2531011u;
        lock.First[i] = uint8_t(state >> 16);
    }
    buffer.Unlock(lock);
}

void BM_MixSixteenVoicesAndOneStream(benchmark::State& state)
{
    std::unique_ptr<KAudioDevice> mixer = KAudioDevice::OpenMemory();
    auto effect = mixer->CreateBuffer({44100, 1, 16}, OneSecond * 2, true);
    auto stream = mixer->CreateBuffer({44100, 2, 16}, OneSecond * 2, true); // half a second, as StreamLength
    FillNoise(*effect);
    FillNoise(*stream);
    std::vector<std::unique_ptr<KAudioBuffer>> voices;
    for (int i = 0; i < 16; ++i) {
        voices.push_back(effect->Duplicate());
        voices.back()->SetCurrentPosition(uint32_t(i) * 5000);
        voices.back()->SetVolume(-300 - 100 * i);
        voices.back()->Play(true);
    }
    stream->SetVolume(-1350);
    stream->Play(true);
    std::vector<int16_t> out(size_t(OneSecond) * 2);
    for (auto _ : state) {
        mixer->Mix(out.data(), OneSecond);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel("one iteration = 1 s of audio");
}
BENCHMARK(BM_MixSixteenVoicesAndOneStream)->Unit(benchmark::kMillisecond);

void BM_DecodeOneSecondOfMusic(benchmark::State& state)
{
    KPackage package(MusicPackage().c_str());
    if (!package.Open() || package.Find("helixneb.ogg") < 0) {
        state.SkipWithError("the built FlumeHeavy.npk is missing");
        return;
    }
    const KPackageEntry& entry = package.GetEntry(package.Find("helixneb.ogg"));
    KOggDecoder decoder;
    decoder.OpenFile(MusicPackage(), entry.Offset, entry.Size);
    std::vector<uint8_t> pcm(size_t(OneSecond) * 4);
    for (auto _ : state)
        benchmark::DoNotOptimize(decoder.DecodeLooping(pcm.data(), uint32_t(pcm.size())));
    state.SetLabel("one iteration = 1 s of audio");
}
BENCHMARK(BM_DecodeOneSecondOfMusic)->Unit(benchmark::kMillisecond);

// The game's audio as it runs: the output device (SDL's dummy driver when
// there is no sound card) pulls the mix in real time and the audio thread
// keeps the music's buffer filled while the main thread only updates once per
// 60 Hz frame. The thread's processor time over the wall time is its share.
void BM_AudioThreadShareWhileIdle(benchmark::State& state)
{
    KStreamMgr::Instance().AddPackage(MusicPackage().c_str());
    KAudio& audio = KAudio::Instance();
    audio.Initialise();
    audio.SetMasterVolume(0.7f);
    KSound* music = audio.LoadSound("helixneb.ogg", KName("BGMusic"), KName("__KILN_AudioGroup_BGM"), true);
    music->Play();
    double share = 0.0;
    for (auto _ : state) {
        double cpuBefore = audio.GetThread().GetCpuSeconds();
        uint64_t loopsBefore = audio.GetThread().GetLoopCount();
        auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(3)) {
            audio.Update();
            std::this_thread::sleep_for(std::chrono::microseconds(16667));
        }
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        share = (audio.GetThread().GetCpuSeconds() - cpuBefore) / wall * 100.0;
        state.counters["loops_per_s"] = double(audio.GetThread().GetLoopCount() - loopsBefore) / wall;
    }
    state.counters["thread_core_percent"] = share;
    state.counters["real_device"] = audio.GetDevice()->HasDevice() ? 1.0 : 0.0;
    KAudio::Destroy();
    KStreamMgr::Destroy();
    KSessionLog::Destroy();
}
BENCHMARK(BM_AudioThreadShareWhileIdle)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
