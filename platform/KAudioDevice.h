#pragma once
// The audio device: secondary buffers mixed into one output, and nothing of
// the engine.
//
// The engine was designed around hardware-style secondary buffers: each holds
// PCM in its own format, plays once or looping from a play cursor, can be
// locked for writing (two regions when the locked span wraps), has a volume in
// hundredths of a decibel and a pan, and can be duplicated so that several
// voices play one sample without copying it. This interface keeps exactly
// those semantics; the backend (platform/audio/) mixes every playing buffer
// into one S16 stereo 44.1 kHz output.
//
// Rules every backend keeps:
// - Any format from 100 Hz to 200 kHz, 8 or 16 bits, mono or stereo; 8-bit
//   samples are unsigned (128 is silence). A buffer of another format than the
//   output is converted by the platform's converter, never by hand. An effect
//   (CreateEffectBuffer) is converted once, when it is made; its duplicates
//   share the converted samples and play them as they are.
// - The master stage never clips: the sum of the voices passes unchanged while
//   it stays below a ceiling just under full scale, and is brought under it by
//   a gain that falls and recovers smoothly when it would not.
// - Volume -10000 is silence; otherwise the gain is 10^(volume / 2000). Pan
//   attenuates the far side the same way (positive pan quietens the left).
// - A buffer without global focus falls silent (but keeps playing) while the
//   device is told it is unfocused.
// - The mixing side never allocates and never waits on a lock that is held for
//   longer than a list update; buffer calls from any thread are short.
// - Without a device (OpenMemory, or when no device opens) the same mixer runs
//   on demand: Mix(frames) renders exactly that many output frames into
//   memory, which is what tests and benchmarks call.
// A buffer's sample memory is shared with its duplicates and lives until the
// last of them is released. Lock hands out pointers into that memory; the
// caller writes only the span it locked and unlocks before the bytes play.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct KAudioFormat {
    int32_t SampleRate = 44100;
    int32_t Channels = 2;
    int32_t BitsPerSample = 16;
    int32_t BlockAlign() const { return Channels * BitsPerSample / 8; }
};

// The mixer's capabilities, in the field order of the design's capability
// record (reserved fields left out). A software mixer has no hardware voices.
struct KAudioCaps {
    uint32_t Size = 96;
    uint32_t Flags = 0;
    uint32_t MinSecondarySampleRate = 0;
    uint32_t MaxSecondarySampleRate = 0;
    uint32_t PrimaryBuffers = 0;
    uint32_t MaxHwMixingAllBuffers = 0;
    uint32_t MaxHwMixingStaticBuffers = 0;
    uint32_t MaxHwMixingStreamingBuffers = 0;
    uint32_t FreeHwMixingAllBuffers = 0;
    uint32_t FreeHwMixingStaticBuffers = 0;
    uint32_t FreeHwMixingStreamingBuffers = 0;
    uint32_t MaxHw3DAllBuffers = 0;
    uint32_t MaxHw3DStaticBuffers = 0;
    uint32_t MaxHw3DStreamingBuffers = 0;
    uint32_t FreeHw3DAllBuffers = 0;
    uint32_t FreeHw3DStaticBuffers = 0;
    uint32_t FreeHw3DStreamingBuffers = 0;
    uint32_t TotalHwMemBytes = 0;
    uint32_t FreeHwMemBytes = 0;
    uint32_t MaxContigFreeHwMemBytes = 0;
    uint32_t UnlockTransferRateHwBuffers = 0;
    uint32_t PlayCpuOverheadSwBuffers = 0;
};

struct KAudioLock {
    uint8_t* First = nullptr;
    uint32_t FirstBytes = 0;
    uint8_t* Second = nullptr;
    uint32_t SecondBytes = 0;
};

class KAudioBuffer {
public:
    static constexpr int32_t Silence = -10000;
    // The largest buffer the design's device accepted.
    static constexpr uint32_t MaxBufferBytes = 0x0FFFFFFF;

    virtual ~KAudioBuffer() = default;
    // A new buffer playing the same sample memory, stopped at position 0, with
    // this buffer's flags and volume; null when it cannot be made.
    virtual std::unique_ptr<KAudioBuffer> Duplicate() = 0;
    // Bytes [offset, offset + bytes) of the buffer, wrapped at its end; the
    // whole buffer when entire is set. False (and nothing locked) when the span
    // is empty or larger than the buffer, or the offset lies outside it.
    virtual bool Lock(uint32_t offset, uint32_t bytes, KAudioLock& lock, bool entire = false) = 0;
    virtual void Unlock(const KAudioLock& lock) = 0;
    virtual void Play(bool looping) = 0;
    virtual void Stop() = 0;
    virtual bool IsPlaying() const = 0;
    // The play cursor, and the first byte that may be written ahead of it.
    virtual void GetCurrentPosition(uint32_t& play, uint32_t& write) const = 0;
    // Clamped into the buffer and down to a whole sample frame.
    virtual void SetCurrentPosition(uint32_t position) = 0;
    // Hundredths of a decibel, -10000..0; values outside are clamped.
    virtual void SetVolume(int32_t volume) = 0;
    virtual int32_t GetVolume() const = 0;
    // -10000 (left only) .. 10000 (right only).
    virtual void SetPan(int32_t pan) = 0;
    virtual uint32_t GetSize() const = 0;
    virtual KAudioFormat GetFormat() const = 0;
};

class KAudioDevice {
public:
    static constexpr int32_t OutputRate = 44100;
    static constexpr int32_t OutputChannels = 2;

    virtual ~KAudioDevice() = default;

    // The default output device; without one (or without sound at all) the
    // device-less mixer, silently: a game without sound still runs.
    static std::unique_ptr<KAudioDevice> Open();
    // The device-less mixer: nothing plays until Mix is called.
    static std::unique_ptr<KAudioDevice> OpenMemory();

    // Zero-filled (silent) sample memory of the format; null for a format
    // outside the rules above, or a size of 0, or one that is not a whole
    // number of sample frames.
    virtual std::unique_ptr<KAudioBuffer> CreateBuffer(const KAudioFormat& format, uint32_t bytes,
                                                       bool globalFocus) = 0;
    // A one-shot effect: the PCM data (bytes in format) converted now to the
    // output's rate and to 16 bits, keeping its channels, in a buffer of that
    // format. Null, with the reason in error, for a format outside the rules,
    // no whole sample frame, or converted samples that would not fit a buffer
    // (checked before any conversion).
    virtual std::unique_ptr<KAudioBuffer> CreateEffectBuffer(const KAudioFormat& format, const uint8_t* data,
                                                             uint32_t bytes, bool globalFocus,
                                                             std::string& error) = 0;
    // What became of the default output when it did not open as asked: ""
    // when it did, otherwise a line for a person (the fallback to the silent
    // dummy driver, or no output at all).
    virtual std::string GetOutputProblem() const = 0;
    virtual KAudioCaps GetCaps() const = 0;
    // Whether the application has the focus; buffers without global focus are
    // silent while it has not.
    virtual void SetFocused(bool focused) = 0;
    // True when a real output device pulls the mix.
    virtual bool HasDevice() const = 0;
    // Renders frames output frames (S16 stereo interleaved) into out and
    // advances every playing buffer; only for the device-less mixer (a device
    // mixes on its own schedule and this returns false).
    virtual bool Mix(int16_t* out, int frames) = 0;
};
