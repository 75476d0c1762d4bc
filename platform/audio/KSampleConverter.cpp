/*
 * Turns PCM source into 16-bit samples at the output rate in two stages: SDL_ConvertAudio widens
 * 8-bit data inside the caller's buffer, then an SDL audio stream changes rate and channel count.
 * Open comes first, since the other calls use the stream it makes. Put feeds that stream, Flush
 * pushes out its tail, Get drains it and Clear drops what is left.
 */
#include "platform/audio/KSampleConverter.h"

#include <SDL.h>
#include <vector>

struct KSampleConverter::Widener {
    SDL_AudioCVT Cvt{};
};

KSampleConverter::KSampleConverter() = default;

KSampleConverter::~KSampleConverter()
{
    if (Stream)
        SDL_FreeAudioStream(Stream);
}

bool KSampleConverter::Open(const KAudioFormat& format, int outChannels)
{
    Format = format;
    if (format.BitsPerSample == 8) {
        Widen = std::make_unique<Widener>();
        // Rate and channels are equal on both sides, so this stage changes the sample width alone.
        if (SDL_BuildAudioCVT(&Widen->Cvt, AUDIO_U8, uint8_t(format.Channels), format.SampleRate, AUDIO_S16SYS,
                              uint8_t(format.Channels), format.SampleRate) < 0)
            return false;
    }
    Stream = SDL_NewAudioStream(AUDIO_S16SYS, uint8_t(format.Channels), format.SampleRate, AUDIO_S16SYS,
                                uint8_t(outChannels), KAudioDevice::OutputRate);
    return Stream != nullptr;
}

bool KSampleConverter::Put(uint8_t* work, uint32_t bytes)
{
    if (bytes == 0)
        return true;
    if (Widen) {
        Widen->Cvt.buf = work;
        Widen->Cvt.len = int(bytes);
        if (SDL_ConvertAudio(&Widen->Cvt) < 0)
            return false;
        // The stream needs the widened length: 100 bytes of 8-bit source are 200 bytes by now.
        bytes = uint32_t(Widen->Cvt.len_cvt);
    }
    return SDL_AudioStreamPut(Stream, work, int(bytes)) == 0;
}

int KSampleConverter::GetWorkFactor() const { return Widen ? Widen->Cvt.len_mult : 1; }

void KSampleConverter::Flush() { SDL_AudioStreamFlush(Stream); }

int KSampleConverter::Available() const { return SDL_AudioStreamAvailable(Stream); }

int KSampleConverter::Get(void* out, int bytes) { return SDL_AudioStreamGet(Stream, out, bytes); }

void KSampleConverter::Clear() { SDL_AudioStreamClear(Stream); }

void KSampleConverter::Warm(uint32_t frames)
{
    const uint32_t bytes = frames * uint32_t(Format.BlockAlign());
    // Unsigned 8-bit silence is the midpoint 128; for signed samples it is 0.
    std::vector<uint8_t> work(size_t(bytes) * size_t(GetWorkFactor()) + 64, Format.BitsPerSample == 8 ? 128 : 0);
    Put(work.data(), bytes);
    Flush();
    // Whole output frames only: SDL refuses a partial one.
    while (Get(work.data(), int(work.size() & ~size_t(3))) > 0) {
    }
    Clear();
}
