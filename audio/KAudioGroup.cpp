/*
 * Passes a group's volume on to its sounds and points new members back at it.
 */
#include "audio/KAudioGroup.h"

#include "audio/KSound.h"

void KAudioGroup::ApplyVolume()
{
    for (int i = 0; i < Sounds.Count(); ++i)
        Sounds[i]->ApplyVolume();
}

void KAudioGroup::AddSound(KSound* sound)
{
    Sounds.Add(sound);
    sound->SetGroup(this);
}
