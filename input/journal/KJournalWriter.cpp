/*
 * Moves journal bytes from the main thread to disk through a ring of slots and one worker thread.
 * The main thread fills the current slot, queues it as a job and takes the next free one; the
 * worker runs jobs in queue order and frees each slot it has handled. A slot's atomic state says
 * whose turn it is: Filling for the main thread, Queued for the worker. Lock guards the job queue,
 * the stop flag, the failure text and the copy results.
 */
#include "input/journal/KJournalWriter.h"

#include <algorithm>
#include <chrono>
#include <cstring>

KJournalWriter::KJournalWriter(std::unique_ptr<KJournalSink> sink) : Sink(std::move(sink))
{
    for (Slot& slot : Slots)
        slot.Data = std::make_unique<uint8_t[]>(SlotBytes);
}

// Matters when Finish was not called: destroying a joinable std::thread terminates the program.
// The worker empties its queue before it leaves; the slot still being filled is handed over by
// Finish, not here.
KJournalWriter::~KJournalWriter()
{
    if (Worker.joinable()) {
        {
            std::lock_guard<std::mutex> guard(Lock);
            Stopping = true;
        }
        Wake.notify_all();
        Worker.join();
    }
}

bool KJournalWriter::Start(const std::vector<uint8_t>& header, std::string& error)
{
    if (!Sink || !Sink->WriteAt(header.data(), header.size(), 0, error))
        return false;
    NextOffset.store(header.size(), std::memory_order_release);
    // Records begin where the header ends: after a 300-byte header the first one lands at offset
    // 300.
    Slots[0].Offset.store(header.size(), std::memory_order_relaxed);
    Slots[0].Length.store(0, std::memory_order_relaxed);
    Slots[0].State.store(Filling, std::memory_order_release);
    Current = 0;
    Started = true;
    Worker = std::thread(&KJournalWriter::WorkerLoop, this);
    return true;
}

bool KJournalWriter::Append(const uint8_t* data, size_t size)
{
    if (!Started || HasFailed() || size > SlotBytes)
        return false;
    Slot* slot = &Slots[Current];
    // A record is not split across slots. With 65,000 bytes held, a 600-byte record would reach
    // 65,600, past 65,536, so the slot goes out as it is and the record opens the next one.
    if (slot->Length.load(std::memory_order_relaxed) + size > SlotBytes) {
        HandOff();
        // HandOff returns nothing. If no slot came free, Current still names the queued slot,
        // whose bytes the worker may be reading.
        if (HasFailed())
            return false;
        slot = &Slots[Current];
    }
    const size_t length = slot->Length.load(std::memory_order_relaxed);
    memcpy(slot->Data.get() + length, data, size);
    // The crash path reads the length: it covers whole records only.
    slot->Length.store(length + size, std::memory_order_release);
    NextOffset.fetch_add(size, std::memory_order_acq_rel);
    return true;
}

void KJournalWriter::EndFrame()
{
    if (!Started || HasFailed())
        return;
    // Only when the next slot is free: a thread that lags behind costs the
    // frame nothing while the current slot has room.
    const int next = (Current + 1) % SlotCount;
    // The count keeps rising while the next slot is busy, so the hand-off comes at the first frame
    // end that finds it free, not 64 frames later.
    if (++FramesSinceHandOff >= FramesPerHandOff && Slots[Current].Length.load(std::memory_order_relaxed) > 0 &&
        Slots[next].State.load(std::memory_order_acquire) == Free)
        HandOff();
}

void KJournalWriter::HandOff()
{
    FramesSinceHandOff = 0;
    Slot& slot = Slots[Current];
    if (slot.Length.load(std::memory_order_relaxed) == 0)
        return;
    // Must come before the job is queued: otherwise the worker could write and free the slot
    // first, and this store would then mark it Queued with no job left to free it.
    slot.State.store(Queued, std::memory_order_release);
    {
        std::lock_guard<std::mutex> guard(Lock);
        Job job;
        job.SlotIndex = Current;
        Jobs.push_back(std::move(job));
    }
    Wake.notify_one();
    TakeNextSlot();
}

bool KJournalWriter::TakeNextSlot()
{
    const int next = (Current + 1) % SlotCount;
    Slot& slot = Slots[next];
    if (slot.State.load(std::memory_order_acquire) != Free) {
        // Every slot waits for the disk: half a megabyte behind. A short wait
        // is better than losing the journal to a moment's stall; a disk that
        // stays this slow ends it.
        std::unique_lock<std::mutex> guard(Lock);
        // Waiting releases Lock, which the worker needs in order to free a slot.
        SlotFreed.wait_for(guard, std::chrono::seconds(2),
                           [&slot] { return slot.State.load(std::memory_order_acquire) == Free; });
    }
    if (slot.State.load(std::memory_order_acquire) != Free) {
        Fail("the disk does not keep up with the game");
        return false;
    }
    // Length and offset are set before the release store of Filling, so a reader that sees that
    // state also sees the values that go with it.
    slot.Length.store(0, std::memory_order_relaxed);
    slot.Offset.store(NextOffset.load(std::memory_order_acquire), std::memory_order_relaxed);
    slot.State.store(Filling, std::memory_order_release);
    Current = next;
    return true;
}

void KJournalWriter::Fail(const std::string& why)
{
    std::lock_guard<std::mutex> guard(Lock);
    // Either thread may fail; the first reason is kept.
    if (Failure.empty())
        Failure = why;
    Failed.store(true, std::memory_order_release);
}

