// The WAV reader over arbitrary bytes, and a sound that loads played through
// the device-less mixer: the path an effect takes from a mod's file to the
// output.
#include "fuzz/KFuzzTarget.h"

#include "audio/KWaveFile.h"
#include "platform/KAudioDevice.h"

#include <cstring>
#include <string>
#include <vector>

KILN_FUZZ_TARGET(Wav)
{
    KWaveFile wave;
    std::string error;
    if (!wave.Parse(data, size, error))
        return 0;
    static std::unique_ptr<KAudioDevice> mixer = KAudioDevice::OpenMemory();
    std::unique_ptr<KAudioBuffer> buffer = mixer->CreateBuffer(wave.Format, wave.DataBytes, true);
    KAudioLock lock;
    if (!buffer || !buffer->Lock(0, 0, lock, true))
        return 0;
    memcpy(lock.First, wave.Data, lock.FirstBytes);
    buffer->Unlock(lock);
    std::unique_ptr<KAudioBuffer> voice = buffer->Duplicate();
    if (!voice)
        return 0;
    voice->SetVolume(-600);
    voice->Play(size % 2 == 0);
    std::vector<int16_t> out(2 * 1500);
    mixer->Mix(out.data(), 1500);
    return 0;
}
