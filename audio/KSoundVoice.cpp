/*
 * Plays one copy of a static sound on its own buffer; once Reset has released that buffer,
 * playing, stopping and volume changes do nothing to the mixer.
 */
#include "audio/KSoundVoice.h"

#include "audio/KAudio.h"

KSoundVoice::KSoundVoice(std::unique_ptr<KAudioBuffer> buffer, KAudioGroup* group) : Buffer(std::move(buffer))
{
    Group = group;
}

void KSoundVoice::Play()
{
    if (!Buffer)
        return;
    Buffer->Play(false);
    ApplyVolume();
}

void KSoundVoice::Stop()
{
    if (Buffer)
        Buffer->Stop();
}

void KSoundVoice::SetVolume(float volume)
{
    // Kept even without a buffer.
    Volume = volume;
    ApplyVolume();
}

void KSoundVoice::ApplyVolume()
{
    if (Buffer)
        Buffer->SetVolume(KAudio::VolumeToAttenuation(Volume * GetEffectiveVolume()));
}
