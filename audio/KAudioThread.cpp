/*
 * Runs the loop that opens, refills and finally closes music streams. Other threads put streams on
 * the pending list and wake the loop, which holds the lock for a whole pass and gives it up only
 * while waiting.
 */
#include "audio/KAudioThread.h"

#include "audio/KStreamSound.h"
#include "platform/KPlatformThread.h"

#include <algorithm>

void KAudioThread::Start()
{
    // Starting a running thread does nothing; assigning over a joinable std::thread would
    // terminate the program.
    if (Thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(Lock);
        QuitRequested = false;
    }
    Finished.store(false);
    Thread = std::thread([this] { Run(); });
}

void KAudioThread::Stop()
{
    if (!Thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(Lock);
        QuitRequested = true;
    }
    // Cuts the wait short, so the join need not sit out the deadline.
    WorkSignal.notify_one();
    Thread.join();
}

void KAudioThread::Add(KStreamSound* stream)
{
    {
        std::lock_guard<std::mutex> lock(Lock);
        Pending.push_back(stream);
    }
    Wake();
}

void KAudioThread::Remove(KStreamSound* stream)
{
    std::lock_guard<std::mutex> lock(Lock);
    std::erase(Pending, stream);
    auto it = std::find(Active.begin(), Active.end(), stream);
    // A pending stream has not been opened yet, so only an active one is closed.
    if (it != Active.end()) {
        Active.erase(it);
        stream->Close();
    }
}

void KAudioThread::Wake()
{
    WorkPending.store(true, std::memory_order_release);
    WorkSignal.notify_one();
}

double KAudioThread::GetCpuSeconds() { return Thread.joinable() ? KPlatform::ThreadCpuSeconds(Thread) : 0.0; }

void KAudioThread::Run()
{
    std::unique_lock<std::mutex> lock(Lock);
    while (!QuitRequested) {
        // Cleared before the work, so a Wake that arrives during the pass stays set and the wait
        // below returns at once.
        WorkPending.store(false, std::memory_order_relaxed);
        ActivatePending();
        for (KStreamSound* stream : Active)
            stream->Refill();
        Loops.fetch_add(1, std::memory_order_relaxed);
        WorkSignal.wait_for(lock, WaitDeadline,
                            [this] { return QuitRequested || WorkPending.load(std::memory_order_acquire); });
    }
    ShutDownStreams();
    Finished.store(true, std::memory_order_release);
}

void KAudioThread::ActivatePending()
{
    for (KStreamSound* stream : Pending) {
        stream->Open();
        Active.push_back(stream);
    }
    Pending.clear();
}

void KAudioThread::ShutDownStreams()
{
    for (KStreamSound* stream : Active) {
        {
            // Taken while the thread lock is held, and released again before Close.
            std::lock_guard<std::mutex> streamLock(KStreamSound::StreamLock());
            stream->DoRewind();
        }
        stream->Close();
    }
    Active.clear();
    Pending.clear();
}
