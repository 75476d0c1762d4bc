/*
 * Keeps the process-wide registry of sounds and groups and runs their life cycle around the mixer
 * device and the audio thread. Loading turns a file into a static or streamed sound, replaces
 * whatever held the name, then links it to a group; both loaders answer failure with a silent
 * object, so the caller is not handed null. Groups and the audio thread hold raw pointers into the
 * sound map, so a sound is deleted only after those links are cut. Without a device the loaders
 * produce only silent sounds, so Initialise comes first.
 */
#include "audio/KAudio.h"

#include "audio/KAudioGroup.h"
#include "audio/KStaticSound.h"
#include "audio/KStreamSound.h"
#include "audio/KWaveFile.h"
#include "console/KConsole.h"
#include "content/KStreamMgr.h"
#include "core/KSessionLog.h"

#include <cmath>
#include <cstring>

namespace {

KAudio* g_Audio = nullptr;

} // namespace

// Created on first use, so code that must not bring the manager to life asks Exists first, as
// KSound::GetEffectiveVolume does.
KAudio& KAudio::Instance()
{
    if (!g_Audio)
        g_Audio = new KAudio();
    return *g_Audio;
}

bool KAudio::Exists() { return g_Audio != nullptr; }

void KAudio::Destroy()
{
    // The pointer is cleared only after the destructor has run, so anything that asks for Instance
    // during Shutdown still gets this object and does not create a second one.
    delete g_Audio;
    g_Audio = nullptr;
}

KAudio::~KAudio() { Shutdown(); }

int32_t KAudio::VolumeToAttenuation(float volume)
{
    // The negated comparison also sends NaN to silence, since NaN compares false with everything.
    if (!(volume > 0.001f))
        return KAudioBuffer::Silence;
    // Volume 1.0 gives 0, 0.5 gives -600 and 0.25 gives -1200; the fraction is cut off toward
    // zero.
    return int32_t(std::trunc(-600.0 * std::log2(1.0 / double(volume))));
}

bool KAudio::Initialise(std::unique_ptr<KAudioDevice> device)
{
    // A device already in place marks the manager as initialised; Shutdown resets it, after which
    // this can succeed again.
    if (Device)
        return false;
    Device = device ? std::move(device) : KAudioDevice::Open();
    const std::string problem = Device->GetOutputProblem();
    // An output problem is reported to both the console and the session log but does not fail the
    // call; the device is kept and the thread still starts.
    if (!problem.empty()) {
        KConsole::Print("%s", problem.c_str());
        KSessionLog::Instance().Log(problem.c_str());
    }
    Caps = Device->GetCaps();
    LogCaps();
    Thread.Start();
    return true;
}

void KAudio::LogCaps() const
{
    const KAudioCaps& c = Caps;
    const struct {
        const char* Name;
        uint32_t Value;
    } fields[] = {
        {"dwSize", c.Size},
        {"dwFlags", c.Flags},
        {"dwMinSecondarySampleRate", c.MinSecondarySampleRate},
        {"dwMaxSecondarySampleRate", c.MaxSecondarySampleRate},
        {"dwPrimaryBuffers", c.PrimaryBuffers},
        {"dwMaxHwMixingAllBuffers", c.MaxHwMixingAllBuffers},
        {"dwMaxHwMixingStaticBuffers", c.MaxHwMixingStaticBuffers},
        {"dwMaxHwMixingStreamingBuffers", c.MaxHwMixingStreamingBuffers},
        {"dwFreeHwMixingAllBuffers", c.FreeHwMixingAllBuffers},
        {"dwFreeHwMixingStaticBuffers", c.FreeHwMixingStaticBuffers},
        {"dwFreeHwMixingStreamingBuffers", c.FreeHwMixingStreamingBuffers},
        {"dwMaxHw3DAllBuffers", c.MaxHw3DAllBuffers},
        {"dwMaxHw3DStaticBuffers", c.MaxHw3DStaticBuffers},
        {"dwMaxHw3DStreamingBuffers", c.MaxHw3DStreamingBuffers},
        {"dwFreeHw3DAllBuffers", c.FreeHw3DAllBuffers},
        {"dwFreeHw3DStaticBuffers", c.FreeHw3DStaticBuffers},
        {"dwFreeHw3DStreamingBuffers", c.FreeHw3DStreamingBuffers},
        {"dwTotalHwMemBytes", c.TotalHwMemBytes},
        {"dwFreeHwMemBytes", c.FreeHwMemBytes},
        {"dwMaxContigFreeHwMemBytes", c.MaxContigFreeHwMemBytes},
        {"dwUnlockTransferRateHwBuffers", c.UnlockTransferRateHwBuffers},
        {"dwPlayCpuOverheadSwBuffers", c.PlayCpuOverheadSwBuffers},
    };
    KSessionLog& log = KSessionLog::Instance();
    log.Log("");
    log.Log("[DSCAPS]");
    for (const auto& field : fields)
        log.Logf("%s: %d", field.Name, int(field.Value));
}

