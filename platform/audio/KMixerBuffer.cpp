/*
 * Adds one sound buffer to the mixer's stereo sum, straight from sample memory or, for other
 * formats, through a converter of its own. Callers set play state, cursor and gains as atomics;
 * MixInto reads them on the mixing side, and the path it picks writes the advanced cursor back.
 * Make attaches a buffer to the mixer and the destructor detaches it. On the converted path the
 * source runs out before playback ends, so SourceEnded and Playing are tracked separately.
 */
#include "platform/audio/KMixerBuffer.h"

#include "platform/audio/KAudioMixer.h"
#include "platform/audio/KSampleConverter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

float GainOf(int32_t centibels)
{
    if (centibels <= KAudioBuffer::Silence)
        return 0.0f;
    // Centibels are hundredths of a decibel of amplitude: -2000 gives 0.1 and 0 gives 1.
    return float(std::pow(10.0, double(centibels) / 2000.0));
}

int16_t SampleAt(const uint8_t* bytes) { return int16_t(uint16_t(bytes[0]) | uint16_t(bytes[1]) << 8); }

} // namespace

bool KMixerBuffer::IsDirect(const KAudioFormat& format)
{
    return format.SampleRate == KAudioDevice::OutputRate && format.BitsPerSample == 16;
}

KMixerBuffer::KMixerBuffer(KAudioMixer* mixer, std::shared_ptr<KMixerSamples> samples, bool globalFocus)
    : Mixer(mixer), Samples(std::move(samples)), Data(Samples->Bytes.get()), GlobalFocus(globalFocus)
{
}

std::unique_ptr<KMixerBuffer> KMixerBuffer::Make(KAudioMixer* mixer, std::shared_ptr<KMixerSamples> samples,
                                                 bool globalFocus)
{
    std::unique_ptr<KMixerBuffer> buffer(new KMixerBuffer(mixer, std::move(samples), globalFocus));
    if (!IsDirect(buffer->Samples->Format) && !buffer->MakeConverter())
        return nullptr;
    // Attached last: from here on the mixing side may call MixInto, so the converter must already
    // exist.
    mixer->Attach(buffer.get());
    return buffer;
}

KMixerBuffer::~KMixerBuffer()
{
    // Detach takes the list's mutex, so it waits for a chunk in progress and no mix can touch the
    // buffer once it returns.
    if (Mixer)
        Mixer->Detach(this);
}

uint32_t KMixerBuffer::SourceFramesPerChunk(const KAudioFormat& format)
{
    return uint32_t(uint64_t(KAudioMixer::ChunkFrames) * uint64_t(format.SampleRate) / KAudioDevice::OutputRate) + 16;
}

// The converter's queue grows on first use; a pass of the most source the
// mixing side puts in at once keeps that growth off it. The most, not a fixed
// amount: at a low rate a fixed 32 KB of source became millions of output
// frames and tens of megabytes per voice.
bool KMixerBuffer::MakeConverter()
{
    Converter = std::make_unique<KSampleConverter>();
    if (!Converter->Open(Samples->Format, KAudioDevice::OutputChannels)) {
        Converter.reset();
        return false;
    }
    Converter->Warm(SourceFramesPerChunk(Samples->Format) * 2);
    return true;
}

std::unique_ptr<KAudioBuffer> KMixerBuffer::Duplicate()
{
    if (!Mixer)
        return nullptr;
    // The copy shares the sample memory, so a write through either buffer's Lock is heard in both;
    // play state and cursor are not carried over.
    std::unique_ptr<KMixerBuffer> copy = Make(Mixer, Samples, GlobalFocus);
    if (copy) {
        copy->VolumeCb.store(GetVolume());
        copy->PanCb.store(PanCb.load());
        copy->UpdateGains();
    }
    return copy;
}

