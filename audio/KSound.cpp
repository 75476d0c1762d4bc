/*
 * Combines the master and group volumes, using full master volume when no manager exists.
 */
#include "audio/KSound.h"

#include "audio/KAudio.h"
#include "audio/KAudioGroup.h"

float KSound::GetEffectiveVolume() const
{
    float master = KAudio::Exists() ? KAudio::Instance().GetMasterVolume() : 1.0f;
    return Group ? master * Group->GetVolume() : master;
}

