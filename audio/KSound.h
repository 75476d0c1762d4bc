#pragma once
// KSound: the base of every sound the audio manager holds.
//
// A sound's loudness is its own volume times its group's volume times the
// master volume; the last two are its effective volume. The audio manager's
// sound map owns every sound; a group only lists those that joined it.

class KAudioGroup;

class KSound {
public:
    virtual ~KSound() = default;
    virtual void Play() = 0;
    virtual void Stop() = 0;
    // Static sound: drop every voice; stream: rewind; voice: release its buffer.
    virtual void Reset() = 0;
    // Once per frame from the main thread.
    virtual void Update() = 0;
    // Stores the own volume, then applies it.
    virtual void SetVolume(float volume) = 0;
    virtual void ApplyVolume() = 0;
    // Stored only: pan is never applied to a voice.
    virtual void SetPan(float pan) = 0;
    // The master volume times the group's, or the master volume alone.
    virtual float GetEffectiveVolume() const;

    KAudioGroup* GetGroup() const { return Group; }
    void SetGroup(KAudioGroup* group) { Group = group; }

protected:
    KAudioGroup* Group = nullptr;
};
