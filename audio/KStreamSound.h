#pragma once
// KStreamSound: music streamed from an Ogg Vorbis file through a looping
// buffer of StreamLength seconds that the audio thread keeps filled.
//
// Threads. The main thread creates the stream (with the first buffer's worth
// already decoded), queues commands (play, stop, rewind, set volume) and
// destroys it at shutdown, after the audio thread has let go of it. The audio
// thread opens its own decoder on the file, carries out the queued commands in
// order and refills the played part of the buffer. The command queue is the
// only state both touch; it is guarded by the process-wide stream lock.
//
// Refill rule: once more than the update fraction of the buffer has played
// since the last refill, exactly the played span is decoded again, from the
// write position up to the play cursor.
//
// Every operation checks for its buffer: a stream whose buffer could not be
// made (a bad file, a StreamLength of 0) is registered but silent.
#include "audio/KOggDecoder.h"
#include "audio/KSound.h"
#include "base/KArray.h"
#include "platform/KAudioDevice.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

class KAudioThread;

class KStreamSound final : public KSound {
public:
    enum Command : int32_t { CommandPlay = 1, CommandStop = 2, CommandRewind = 3, CommandSetVolume = 4 };
    struct QueuedCommand {
        int32_t Code;
        float Argument;
    };

    // Where the music lies: a package (offset and size inside it) or a loose
    // file (offset 0).
    struct Location {
        std::string Name; // as the game asked for it, for messages
        std::string Container;
        uint64_t Offset = 0;
        uint64_t Size = 0;
    };

    // The buffer, already filled from the start of the music; null for a
    // stream that could not be made.
    KStreamSound(std::unique_ptr<KAudioBuffer> buffer, Location location, float updateFraction);
    ~KStreamSound() override;

    // The lock of every stream's command queue.
    static std::mutex& StreamLock();

    void Play() override;
    void Stop() override;
    void Reset() override { Queue(CommandRewind, 0.0f); }
    void Update() override {}
    void SetVolume(float volume) override;
    void ApplyVolume() override;
    void SetPan(float) override {}

    // Audio thread.
    bool Open();
    void Close();
    // Carries out the queued commands, then refills what has played.
    void Refill();
    // Rewinds now; the caller holds the stream lock (or is alone with the stream).
    void DoRewind();

    // True when the buffer is not playing (or there is none).
    bool IsStopped() const { return !Buffer || !Buffer->IsPlaying(); }
    bool HasBuffer() const { return Buffer != nullptr; }
    uint32_t GetBufferBytes() const { return BufferBytes; }
    uint32_t GetWritePosition() const { return WritePosition.load(std::memory_order_acquire); }

private:
    void Queue(int32_t code, float argument);
    void RunCommands();
    void DoPlay();
    void DoStop();
    void DoSetVolume(float volume);
    void DecodeInto(uint8_t* out, uint32_t bytes);
    void ReportProblem();

    std::unique_ptr<KAudioBuffer> Buffer;
    uint32_t BufferBytes = 0;
    // Written by the audio thread; atomic so that tests and tools may watch it.
    std::atomic<uint32_t> WritePosition{0};
    float Volume = 1.0f;
    KArray<QueuedCommand> Commands;
    Location Where;
    float UpdateFraction;
    KOggDecoder Decoder;
    bool ProblemReported = false; // audio thread
};