std::string KJournalWriter::GetFailure() const
{
    std::lock_guard<std::mutex> guard(Lock);
    return Failure;
}

void KJournalWriter::CopyTo(std::unique_ptr<KJournalSink> target, const std::string& name, const uint8_t* endRecord,
                            size_t size)
{
    // Puts the filling slot ahead of the copy in the queue, so the worker has dealt with all bytes
    // below CopyLength before it reads them back. Later appends do not lengthen the copy.
    HandOff();
    Job job;
    job.Target = std::move(target);
    job.Name = name;
    job.CopyLength = NextOffset.load(std::memory_order_acquire);
    job.EndRecord.assign(endRecord, endRecord + size);
    {
        std::lock_guard<std::mutex> guard(Lock);
        Jobs.push_back(std::move(job));
    }
    Wake.notify_one();
}

std::string KJournalWriter::TakeCopyResult()
{
    std::lock_guard<std::mutex> guard(Lock);
    if (CopyResults.empty())
        return std::string();
    std::string result = CopyResults.front();
    CopyResults.erase(CopyResults.begin());
    return result;
}

void KJournalWriter::WorkerLoop()
{
    std::unique_lock<std::mutex> guard(Lock);
    for (;;) {
        Wake.wait(guard, [this] { return Stopping || !Jobs.empty(); });
        // Tests the queue, not Stopping, so jobs queued before the stop are still done.
        if (Jobs.empty())
            return;
        Job job = std::move(Jobs.front());
        Jobs.pop_front();
        // Disk work runs without Lock, so the main thread can queue jobs meanwhile.
        guard.unlock();
        if (job.SlotIndex >= 0)
            WriteSlot(Slots[job.SlotIndex]);
        else
            MakeCopy(job);
        guard.lock();
    }
}

// After a failure slots are still freed, only not written, so the main thread is not left waiting
// for one.
void KJournalWriter::WriteSlot(Slot& slot)
{
    std::string error;
    if (!HasFailed() &&
        !Sink->WriteAt(slot.Data.get(), slot.Length.load(std::memory_order_acquire),
                       slot.Offset.load(std::memory_order_relaxed), error))
        Fail(error);
    {
        // The state is atomic, yet it changes under Lock: otherwise the change could fall between
        // the waiter's test and its sleep, and the notification would be missed.
        std::lock_guard<std::mutex> guard(Lock);
        slot.State.store(Free, std::memory_order_release);
    }
    SlotFreed.notify_all();
}

void KJournalWriter::MakeCopy(Job& job)
{
    std::string error;
    bool ok = !HasFailed();
    if (!ok)
        error = GetFailure();
    std::vector<uint8_t> buffer(SlotBytes);
    // Copies in slot-sized pieces: 150,000 bytes go as 65,536, 65,536 and 18,928.
    for (uint64_t done = 0; ok && done < job.CopyLength;) {
        const size_t chunk = size_t(std::min<uint64_t>(SlotBytes, job.CopyLength - done));
        ok = Sink->ReadAt(buffer.data(), chunk, done);
        if (!ok)
            error = "the journal could not be read back";
        ok = ok && job.Target->WriteAt(buffer.data(), chunk, done, error);
        done += chunk;
    }
    ok = ok && job.Target->WriteAt(job.EndRecord.data(), job.EndRecord.size(), job.CopyLength, error);
    std::string closeError;
    // Close stands first so that it runs even when the copy has already failed.
    ok = job.Target->Close(closeError) && ok;
    if (error.empty())
        error = closeError;
    std::lock_guard<std::mutex> guard(Lock);
    CopyResults.push_back(ok ? "Journal saved: " + job.Name : "Journal not saved: " + job.Name + ": " + error);
}

bool KJournalWriter::Finish(const uint8_t* endRecord, size_t size, std::string& error)
{
    if (!Started) {
        error = "it was never started";
        return false;
    }
    Append(endRecord, size);
    HandOff();
    {
        std::lock_guard<std::mutex> guard(Lock);
        // Set after the last hand-off, so the worker finds the end record's slot in the queue
        // before it may leave.
        Stopping = true;
    }
    Wake.notify_all();
    if (Worker.joinable())
        Worker.join();
    // Cleared before the close, because FlushFromSignal tests it before touching the sink.
    Started = false;
    std::string closeError;
    const bool closed = Sink->Close(closeError);
    if (HasFailed()) {
        error = GetFailure();
        return false;
    }
    if (!closed) {
        error = closeError;
        return false;
    }
    return true;
}

// Takes no lock, since the interrupted thread may be holding it; slot states, offsets and lengths
// are read through atomics instead.
void KJournalWriter::FlushFromSignal(const uint8_t* endRecord, size_t size) noexcept
{
    if (!Started || !Sink)
        return;
    for (Slot& slot : Slots) {
        const int state = slot.State.load(std::memory_order_acquire);
        if (state == Free)
            continue;
        const uint64_t offset = slot.Offset.load(std::memory_order_acquire);
        const size_t length = slot.Length.load(std::memory_order_acquire);
        // A slot that changed hands meanwhile is skipped rather than written half.
        if (slot.State.load(std::memory_order_acquire) != state || length > SlotBytes)
            continue;
        Sink->WriteAtFromSignal(slot.Data.get(), length, offset);
    }
    Sink->WriteAtFromSignal(endRecord, size, NextOffset.load(std::memory_order_acquire));
}
