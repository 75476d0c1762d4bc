/*
 * Gives audio tests a controlled setting: generated sound files, a temporary content folder and a
 * mixer that the test advances by hand. A test calls Start, writes files with Put, loads sounds
 * through the manager and pulls frames with Mix. TearDown destroys the singletons so that state
 * does not leak into the next test. KRecordingDevice can be passed to Start instead of the plain
 * memory device; it forwards to such a device and logs selected buffer calls in one shared list.
 */
#pragma once
// Audio tests' helpers: the audio manager on the device-less mixer with a
// content folder of its own, WAV and Ogg bytes made on the spot, and a device
// that records the calls made on its buffers.
#include "audio/KAudio.h"
#include "console/KConsole.h"
#include "content/KStreamMgr.h"
#include "core/KSessionLog.h"
#include "platform/KAudioDevice.h"
#include "tests/support/KTestSupport.h"
#include "tools/SoundSynth.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// dataBytes is the size the header claims and actualBytes is what really follows; giving different
// values makes a file that lies about its length.
inline std::string KTestWav(int channels, int rate, int bits, uint32_t dataBytes, uint32_t actualBytes,
                            uint8_t fill = 0x10)
{
    std::string out = "RIFF";
    // WAV numbers are little-endian, so the low byte goes first on any host.
    auto u32 = [&](uint32_t v) { for (int s = 0; s < 32; s += 8) out.push_back(char(uint8_t(v >> s))); };
    auto u16 = [&](uint32_t v) { out.push_back(char(uint8_t(v))); out.push_back(char(uint8_t(v >> 8))); };
    // The 36 bytes after this field and before the samples are 4 for WAVE, 24 for the format chunk
    // and 8 for the data chunk's header.
    u32(36 + dataBytes);
    out += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(uint32_t(channels));
    u32(uint32_t(rate));
    // Bytes per second, then bytes per frame: mono 16-bit at 44100 gives 88200 and 2.
    u32(uint32_t(rate * channels * bits / 8));
    u16(uint32_t(channels * bits / 8));
    u16(uint32_t(bits));
    out += "data";
    u32(dataBytes);
    out.append(actualBytes, char(fill));
    return out;
}

// Stereo 44.1 kHz Ogg Vorbis of a sine at hz, frames long.
inline std::string KTestOgg(size_t frames, double hz = 440.0)
{
    std::vector<int16_t> stereo(frames * 2);
    for (size_t i = 0; i < frames; ++i)
        stereo[2 * i] = stereo[2 * i + 1] = SoundSynth::ToSample(0.5 * SoundSynth::Sine(hz * double(i) / 44100.0));
    std::vector<uint8_t> bytes;
    std::string error;
    // ASSERT macros return void and cannot be used in a function that returns a string, so a
    // failure is recorded and the bytes are returned anyway.
    EXPECT_TRUE(SoundSynth::WriteOggVorbis(stereo, 44100, 0.1f, bytes, error)) << error;
    return std::string(bytes.begin(), bytes.end());
}

// Waits, bounded, for the audio thread to make cond true.
inline bool KWaitFor(const std::function<bool()>& cond, double seconds = 5.0)
{
    // The steady clock keeps the limit unaffected by changes to the system time. The condition is
    // tested before the limit, so it is tried at least once even with zero seconds.
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class AudioFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        KConsole::SetEcho(false);
        KStreamMgr::Instance().AddFolder(Content.Str().c_str());
    }
    void TearDown() override
    {
        // The manager goes first, while the content streams and the session log it works with
        // still exist.
        KAudio::Destroy();
        KStreamMgr::Destroy();
        KSessionLog::Destroy();
        KConsole::SetEcho(true);
    }

    KAudio& Start(std::unique_ptr<KAudioDevice> device = nullptr)
    {
        if (!device)
            device = KAudioDevice::OpenMemory();
        // The raw pointer is taken before ownership moves to the manager. It is valid until
        // KAudio::Destroy, and Mix needs Start to have run.
        Device = device.get();
        KAudio::Instance().Initialise(std::move(device));
        return KAudio::Instance();
    }

    void Put(const char* name, const std::string& bytes) { KWriteFileText(Content.GetPath() / name, bytes); }

    std::vector<int16_t> Mix(int frames)
    {
        // Two interleaved samples per frame: element 0 is the first frame's left channel, and 10
        // frames give 20 values.
        std::vector<int16_t> out(size_t(frames) * 2);
        EXPECT_TRUE(Device->Mix(out.data(), frames));
        return out;
    }

    KTempFolder Content;
    KAudioDevice* Device = nullptr;
};