// No mutex is held: the result is just pointers into the samples, in two parts where the range
// wraps. With 1000 bytes, offset 800 and length 400 give 200 bytes at 800 and 200 at the start.
bool KMixerBuffer::Lock(uint32_t offset, uint32_t bytes, KAudioLock& lock, bool entire)
{
    lock = {};
    uint32_t size = Samples->Size;
    if (entire) {
        offset = 0;
        bytes = size;
    }
    if (bytes == 0 || bytes > size || offset >= size)
        return false;
    uint8_t* base = Samples->Bytes.get();
    lock.First = base + offset;
    lock.FirstBytes = std::min(bytes, size - offset);
    if (lock.FirstBytes < bytes) {
        lock.Second = base;
        lock.SecondBytes = bytes - lock.FirstBytes;
    }
    return true;
}

void KMixerBuffer::Play(bool looping)
{
    Looping.store(looping, std::memory_order_relaxed);
    // A sound that ran out has flushed its converter, which must be cleared before it takes new
    // source. The release store of Playing comes last so that a mix that sees it also sees these
    // flags.
    if (SourceEnded.exchange(false))
        ResetConverter.store(true, std::memory_order_relaxed);
    Playing.store(true, std::memory_order_release);
}

void KMixerBuffer::GetCurrentPosition(uint32_t& play, uint32_t& write) const
{
    play = Position.load(std::memory_order_acquire);
    // Bytes the next callback will take are already spoken for.
    const KAudioFormat& format = Samples->Format;
    // 1024 device frames are 512 source frames at 22050 Hz, or 1024 bytes in 16-bit mono. The cap
    // below a full turn keeps the write cursor from lapping the play cursor.
    uint64_t lead = uint64_t(Mixer ? Mixer->GetDevicePeriodFrames() : 0) * uint64_t(format.SampleRate) /
                    uint64_t(KAudioDevice::OutputRate) * uint64_t(format.BlockAlign());
    write = uint32_t((uint64_t(play) + std::min<uint64_t>(lead, Samples->Size - 1)) % Samples->Size);
}

void KMixerBuffer::SetCurrentPosition(uint32_t position)
{
    uint32_t align = uint32_t(Samples->Format.BlockAlign());
    // Clamped to the last frame, then rounded down to a frame start: with 4-byte frames and 1000
    // bytes, 1003 becomes 996.
    position = std::min(position, Samples->Size - align);
    Position.store(position - position % align, std::memory_order_release);
    SourceEnded.store(false);
    ResetConverter.store(true, std::memory_order_relaxed);
}

void KMixerBuffer::SetVolume(int32_t volume)
{
    VolumeCb.store(std::clamp(volume, Silence, 0), std::memory_order_relaxed);
    UpdateGains();
}

void KMixerBuffer::SetPan(int32_t pan)
{
    PanCb.store(std::clamp(pan, -10000, 10000), std::memory_order_relaxed);
    UpdateGains();
}

void KMixerBuffer::UpdateGains()
{
    int32_t volume = VolumeCb.load(std::memory_order_relaxed);
    int32_t pan = PanCb.load(std::memory_order_relaxed);
    // Pan only attenuates the far side: volume 0 with pan 2000 gives left 0.1 and right 1.
    GainLeft.store(GainOf(volume - std::max(pan, 0)), std::memory_order_relaxed);
    GainRight.store(GainOf(volume + std::min(pan, 0)), std::memory_order_relaxed);
}

void KMixerBuffer::Gains(float& left, float& right) const
{
    // Muted, not paused: mixing goes on at zero gain, so the cursor keeps moving while the game is
    // out of focus.
    if (!GlobalFocus && !Mixer->IsFocused()) {
        left = right = 0.0f;
        return;
    }
    left = GainLeft.load(std::memory_order_relaxed);
    right = GainRight.load(std::memory_order_relaxed);
}

void KMixerBuffer::MixInto(int32_t* accumulator, int frames, int16_t* converted, uint8_t* sourceBytes,
                           size_t sourceCapacity)
{
    if (!Playing.load(std::memory_order_acquire))
        return;
    float left = 0.0f, right = 0.0f;
    Gains(left, right);
    if (Converter)
        MixConverted(accumulator, frames, left, right, converted, sourceBytes, sourceCapacity);
    else
        MixDirect(accumulator, frames, left, right);
}

