#include "platform/audio/KAudioMixer.h"

#include "platform/audio/KMixerBuffer.h"
#include "platform/audio/KSampleConverter.h"

#include <SDL.h>
#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr int32_t MinSampleRate = 100;
constexpr int32_t MaxSampleRate = 200000;
constexpr uint32_t MaxBufferBytes = KAudioBuffer::MaxBufferBytes;
// The capability flags of the design's device that this mixer has.
constexpr uint32_t CapsPrimaryStereo = 0x2, CapsPrimary16Bit = 0x8, CapsContinuousRate = 0x10,
                   CapsEmulatedDriver = 0x20, CapsSecondaryMono = 0x100, CapsSecondaryStereo = 0x200,
                   CapsSecondary8Bit = 0x400, CapsSecondary16Bit = 0x800;

bool IsValidFormat(const KAudioFormat& format)
{
    return format.SampleRate >= MinSampleRate && format.SampleRate <= MaxSampleRate &&
           (format.Channels == 1 || format.Channels == 2) && (format.BitsPerSample == 8 || format.BitsPerSample == 16);
}

std::string DescribeFormat(const KAudioFormat& format)
{
    return std::to_string(format.Channels) + " channel(s) of " + std::to_string(format.BitsPerSample) + " bits at " +
           std::to_string(format.SampleRate) + " Hz";
}

// Source frames converted per slice: the converter's queue stays small
// whatever the sound's length.
constexpr uint32_t kConvertSliceFrames = 16384;

} // namespace

std::unique_ptr<KAudioDevice> KAudioDevice::Open()
{
    auto mixer = std::make_unique<KAudioMixer>();
    mixer->OpenOutput();
    return mixer;
}

std::unique_ptr<KAudioDevice> KAudioDevice::OpenMemory() { return std::make_unique<KAudioMixer>(); }

KAudioMixer::KAudioMixer()
    : Accumulator(size_t(ChunkFrames) * 2), Converted(size_t(ChunkFrames) * 2),
      // A chunk's worth of the fastest, widest source, with room to spare.
      SourceBytes(size_t(ChunkFrames) * MaxSampleRate / OutputRate * 4 + 1024)
{
    Buffers.reserve(64);
}

KAudioMixer::~KAudioMixer()
{
    if (Device)
        SDL_CloseAudioDevice(Device);
    if (AudioSubsystem)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // Buffers the owner forgot must not reach back into a dead mixer.
    std::lock_guard<std::mutex> lock(ListLock);
    for (KMixerBuffer* buffer : Buffers)
        buffer->Orphan();
    Buffers.clear();
}

bool KAudioMixer::OpenOutput()
{
    SDL_AudioSpec want{}, have{};
    want.freq = OutputRate;
    want.format = AUDIO_S16SYS;
    want.channels = uint8_t(OutputChannels);
    want.samples = 1024;
    want.callback = Callback;
    want.userdata = this;
    std::string firstError;
    for (int attempt = 0; attempt < 2 && !Device; ++attempt) {
        // No sound card is no reason to stop: the dummy driver still pulls
        // the mix at the output's pace, so streams behave as with sound.
        if (attempt == 1) {
            firstError = SDL_GetError();
            if (AudioSubsystem)
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
            AudioSubsystem = false;
            // Over SDL_AUDIODRIVER too: naming a driver that is not there is
            // one of the ways to have no device.
            SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        }
        if (!AudioSubsystem)
            AudioSubsystem = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (AudioSubsystem)
            Device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    }
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (!Device) {
        OutputProblem = "No sound output could be opened (" + firstError + "; the silent driver: " + SDL_GetError() +
                        "): the game runs without sound";
        return false;
    }
    if (!firstError.empty())
        OutputProblem = "No sound device could be opened (" + firstError + "): the game runs with the silent driver";
    DevicePeriodFrames = have.samples;
    SDL_PauseAudioDevice(Device, 0);
    return true;
}

