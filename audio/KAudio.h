#pragma once
// Audio: the mixer device, the named sounds and groups, and streamed music.
//
// KAudio is the process-wide audio manager. It owns the mixer device (see
// platform/KAudioDevice.h), every sound (registered under a KNameId) and every
// group. Short effects (KStaticSound) are loaded whole from 44-byte-header WAV
// files and play through duplicated voices, so one effect can sound several
// times at once; music (KStreamSound) streams from Ogg Vorbis files through a
// looping buffer that the audio thread (KAudioThread) refills.
//
// Rules:
// - Loudness is a sound's own volume x its group's volume x the master
//   volume, turned into the mixer's hundredths of a decibel by
//   VolumeToAttenuation (-6 dB per halving, silence at 0.001 and below).
// - Sounds, voices, groups and the maps belong to the main thread. Streams
//   are shared with the audio thread only through their command queues.
// - Failures are quiet: a file that is missing, damaged or hostile gives a
//   sound that never plays and a console line; the game goes on.
// - Playing, finding or changing a name that is not registered does nothing.
// - Order of life: Initialise (device, [DSCAPS] in the session log, thread),
//   the stream settings, groups and sounds; Shutdown deletes the groups,
//   stops the thread, deletes the sounds, then closes the device.
#include "audio/KAudioThread.h"
#include "content/KNameTable.h"
#include "platform/KAudioDevice.h"

#include <map>
#include <memory>

class KAudioGroup;
class KSound;

class KAudio {
public:
    static KAudio& Instance();
    static bool Exists();
    static void Destroy();
    ~KAudio();

    // The default device when none is given (tests hand in the device-less
    // mixer). Writes the capabilities to the session log and starts the audio
    // thread. Once only; false when already initialised.
    bool Initialise(std::unique_ptr<KAudioDevice> device = nullptr);
    void Shutdown();
    bool IsInitialised() const { return Device != nullptr; }

    // Copied from the settings after Initialise; they apply to sounds loaded
    // afterwards.
    void SetStreamSettings(float streamLength, float updateFraction, bool muteWhenUnfocused);

    KAudioGroup* CreateGroup(KNameId name);
    KAudioGroup* FindGroup(KNameId name) const;
    // Registers the sound under name (replacing an earlier one) and, when the
    // group name is not the null name, adds it to that group (made if missing).
    KSound* LoadSound(const char* fileName, KNameId name, KNameId groupName, bool streamed);
    KSound* FindSound(KNameId name) const;
    void PlaySound(KNameId name);
    void SetMasterVolume(float volume);
    float GetMasterVolume() const { return MasterVolume; }
    // Once per frame: lets every sound reclaim what has finished.
    void Update();
    // Buffers without global focus fall silent while the application is inactive.
    void SetFocused(bool focused);

    static int32_t VolumeToAttenuation(float volume);

    KAudioDevice* GetDevice() const { return Device.get(); }
    KAudioThread& GetThread() { return Thread; }
    const KAudioCaps& GetCaps() const { return Caps; }

private:
    KAudio() = default;
    void LogCaps() const;
    std::unique_ptr<KSound> LoadStatic(const char* fileName);
    std::unique_ptr<KSound> LoadStream(const char* fileName);
    void Unregister(KNameId name);

    std::unique_ptr<KAudioDevice> Device;
    KAudioCaps Caps;
    float MasterVolume = 1.0f;
    float StreamLength = 0.5f;
    float StreamUpdateFraction = 0.25f;
    bool MuteWhenUnfocused = false;
    KAudioThread Thread;
    std::map<KNameId, std::unique_ptr<KAudioGroup>> Groups;
    std::map<KNameId, std::unique_ptr<KSound>> Sounds;
};
