#pragma once
// KAudioMixer: the software mixer behind KAudioDevice.
//
// Every live buffer is on one list. The mixing side (SDL's audio callback, or
// Mix without a device) takes the list's mutex for one chunk at a time; the
// other side takes it only to add or remove a buffer. Everything else a caller
// changes on a buffer (play state, cursor, volume) is an atomic the mixing side
// reads once per chunk, so no call waits for a mix.
//
// Buffers already at the output format (44.1 kHz, 16-bit, mono or stereo) are
// mixed straight from their sample memory; effects are made in that format
// (converted once, when they are loaded). Any other buffer goes through its
// own converter (KSampleConverter), which is exercised once when the buffer is
// made so that its queue and work memory are allocated before the mixing side
// ever uses it.
//
// The voices are summed in 32 bits and the sum goes through the master
// limiter (KMasterLimiter) to the 16-bit output.
#include "platform/KAudioDevice.h"
#include "platform/audio/KMasterLimiter.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

class KMixerBuffer;

class KAudioMixer final : public KAudioDevice {
public:
    // Frames mixed per pass over the list; the callback splits larger requests.
    static constexpr int ChunkFrames = 1024;

    KAudioMixer();
    ~KAudioMixer() override;

    // Opens the default output (or, failing that, SDL's dummy driver) and lets
    // it pull the mix; false leaves the mixer device-less.
    bool OpenOutput();

    std::unique_ptr<KAudioBuffer> CreateBuffer(const KAudioFormat& format, uint32_t bytes, bool globalFocus) override;
    std::unique_ptr<KAudioBuffer> CreateEffectBuffer(const KAudioFormat& format, const uint8_t* data, uint32_t bytes,
                                                     bool globalFocus, std::string& error) override;
    std::string GetOutputProblem() const override { return OutputProblem; }
    KAudioCaps GetCaps() const override;
    void SetFocused(bool focused) override { Focused.store(focused, std::memory_order_relaxed); }
    bool HasDevice() const override { return Device != 0; }
    bool Mix(int16_t* out, int frames) override;

    // Used by buffers: list membership and the focus state.
    void Attach(KMixerBuffer* buffer);
    void Detach(KMixerBuffer* buffer);
    bool IsFocused() const { return Focused.load(std::memory_order_relaxed); }
    // Output frames the device pulls per callback (0 without a device).
    int GetDevicePeriodFrames() const { return DevicePeriodFrames; }

    // Renders frames of output; the mixing side's one entry point.
    void Render(int16_t* out, int frames);

private:
    static void Callback(void* self, uint8_t* stream, int length);
    std::unique_ptr<KAudioBuffer> ConvertEffect(const KAudioFormat& format, const uint8_t* data, uint64_t frames,
                                                bool globalFocus, std::string& error);
    void MixChunk(int16_t* out, int frames);

    std::mutex ListLock;
    std::vector<KMixerBuffer*> Buffers;
    // Work memory of the mixing side, sized once.
    std::vector<int32_t> Accumulator;
    std::vector<int16_t> Converted;
    std::vector<uint8_t> SourceBytes;
    KMasterLimiter Limiter;
    std::atomic<bool> Focused{true};
    std::string OutputProblem;
    uint32_t Device = 0;
    int DevicePeriodFrames = 0;
    bool AudioSubsystem = false;
};
