#pragma once
// KJournalWriter: a journal's bytes written off the frame.
//
// The main thread appends whole records into one of a ring of fixed slots
// and, every few frames or when a slot fills, hands the slot to the writer's
// own thread, which writes it at its offset and frees it. Appending does not
// wait for the disk. A disk that refuses a write (full, gone) stops the
// writing: the failure is kept for the main thread to report, and every later
// append is dropped; the game goes on. Only when every slot waits for the
// disk (half a megabyte behind) does a frame wait, at most two seconds, and
// a disk still that slow ends the writing too.
//
// FlushFromSignal is for the crash path: it writes, with pwrite only, every
// slot not yet known written and then the end record it is given, after the
// last whole record. The writer's thread may be writing the same slots at the
// same time; the bytes and offsets are the same.
//
// Copies (the console's `record <file>`) are made by the thread too: the
// journal so far, read back from its own file, then an end record.
#include "input/journal/KJournalSink.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class KJournalWriter {
public:
    static constexpr size_t SlotBytes = 64 * 1024;
    static constexpr int SlotCount = 8;
    // A slot goes to the thread after this many frames even when not full, so
    // a killed process loses at most a few seconds.
    static constexpr int FramesPerHandOff = 64;

    explicit KJournalWriter(std::unique_ptr<KJournalSink> sink);
    ~KJournalWriter();
    KJournalWriter(const KJournalWriter&) = delete;
    KJournalWriter& operator=(const KJournalWriter&) = delete;

    // Writes the header at once (the session is starting, no frame waits) and
    // starts the thread; false with the reason.
    bool Start(const std::vector<uint8_t>& header, std::string& error);
    // Whole records only, each at most SlotBytes. False once writing stopped.
    bool Append(const uint8_t* data, size_t size);
    void EndFrame();
    // Why writing stopped; "" while it goes on.
    std::string GetFailure() const;
    bool HasFailed() const { return Failed.load(std::memory_order_acquire); }

    // A copy of everything appended so far followed by endRecord, into target,
    // made by the thread. Its outcome comes back through TakeCopyResult.
    void CopyTo(std::unique_ptr<KJournalSink> target, const std::string& name, const uint8_t* endRecord, size_t size);
    // One finished copy's line for the console ("" when none finished).
    std::string TakeCopyResult();

    // Appends the end record, writes everything, ends the thread and closes
    // the file; false with the reason when the journal is not whole on disk.
    bool Finish(const uint8_t* endRecord, size_t size, std::string& error);
    void FlushFromSignal(const uint8_t* endRecord, size_t size) noexcept;

    uint64_t GetSize() const { return NextOffset.load(std::memory_order_acquire); }

private:
    enum SlotState : int { Free = 0, Filling = 1, Queued = 2 };
    struct Slot {
        std::unique_ptr<uint8_t[]> Data;
        std::atomic<int> State{Free};
        std::atomic<uint64_t> Offset{0};
        std::atomic<size_t> Length{0};
    };
    struct Job {
        int SlotIndex = -1; // a slot to write, or -1 for a copy
        std::unique_ptr<KJournalSink> Target;
        std::string Name;
        uint64_t CopyLength = 0;
        std::vector<uint8_t> EndRecord;
    };

    void HandOff();
    bool TakeNextSlot();
    void Fail(const std::string& why);
    void WorkerLoop();
    void WriteSlot(Slot& slot);
    void MakeCopy(Job& job);

    std::unique_ptr<KJournalSink> Sink;
    Slot Slots[SlotCount];
    int Current = 0;
    int FramesSinceHandOff = 0;
    std::atomic<uint64_t> NextOffset{0};
    std::atomic<bool> Failed{false};
    bool Started = false;

    mutable std::mutex Lock;
    std::condition_variable Wake;
    std::condition_variable SlotFreed;
    std::deque<Job> Jobs;
    bool Stopping = false;
    std::string Failure;
    std::vector<std::string> CopyResults;
    std::thread Worker;
};