// Buffers that log their calls, over the device-less mixer.
class KRecordingDevice : public KAudioDevice {
public:
    struct Log {
        // Guards Calls, since the audio thread may add entries while the test reads. Copy hands
        // out a snapshot that can be examined without the lock.
        std::mutex Lock;
        std::vector<std::string> Calls;
        void Add(std::string call)
        {
            std::lock_guard<std::mutex> guard(Lock);
            Calls.push_back(std::move(call));
        }
        std::vector<std::string> Copy()
        {
            std::lock_guard<std::mutex> guard(Lock);
            return Calls;
        }
    };

    // Wraps a real buffer, so playback behaves as usual. Play, Stop and SetVolume are logged
    // before they are forwarded; the other calls pass through unlogged.
    class Buffer : public KAudioBuffer {
    public:
        Buffer(std::unique_ptr<KAudioBuffer> inner, Log& log) : Inner(std::move(inner)), Calls(log) {}
        std::unique_ptr<KAudioBuffer> Duplicate() override
        {
            auto copy = Inner->Duplicate();
            // The copy is wrapped too and writes to the same log, so its calls appear in order
            // with the original's, with nothing to tell the buffers apart. A failed duplicate
            // stays null.
            return copy ? std::make_unique<Buffer>(std::move(copy), Calls) : nullptr;
        }
        bool Lock(uint32_t o, uint32_t b, KAudioLock& l, bool e) override { return Inner->Lock(o, b, l, e); }
        void Unlock(const KAudioLock& l) override { Inner->Unlock(l); }
        void Play(bool looping) override
        {
            Calls.Add(looping ? "Play looping" : "Play");
            Inner->Play(looping);
        }
        void Stop() override
        {
            Calls.Add("Stop");
            Inner->Stop();
        }
        bool IsPlaying() const override { return Inner->IsPlaying(); }
        void GetCurrentPosition(uint32_t& p, uint32_t& w) const override { Inner->GetCurrentPosition(p, w); }
        void SetCurrentPosition(uint32_t p) override { Inner->SetCurrentPosition(p); }
        void SetVolume(int32_t v) override
        {
            Calls.Add("SetVolume " + std::to_string(v));
            Inner->SetVolume(v);
        }
        int32_t GetVolume() const override { return Inner->GetVolume(); }
        void SetPan(int32_t p) override { Inner->SetPan(p); }
        uint32_t GetSize() const override { return Inner->GetSize(); }
        KAudioFormat GetFormat() const override { return Inner->GetFormat(); }

    private:
        std::unique_ptr<KAudioBuffer> Inner;
        // Refers to the device's own log, so the device must outlive its buffers.
        Log& Calls;
    };

    std::unique_ptr<KAudioBuffer> CreateBuffer(const KAudioFormat& f, uint32_t b, bool g) override
    {
        auto inner = Mixer->CreateBuffer(f, b, g);
        // Null is passed on unwrapped, so callers see a failed creation just as they would from
        // the mixer.
        return inner ? std::make_unique<Buffer>(std::move(inner), Calls) : nullptr;
    }
    std::unique_ptr<KAudioBuffer> CreateEffectBuffer(const KAudioFormat& f, const uint8_t* d, uint32_t b, bool g,
                                                     std::string& e) override
    {
        auto inner = Mixer->CreateEffectBuffer(f, d, b, g, e);
        return inner ? std::make_unique<Buffer>(std::move(inner), Calls) : nullptr;
    }
    std::string GetOutputProblem() const override { return Mixer->GetOutputProblem(); }
    KAudioCaps GetCaps() const override { return Mixer->GetCaps(); }
    void SetFocused(bool focused) override { Mixer->SetFocused(focused); }
    bool HasDevice() const override { return false; }
    bool Mix(int16_t* out, int frames) override { return Mixer->Mix(out, frames); }

    Log Calls;

private:
    std::unique_ptr<KAudioDevice> Mixer = KAudioDevice::OpenMemory();
};
