#pragma once
// KStaticSound: a short effect held whole in one buffer and played through
// voices, so that one effect can sound several times at once. Finished voices
// are reclaimed by the next frame's update. Main thread only.
#include "audio/KSound.h"
#include "base/KArray.h"
#include "platform/KAudioDevice.h"

#include <memory>

class KSoundVoice;

class KStaticSound final : public KSound {
public:
    // A null buffer (one that could not be made) gives a sound that never plays.
    explicit KStaticSound(std::unique_ptr<KAudioBuffer> buffer);
    ~KStaticSound() override;

    void Play() override;
    void Stop() override;
    void Reset() override;
    void Update() override;
    void SetVolume(float volume) override;
    void ApplyVolume() override;
    void SetPan(float pan) override;

    int GetVoiceCount() const { return Voices.Count(); }
    const KSoundVoice* GetVoice(int index) const { return Voices[index]; }
    bool HasBuffer() const { return Buffer != nullptr; }

private:
    std::unique_ptr<KAudioBuffer> Buffer;
    KArray<KSoundVoice*> Voices;
    float Volume = 1.0f;
    float Pan = 0.0f;
};
