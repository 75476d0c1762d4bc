#pragma once
// KAudioThread: the background thread that keeps every music stream's buffer
// filled.
//
// Streams arrive on a pending list and move to the active list (being opened
// on the way) at the thread's next loop; each loop refills every active stream
// in order. The thread lock guards both lists and the quit request; the lock
// order is thread lock, then stream lock, never the other way round.
//
// Between loops the thread waits for work (a new stream, a queued command, the
// quit request) or a deadline of a few milliseconds, so an idle game leaves
// the core to others; with a 0.5 s buffer refilled every 0.125 s a few
// milliseconds of lateness are never heard.
//
// At stop every active stream is stopped and rewound before its file closes.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

class KStreamSound;

class KAudioThread {
public:
    static constexpr std::chrono::milliseconds WaitDeadline{4};

    ~KAudioThread() { Stop(); }

    void Start();
    // Asks the thread to quit and waits until it has finished.
    void Stop();
    bool IsRunning() const { return Thread.joinable(); }

    void Add(KStreamSound* stream);
    // Takes the stream off both lists (closing it if it was open); afterwards
    // the thread never touches it again.
    void Remove(KStreamSound* stream);
    // There is work; without the thread running the call does nothing.
    void Wake();

    // Processor time the thread has used, in seconds (0 when not running).
    double GetCpuSeconds();
    // Loops run so far.
    uint64_t GetLoopCount() const { return Loops.load(std::memory_order_relaxed); }

private:
    void Run();
    void ActivatePending();
    void ShutDownStreams();

    std::mutex Lock;
    std::condition_variable WorkSignal;
    std::vector<KStreamSound*> Pending;
    std::vector<KStreamSound*> Active;
    bool QuitRequested = false;
    std::atomic<bool> WorkPending{false};
    std::atomic<bool> Finished{false};
    std::atomic<uint64_t> Loops{0};
    std::thread Thread;
};