// The destructor calls this too, so it must stand being run twice: the second time the maps are
// empty, the thread is not joinable and the device is null.
void KAudio::Shutdown()
{
    // Sounds outlive the groups by a few steps here, so their group pointers are cleared before
    // the groups are deleted.
    for (auto& [name, sound] : Sounds)
        sound->SetGroup(nullptr);
    Groups.clear();
    // The thread holds raw pointers to the streams, so it has to finish, closing them on its way
    // out, before the sounds are deleted.
    Thread.Stop();
    Sounds.clear();
    // The device goes last because the buffers inside the sounds were created by it.
    Device.reset();
}

void KAudio::SetStreamSettings(float streamLength, float updateFraction, bool muteWhenUnfocused)
{
    StreamLength = streamLength;
    StreamUpdateFraction = updateFraction;
    MuteWhenUnfocused = muteWhenUnfocused;
}

// A group registered again takes over the sounds of the one it replaces, so
// no sound is left pointing at a deleted group.
KAudioGroup* KAudio::CreateGroup(KNameId name)
{
    auto group = std::make_unique<KAudioGroup>(name);
    auto it = Groups.find(name);
    if (it != Groups.end()) {
        // This reference points into the old group, which stays alive until the map assignment
        // below replaces it. AddSound also redirects each sound's group pointer, so nothing refers
        // to the old group by then. Its volume is not carried over; the new group starts at 1.0.
        const KArray<KSound*>& sounds = it->second->GetSounds();
        for (int i = 0; i < sounds.Count(); ++i)
            group->AddSound(sounds[i]);
    }
    KAudioGroup* result = group.get();
    Groups[name] = std::move(group);
    return result;
}

KAudioGroup* KAudio::FindGroup(KNameId name) const
{
    auto it = Groups.find(name);
    return it == Groups.end() ? nullptr : it->second.get();
}

KSound* KAudio::FindSound(KNameId name) const
{
    auto it = Sounds.find(name);
    return it == Sounds.end() ? nullptr : it->second.get();
}

void KAudio::PlaySound(KNameId name)
{
    if (KSound* sound = FindSound(name))
        sound->Play();
}

void KAudio::SetMasterVolume(float volume)
{
    // Stored before the loop because each sound reads it back through GetEffectiveVolume.
    MasterVolume = volume;
    for (auto& [name, sound] : Sounds)
        sound->ApplyVolume();
}

void KAudio::Update()
{
    for (auto& [name, sound] : Sounds)
        sound->Update();
}

void KAudio::SetFocused(bool focused)
{
    if (Device)
        Device->SetFocused(focused);
}

// A sound registered again is replaced: the old one leaves its group and the
// audio thread before it is deleted, so neither is left holding it.
void KAudio::Unregister(KNameId name)
{
    auto it = Sounds.find(name);
    if (it == Sounds.end())
        return;
    KSound* old = it->second.get();
    if (KAudioGroup* group = old->GetGroup())
        group->RemoveSound(old);
    // Only streams are known to the audio thread. Remove waits for the thread's lock, so a refill
    // in progress ends before the sound is erased.
    if (auto* stream = dynamic_cast<KStreamSound*>(old))
        Thread.Remove(stream);
    Sounds.erase(it);
}

// The new sound is built completely before the old one under the same name is touched. A failed
// load still replaces the old sound, with a silent one.
KSound* KAudio::LoadSound(const char* fileName, KNameId name, KNameId groupName, bool streamed)
{
    std::unique_ptr<KSound> sound = streamed ? LoadStream(fileName) : LoadStatic(fileName);
    // The master volume reaches the sound through its effective volume; its
    // own volume starts at full.
    sound->SetVolume(1.0f);
    sound->SetPan(0.0f);
    // Has to precede the map assignment, which would otherwise delete the old sound while its
    // group and the audio thread still point to it.
    Unregister(name);
    KSound* result = sound.get();
    Sounds[name] = std::move(sound);
    if (groupName != KNullName()) {
        KAudioGroup* group = FindGroup(groupName);
        if (!group)
            group = CreateGroup(groupName);
        group->AddSound(result);
        // The SetVolume call above ran before the sound had a group, so the volume is applied
        // again to bring in the group's factor.
        result->ApplyVolume();
    }
    return result;
}

