/*
 * Each Play duplicates the buffer and hands the copy to a new heap voice, so plays overlap without
 * sharing a cursor. Voices holds raw pointers that this class owns: Update deletes those no longer
 * playing, and Reset, which the destructor also calls, deletes them all. Stop leaves the voices
 * listed.
 */
#include "audio/KStaticSound.h"

#include "audio/KSoundVoice.h"

KStaticSound::KStaticSound(std::unique_ptr<KAudioBuffer> buffer) : Buffer(std::move(buffer)) {}

KStaticSound::~KStaticSound() { Reset(); }

void KStaticSound::Play()
{
    if (!Buffer)
        return;
    std::unique_ptr<KAudioBuffer> copy = Buffer->Duplicate();
    if (!copy)
        return;
    auto* voice = new KSoundVoice(std::move(copy), Group);
    voice->SetVolume(Volume);
    voice->SetPan(Pan);
    voice->Play();
    Voices.Add(voice);
}

void KStaticSound::Stop()
{
    for (KSoundVoice* voice : Voices)
        voice->Stop();
}

void KStaticSound::Reset()
{
    for (KSoundVoice* voice : Voices)
        delete voice;
    Voices.Clear();
}

void KStaticSound::Update()
{
    for (int i = 0; i < Voices.Count();) {
        if (Voices[i]->IsPlaying()) {
            ++i;
            continue;
        }
        // The following voice slides into slot i after the removal, so i must not advance.
        delete Voices[i];
        Voices.RemoveAt(i);
    }
}

void KStaticSound::SetVolume(float volume)
{
    for (KSoundVoice* voice : Voices)
        voice->SetVolume(volume);
    Volume = volume;
}

void KStaticSound::ApplyVolume()
{
    for (KSoundVoice* voice : Voices)
        voice->ApplyVolume();
}

void KStaticSound::SetPan(float pan)
{
    for (KSoundVoice* voice : Voices)
        voice->SetPan(pan);
    Pan = pan;
}