void KMixerBuffer::MixDirect(int32_t* accumulator, int frames, float left, float right)
{
    const uint32_t size = Samples->Size;
    const bool stereo = Samples->Format.Channels == 2;
    const uint32_t align = stereo ? 4 : 2;
    const bool looping = Looping.load(std::memory_order_relaxed);
    uint32_t start = Position.load(std::memory_order_acquire);
    uint32_t position = start;
    for (int i = 0; i < frames; ++i) {
        int32_t l = SampleAt(Data + position);
        int32_t r = stereo ? SampleAt(Data + position + 2) : l;
        accumulator[2 * i] += int32_t(float(l) * left);
        accumulator[2 * i + 1] += int32_t(float(r) * right);
        position += align;
        // The cursor returns to 0 at the end even without looping, so the next Play starts from
        // the beginning.
        if (position >= size) {
            position = 0;
            if (!looping) {
                Playing.store(false, std::memory_order_release);
                break;
            }
        }
    }
    // A cursor set by another thread during this chunk wins over ours.
    Position.compare_exchange_strong(start, position, std::memory_order_acq_rel);
}

// Looping may wrap several times for one request. With 1000 bytes and the cursor at 900, a request
// for 300 copies 100 and then 200; without looping it returns 100 and sets SourceEnded.
uint32_t KMixerBuffer::ReadSource(uint8_t* out, uint32_t bytes)
{
    const uint32_t size = Samples->Size;
    const bool looping = Looping.load(std::memory_order_relaxed);
    uint32_t start = Position.load(std::memory_order_acquire);
    uint32_t position = start;
    uint32_t copied = 0;
    while (copied < bytes) {
        uint32_t run = std::min(bytes - copied, size - position);
        memcpy(out + copied, Data + position, run);
        copied += run;
        position += run;
        if (position >= size) {
            position = 0;
            if (!looping) {
                SourceEnded.store(true);
                break;
            }
        }
    }
    Position.compare_exchange_strong(start, position, std::memory_order_acq_rel);
    return copied;
}

void KMixerBuffer::MixConverted(int32_t* accumulator, int frames, float left, float right, int16_t* converted,
                                uint8_t* sourceBytes, size_t sourceCapacity)
{
    // Callers only raise the flag; the clearing is done here so that the queue does not change in
    // the middle of a mix.
    if (ResetConverter.exchange(false))
        Converter->Clear();
    const KAudioFormat& format = Samples->Format;
    const int outBytes = frames * 4;
    const uint32_t align = uint32_t(format.BlockAlign());
    // 8-bit source is widened in place: it may fill only part of the work memory.
    const size_t usable = sourceCapacity / size_t(Converter->GetWorkFactor());
    while (Converter->Available() < outBytes && !SourceEnded.load()) {
        uint64_t missing = uint64_t(outBytes - Converter->Available()) / 4;
        // The 16 spare frames keep the request above zero: at 100 Hz, 100 missing frames would
        // otherwise round down to none and the loop would never end.
        uint64_t sourceFrames = missing * uint64_t(format.SampleRate) / KAudioDevice::OutputRate + 16;
        uint32_t want = uint32_t(std::min<uint64_t>(sourceFrames * align, usable / align * align));
        uint32_t got = ReadSource(sourceBytes, want);
        if (got > 0)
            Converter->Put(sourceBytes, got);
        if (SourceEnded.load())
            Converter->Flush();
    }
    int got = Converter->Get(converted, outBytes);
    int gotFrames = got > 0 ? got / 4 : 0;
    for (int i = 0; i < gotFrames; ++i) {
        accumulator[2 * i] += int32_t(float(converted[2 * i]) * left);
        accumulator[2 * i + 1] += int32_t(float(converted[2 * i + 1]) * right);
    }
    // The converter may still hold the sound's tail after the last source byte is read, so playing
    // stops only once its queue is drained.
    if (SourceEnded.load() && Converter->Available() == 0)
        Playing.store(false, std::memory_order_release);
}
