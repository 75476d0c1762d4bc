#pragma once
// KMixerBuffer: one secondary buffer of the software mixer.
//
// The sample memory is shared with duplicates. State the mixing side reads is
// atomic; the play cursor is written only by the mixing side (and by
// SetCurrentPosition, which the next chunk picks up). A converter reset that
// a cursor jump needs is requested by flag and done by the mixing side, which
// owns the converter once the buffer is on the mixer's list.
#include "platform/KAudioDevice.h"

#include <atomic>
#include <memory>

class KAudioMixer;
class KSampleConverter;

struct KMixerSamples {
    std::unique_ptr<uint8_t[]> Bytes;
    uint32_t Size = 0;
    KAudioFormat Format;
};

class KMixerBuffer final : public KAudioBuffer {
public:
    // Null when the format cannot be converted to the output.
    static std::unique_ptr<KMixerBuffer> Make(KAudioMixer* mixer, std::shared_ptr<KMixerSamples> samples,
                                              bool globalFocus);
    ~KMixerBuffer() override;

    std::unique_ptr<KAudioBuffer> Duplicate() override;
    bool Lock(uint32_t offset, uint32_t bytes, KAudioLock& lock, bool entire) override;
    void Unlock(const KAudioLock&) override {}
    void Play(bool looping) override;
    void Stop() override { Playing.store(false, std::memory_order_release); }
    bool IsPlaying() const override { return Playing.load(std::memory_order_acquire); }
    void GetCurrentPosition(uint32_t& play, uint32_t& write) const override;
    void SetCurrentPosition(uint32_t position) override;
    void SetVolume(int32_t volume) override;
    int32_t GetVolume() const override { return VolumeCb.load(std::memory_order_relaxed); }
    void SetPan(int32_t pan) override;
    uint32_t GetSize() const override { return Samples->Size; }
    KAudioFormat GetFormat() const override { return Samples->Format; }

    // The mixing side: adds this buffer's next frames into the accumulator
    // (interleaved stereo), with scratch memory the mixer owns.
    void MixInto(int32_t* accumulator, int frames, int16_t* converted, uint8_t* sourceBytes, size_t sourceCapacity);

    // The mixer is going away before this buffer: forget it.
    void Orphan() { Mixer = nullptr; }

    // Whether the format mixes without the converter.
    static bool IsDirect(const KAudioFormat& format);
    // The most source frames the mixing side puts into a converter at once.
    static uint32_t SourceFramesPerChunk(const KAudioFormat& format);

private:
    KMixerBuffer(KAudioMixer* mixer, std::shared_ptr<KMixerSamples> samples, bool globalFocus);
    bool MakeConverter();
    void UpdateGains();
    void Gains(float& left, float& right) const;
    void MixDirect(int32_t* accumulator, int frames, float left, float right);
    void MixConverted(int32_t* accumulator, int frames, float left, float right, int16_t* converted,
                      uint8_t* sourceBytes, size_t sourceCapacity);
    // Copies up to bytes of source at the cursor into out, advancing it and
    // wrapping or ending as the play mode says; the count copied.
    uint32_t ReadSource(uint8_t* out, uint32_t bytes);

    KAudioMixer* Mixer;
    std::shared_ptr<KMixerSamples> Samples;
    const uint8_t* Data;
    const bool GlobalFocus;
    std::unique_ptr<KSampleConverter> Converter;
    std::atomic<uint32_t> Position{0};
    std::atomic<bool> Playing{false};
    std::atomic<bool> Looping{false};
    std::atomic<bool> ResetConverter{false};
    std::atomic<bool> SourceEnded{false}; // a one-shot's source is used up; the converter drains
    std::atomic<int32_t> VolumeCb{0};
    std::atomic<int32_t> PanCb{0};
    std::atomic<float> GainLeft{1.0f};
    std::atomic<float> GainRight{1.0f};
};
