#include "platform/audio/KAudioMixer.h"

#include "platform/audio/KMixerBuffer.h"

#include <SDL.h>
#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t MinSampleRate = 100;
constexpr int32_t MaxSampleRate = 200000;
// The largest buffer the design's device accepted.
constexpr uint32_t MaxBufferBytes = 0x0FFFFFFF;
// The capability flags of the design's device that this mixer has.
constexpr uint32_t CapsPrimaryStereo = 0x2, CapsPrimary16Bit = 0x8, CapsContinuousRate = 0x10,
                   CapsEmulatedDriver = 0x20, CapsSecondaryMono = 0x100, CapsSecondaryStereo = 0x200,
                   CapsSecondary8Bit = 0x400, CapsSecondary16Bit = 0x800;

bool IsValidFormat(const KAudioFormat& format)
{
    return format.SampleRate >= MinSampleRate && format.SampleRate <= MaxSampleRate &&
           (format.Channels == 1 || format.Channels == 2) && (format.BitsPerSample == 8 || format.BitsPerSample == 16);
}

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
    for (int attempt = 0; attempt < 2 && !Device; ++attempt) {
        // No sound card is no reason to stop: the dummy driver still pulls
        // the mix at the output's pace, so streams behave as with sound.
        if (attempt == 1) {
            if (AudioSubsystem)
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
            AudioSubsystem = false;
            SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        }
        if (!AudioSubsystem)
            AudioSubsystem = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (AudioSubsystem)
            Device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    }
    if (!Device)
        return false;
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
    for (int i = 0; i < frames * 2; ++i)
        out[i] = int16_t(std::clamp(accumulator[i], -32768, 32767));
}
