#pragma once
// KAudioGroup: a named group of sounds sharing one volume (sound effects,
// music). Groups own nothing: a group lists the sounds that joined it, in
// joining order, and the audio manager's sound map owns them.
#include "base/KArray.h"
#include "content/KNameTable.h"

class KSound;

class KAudioGroup {
public:
    explicit KAudioGroup(KNameId name) : Name(name) {}

    KNameId GetName() const { return Name; }
    float GetVolume() const { return Volume; }
    // Stores the volume; ApplyVolume makes the sounds hear it.
    void SetVolume(float volume) { Volume = volume; }
    void ApplyVolume();
    void AddSound(KSound* sound);
    void RemoveSound(KSound* sound) { Sounds.Remove(sound); }
    const KArray<KSound*>& GetSounds() const { return Sounds; }

private:
    float Volume = 1.0f;
    KArray<KSound*> Sounds;
    KNameId Name;
};
