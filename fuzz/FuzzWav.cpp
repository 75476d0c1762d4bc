// The WAV reader over arbitrary bytes, and a sound that loads played through
// the device-less mixer: the path an effect takes from a mod's file to the
// output (converted once when it loads), and the same samples through a
// buffer's own converter, as streams take them.
#include "fuzz/KFuzzTarget.h"

#include "audio/KWaveFile.h"
#include "platform/KAudioDevice.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

void PlayOnce(KAudioDevice& mixer, KAudioBuffer& buffer, bool looping)
{
    std::unique_ptr<KAudioBuffer> voice = buffer.Duplicate();
    if (!voice)
        return;
    voice->SetVolume(-600);
    voice->Play(looping);
    std::vector<int16_t> out(2 * 1500);
    mixer.Mix(out.data(), 1500);
}

} // namespace

KILN_FUZZ_TARGET(Wav)
{
    KWaveFile wave;
    std::string error;
    if (!wave.Parse(data, size, error))
        return 0;
    static std::unique_ptr<KAudioDevice> mixer = KAudioDevice::OpenMemory();
    if (std::unique_ptr<KAudioBuffer> effect =
            mixer->CreateEffectBuffer(wave.Format, wave.Data, wave.DataBytes, true, error))
        PlayOnce(*mixer, *effect, false);
    std::unique_ptr<KAudioBuffer> buffer = mixer->CreateBuffer(wave.Format, wave.DataBytes, true);
    KAudioLock lock;
    if (!buffer || !buffer->Lock(0, 0, lock, true))
        return 0;
    memcpy(lock.First, wave.Data, lock.FirstBytes);
    buffer->Unlock(lock);
    PlayOnce(*mixer, *buffer, size % 2 == 0);
    return 0;
}
