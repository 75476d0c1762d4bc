#include "audio/KStreamSound.h"

#include "audio/KAudio.h"
#include "audio/KAudioThread.h"
#include "console/KConsole.h"

#include <cmath>

KStreamSound::KStreamSound(std::unique_ptr<KAudioBuffer> buffer, Location location, float updateFraction)
    : Buffer(std::move(buffer)), Where(std::move(location)), UpdateFraction(updateFraction)
{
    BufferBytes = Buffer ? Buffer->GetSize() : 0;
}

KStreamSound::~KStreamSound()
{
    std::lock_guard<std::mutex> lock(StreamLock());
    Buffer.reset();
}

std::mutex& KStreamSound::StreamLock()
{
    static std::mutex lock;
    return lock;
}

void KStreamSound::Queue(int32_t code, float argument)
{
    {
        std::lock_guard<std::mutex> lock(StreamLock());
        Commands.Add({code, argument});
    }
    if (KAudio::Exists())
        KAudio::Instance().GetThread().Wake();
}

void KStreamSound::Play()
{
    Queue(CommandPlay, 0.0f);
    ApplyVolume();
}

void KStreamSound::Stop() { Queue(CommandStop, 0.0f); }

void KStreamSound::SetVolume(float volume)
{
    Volume = volume;
    ApplyVolume();
}

void KStreamSound::ApplyVolume() { Queue(CommandSetVolume, Volume * GetEffectiveVolume()); }

bool KStreamSound::Open()
{
    if (!Buffer || !Decoder.OpenFile(Where.Container, Where.Offset, Where.Size))
        return false;
    int frameBytes = Decoder.GetChannels() * 2;
    // The first sample not yet in the buffer.
    if (frameBytes > 0)
        Decoder.SeekFrame(int64_t(BufferBytes / uint32_t(frameBytes)));
    return true;
}

void KStreamSound::Close() { Decoder.Close(); }

void KStreamSound::RunCommands()
{
    std::lock_guard<std::mutex> lock(StreamLock());
    for (const QueuedCommand& command : Commands) {
        switch (command.Code) {
        case CommandPlay: DoPlay(); break;
        case CommandStop: DoStop(); break;
        case CommandRewind: DoRewind(); break;
        case CommandSetVolume: DoSetVolume(command.Argument); break;
        default: break;
        }
    }
    Commands.Clear();
}

void KStreamSound::Refill()
{
    RunCommands();
    if (IsStopped())
        return;
    uint32_t play = 0, write = 0;
    Buffer->GetCurrentPosition(play, write);
    uint32_t w = WritePosition.load(std::memory_order_relaxed);
    uint32_t played = play > w ? play - w : play < w ? BufferBytes - w + play : 0;
    // Compared in double: a negative or NaN fraction from the settings must
    // not reach an unsigned conversion.
    if (double(played) <= std::floor(double(BufferBytes) * double(UpdateFraction)))
        return;
    KAudioLock region;
    if (!Buffer->Lock(w, played, region))
        return;
    DecodeInto(region.First, region.FirstBytes);
    DecodeInto(region.Second, region.SecondBytes);
    Buffer->Unlock(region);
    WritePosition.store(play, std::memory_order_release);
}

// What cannot be decoded keeps its old contents until the next refill.
void KStreamSound::DecodeInto(uint8_t* out, uint32_t bytes)
{
    if (out && bytes > 0)
        Decoder.DecodeLooping(out, bytes);
    ReportProblem();
}

// The decoder hands a problem out once per opening; the stream tells it once
// in its life, since the audio thread opens the file again at every loop.
void KStreamSound::ReportProblem()
{
    std::string problem;
    if (Decoder.TakeProblem(problem) && !ProblemReported) {
        ProblemReported = true;
        KConsole::Print("Music \"%s\": %s", Where.Name.c_str(), problem.c_str());
    }
}

void KStreamSound::DoPlay()
{
    if (Buffer)
        Buffer->Play(true);
}

void KStreamSound::DoStop()
{
    if (Buffer)
        Buffer->Stop();
}

// Called with the stream lock already held (by the command loop, or by the
// audio thread's shutdown): taking it again here would deadlock.
void KStreamSound::DoRewind()
{
    if (!Buffer)
        return;
    Buffer->Stop();
    Buffer->SetCurrentPosition(0);
    KAudioLock region;
    if (Buffer->Lock(0, 0, region, true)) {
        Decoder.RewindRaw();
        DecodeInto(region.First, region.FirstBytes);
        Buffer->Unlock(region);
    }
    WritePosition.store(0, std::memory_order_release);
}

void KStreamSound::DoSetVolume(float volume)
{
    if (Buffer)
        Buffer->SetVolume(KAudio::VolumeToAttenuation(volume));
}
