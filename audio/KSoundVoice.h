#pragma once
// KSoundVoice: one playing copy of a static sound, on a duplicate of the
// sound's buffer (the sample memory is shared). Its group is its sound's.
#include "audio/KSound.h"
#include "platform/KAudioDevice.h"

#include <memory>

class KSoundVoice final : public KSound {
public:
    KSoundVoice(std::unique_ptr<KAudioBuffer> buffer, KAudioGroup* group);

    void Play() override;
    void Stop() override;
    void Reset() override { Buffer.reset(); }
    void Update() override {}
    void SetVolume(float volume) override;
    void ApplyVolume() override;
    void SetPan(float pan) override { Pan = pan; }

    bool IsPlaying() const { return Buffer && Buffer->IsPlaying(); }
    const KAudioBuffer* GetBuffer() const { return Buffer.get(); }

private:
    std::unique_ptr<KAudioBuffer> Buffer;
    float Volume = 1.0f;
    float Pan = 0.0f;
};