std::unique_ptr<KAudioBuffer> KAudioMixer::CreateBuffer(const KAudioFormat& format, uint32_t bytes, bool globalFocus)
{
    if (!IsValidFormat(format) || bytes == 0 || bytes > MaxBufferBytes || bytes % uint32_t(format.BlockAlign()) != 0)
        return nullptr;
    auto samples = std::make_shared<KMixerSamples>();
    samples->Bytes.reset(new (std::nothrow) uint8_t[bytes]);
    if (!samples->Bytes)
        return nullptr;
    memset(samples->Bytes.get(), format.BitsPerSample == 8 ? 128 : 0, bytes);
    samples->Size = bytes;
    samples->Format = format;
    return KMixerBuffer::Make(this, std::move(samples), globalFocus);
}

// Checked before converting: a long sound at a low rate grows by the ratio of
// the rates, and a sound too large to hold is refused without the work.
std::unique_ptr<KAudioBuffer> KAudioMixer::CreateEffectBuffer(const KAudioFormat& format, const uint8_t* data,
                                                              uint32_t bytes, bool globalFocus, std::string& error)
{
    if (!IsValidFormat(format)) {
        error = DescribeFormat(format) + " is not a format the mixer plays (1 or 2 channels of 8 or 16 bits, " +
                std::to_string(MinSampleRate) + " to " + std::to_string(MaxSampleRate) + " Hz)";
        return nullptr;
    }
    const uint32_t align = uint32_t(format.BlockAlign());
    const uint64_t frames = data ? bytes / align : 0;
    if (frames == 0) {
        error = "no whole sample frame";
        return nullptr;
    }
    const KAudioFormat output{OutputRate, format.Channels, 16};
    const uint64_t outFrames = frames * uint64_t(OutputRate) / uint64_t(format.SampleRate) + 1;
    const uint64_t outBytes = outFrames * uint64_t(output.BlockAlign());
    if (outBytes > MaxBufferBytes) {
        error = std::to_string(frames) + " frames at " + std::to_string(format.SampleRate) + " Hz become " +
                std::to_string(outBytes) + " bytes at the mixer's " + std::to_string(OutputRate) +
                " Hz, over its largest buffer of " + std::to_string(MaxBufferBytes) + " bytes";
        return nullptr;
    }
    if (KMixerBuffer::IsDirect(format)) {
        std::unique_ptr<KAudioBuffer> buffer = CreateBuffer(format, uint32_t(frames * align), globalFocus);
        KAudioLock lock;
        if (!buffer || !buffer->Lock(0, 0, lock, true)) {
            error = "no memory for its samples";
            return nullptr;
        }
        memcpy(lock.First, data, lock.FirstBytes);
        buffer->Unlock(lock);
        return buffer;
    }
    return ConvertEffect(format, data, frames, globalFocus, error);
}