// Converted to the mixer's format here, once: every play then only shares the
// converted samples.
std::unique_ptr<KSound> KAudio::LoadStatic(const char* fileName)
{
    std::unique_ptr<char[]> bytes;
    int64_t size = -1;
    if (!Device || !KStreamMgr::Instance().ReadFile(fileName, KStreamMgr::AnySource, bytes, size))
        return std::make_unique<KStaticSound>(nullptr);
    KWaveFile wave;
    std::string error;
    if (!wave.Parse(reinterpret_cast<const uint8_t*>(bytes.get()), size_t(size), error)) {
        KConsole::Print("Sound \"%s\" not loaded: %s", fileName, error.c_str());
        return std::make_unique<KStaticSound>(nullptr);
    }
    std::unique_ptr<KAudioBuffer> buffer =
        Device->CreateEffectBuffer(wave.Format, wave.Data, wave.DataBytes, !MuteWhenUnfocused, error);
    if (!buffer) {
        KConsole::Print("Sound \"%s\" not loaded: %s", fileName, error.c_str());
        return std::make_unique<KStaticSound>(nullptr);
    }
    buffer->SetCurrentPosition(0);
    return std::make_unique<KStaticSound>(std::move(buffer));
}

std::unique_ptr<KSound> KAudio::LoadStream(const char* fileName)
{
    KStreamSound::Location where;
    int64_t offset = -1, size = -1;
    // Captures the location by reference, so a silent stream carries whatever had been filled in
    // when the failure occurred. Silent streams are not handed to the audio thread.
    auto silent = [&] { return std::make_unique<KStreamSound>(nullptr, where, StreamUpdateFraction); };
    if (!Device || !KStreamMgr::Instance().GetFileLocation(fileName, offset, size, where.Container))
        return silent();
    // The decoder opens the container as a file path, so an empty name is replaced by the stream
    // manager's current path.
    if (where.Container.empty())
        where.Container = KStreamMgr::Instance().GetCurrentPath();
    where.Name = fileName;
    where.Offset = uint64_t(offset);
    where.Size = uint64_t(size);
    // The cap bounds what one pass through the file may cost the audio thread.
    if (!KStreamMgr::CheckSizeCap(fileName, size)) {
        KConsole::Print("Music \"%s\" not loaded: the file is too large", fileName);
        return silent();
    }

    KOggDecoder decoder;
    if (!decoder.OpenFile(where.Container, where.Offset, where.Size)) {
        KConsole::Print("Music \"%s\" not loaded: not an Ogg Vorbis stream", fileName);
        return silent();
    }
    // The sample size is fixed at 16 bits because DecodeLooping writes two bytes per sample.
    KAudioFormat format{decoder.GetSampleRate(), decoder.GetChannels(), 16};
    // Whole sample frames only: a partial frame at the wrap would swap the
    // channels of everything after it.
    double seconds = double(format.SampleRate) * format.BlockAlign() * double(StreamLength);
    // The value is a byte count: 44100 Hz with 4-byte frames and 0.5 s gives 88200. NaN and
    // out-of-range values become 0, since converting them to an unsigned integer would be
    // undefined.
    uint32_t bytes = seconds > 0.0 && seconds < 268435455.0 ? uint32_t(seconds) : 0;
    // For 11025 Hz stereo and 0.33 s, 14553 bytes are cut to 14552, a multiple of 4. The check
    // avoids a division by zero.
    if (format.BlockAlign() > 0)
        bytes -= bytes % uint32_t(format.BlockAlign());
    std::unique_ptr<KAudioBuffer> buffer = Device->CreateBuffer(format, bytes, !MuteWhenUnfocused);
    KAudioLock region;
    if (!buffer || !buffer->Lock(0, 0, region, true)) {
        KConsole::Print("Music \"%s\" not loaded: no buffer for %d channel(s) at %d Hz (the mixer plays 1 or 2 "
                        "channels at 100 to 200000 Hz) and a StreamLength of %g s",
                        fileName, format.Channels, format.SampleRate, double(StreamLength));
        return silent();
    }
    // The first fill happens on the calling thread, before the audio thread knows of the stream,
    // so no lock is needed around the decoder or the buffer.
    const uint32_t decoded = decoder.DecodeLooping(region.First, region.FirstBytes);
    buffer->Unlock(region);
    std::string problem;
    if (decoder.TakeProblem(problem))
        KConsole::Print("Music \"%s\": %s", fileName, problem.c_str());
    // Kept, silent: a stream of valid headers is still a stream; the line
    // says why the music is not heard.
    if (decoded == 0)
        KConsole::Print("Music \"%s\": nothing after its headers decodes (%s); it plays as silence", fileName,
                        decoder.GetLastError().c_str());
    buffer->SetCurrentPosition(0);
    // This decoder served only the check and the first fill. The stream receives the file's
    // location and is opened by the audio thread when it moves to the active list.
    decoder.Close();
    auto stream = std::make_unique<KStreamSound>(std::move(buffer), where, StreamUpdateFraction);
    // Added only once it is fully built, because the audio thread may open and refill it before
    // LoadSound has registered it.
    Thread.Add(stream.get());
    return stream;
}