// The rate converter holds back the end of what it is given, and its flush
// lets part of that go (SDL's first-run padding): silence is put after the
// sound until all of it has come out, and the output is cut to the sound's
// exact length at the output's rate.
std::unique_ptr<KAudioBuffer> KAudioMixer::ConvertEffect(const KAudioFormat& format, const uint8_t* data,
                                                         uint64_t frames, bool globalFocus, std::string& error)
{
    const uint32_t align = uint32_t(format.BlockAlign());
    const uint32_t outAlign = uint32_t(format.Channels) * 2;
    const uint64_t rate = uint64_t(format.SampleRate);
    const uint64_t wanted = (frames * uint64_t(OutputRate) + rate - 1) / rate * outAlign;
    const uint64_t capacity = wanted + uint64_t(kConvertSliceFrames) * outAlign;
    auto samples = std::make_shared<KMixerSamples>();
    samples->Bytes.reset(new (std::nothrow) uint8_t[size_t(capacity)]);
    KSampleConverter converter;
    if (!samples->Bytes || !converter.Open(format, format.Channels)) {
        error = samples->Bytes ? "SDL cannot convert " + DescribeFormat(format) : "no memory for its samples";
        return nullptr;
    }
    std::vector<uint8_t> work(size_t(kConvertSliceFrames) * align * size_t(converter.GetWorkFactor()));
    uint64_t written = 0;
    auto drain = [&] {
        int got = 0;
        while (written < capacity &&
               (got = converter.Get(samples->Bytes.get() + written,
                                    int(std::min<uint64_t>(capacity - written, 1 << 20) / outAlign * outAlign))) > 0)
            written += uint64_t(got);
    };
    for (uint64_t done = 0; done < frames;) {
        const uint64_t slice = std::min<uint64_t>(frames - done, kConvertSliceFrames);
        memcpy(work.data(), data + done * align, size_t(slice * align));
        converter.Put(work.data(), uint32_t(slice * align));
        drain();
        done += slice;
    }
    // Silence for what is missing and the converter's holding back (at most
    // its filter's 512 frames on either side): a round or two suffice, and at
    // a low rate no more is made than the sound needs.
    for (int round = 0; round < 8 && written < wanted; ++round) {
        const uint64_t missing = (wanted - written) / outAlign;
        const uint32_t silence = uint32_t(std::min<uint64_t>(
            kConvertSliceFrames, missing * rate / uint64_t(OutputRate) + 1024 + 512 * rate / uint64_t(OutputRate)));
        memset(work.data(), format.BitsPerSample == 8 ? 128 : 0, size_t(silence) * align);
        converter.Put(work.data(), silence * align);
        drain();
    }
    converter.Flush();
    drain();
    written = std::min(written, wanted);
    if (written == 0) {
        error = "its conversion to " + std::to_string(OutputRate) + " Hz gave no samples";
        return nullptr;
    }
    samples->Size = uint32_t(written);
    samples->Format = {OutputRate, format.Channels, 16};
    return KMixerBuffer::Make(this, std::move(samples), globalFocus);
}

KAudioCaps KAudioMixer::GetCaps() const
{
    KAudioCaps caps;
    caps.Flags = CapsPrimaryStereo | CapsPrimary16Bit | CapsContinuousRate | CapsSecondaryMono |
                 CapsSecondaryStereo | CapsSecondary8Bit | CapsSecondary16Bit;
    if (!Device)
        caps.Flags |= CapsEmulatedDriver;
    caps.MinSecondarySampleRate = MinSampleRate;
    caps.MaxSecondarySampleRate = MaxSampleRate;
    caps.PrimaryBuffers = 1;
    return caps;
}

void KAudioMixer::Attach(KMixerBuffer* buffer)
{
    std::lock_guard<std::mutex> lock(ListLock);
    Buffers.push_back(buffer);
}

void KAudioMixer::Detach(KMixerBuffer* buffer)
{
    std::lock_guard<std::mutex> lock(ListLock);
    auto it = std::find(Buffers.begin(), Buffers.end(), buffer);
    if (it != Buffers.end())
        Buffers.erase(it);
}

bool KAudioMixer::Mix(int16_t* out, int frames)
{
    if (Device || frames < 0)
        return false;
    Render(out, frames);
    return true;
}

void KAudioMixer::Callback(void* self, uint8_t* stream, int length)
{
    static_cast<KAudioMixer*>(self)->Render(reinterpret_cast<int16_t*>(stream), length / 4);
}

void KAudioMixer::Render(int16_t* out, int frames)
{
    while (frames > 0) {
        int chunk = std::min(frames, ChunkFrames);
        {
            std::lock_guard<std::mutex> lock(ListLock);
            MixChunk(out, chunk);
        }
        out += chunk * 2;
        frames -= chunk;
    }
}

void KAudioMixer::MixChunk(int16_t* out, int frames)
{
    int32_t* accumulator = Accumulator.data();
    std::fill(accumulator, accumulator + frames * 2, 0);
    for (KMixerBuffer* buffer : Buffers)
        buffer->MixInto(accumulator, frames, Converted.data(), SourceBytes.data(), SourceBytes.size());
    Limiter.Process(accumulator, out, frames);
}
