#pragma once
// KJournalRecorder: a session's journal as it is played, frame by frame.
//
// Encoding runs on the main thread into a reused buffer (nothing allocated in
// a frame once it has grown); the bytes go to a KJournalWriter, which writes
// them off the frame. A write that fails stops the recording, never the game:
// the reason waits in TakeMessage for the console.
#include "input/journal/KJournalEncoder.h"
#include "input/journal/KJournalRecords.h"
#include "input/journal/KJournalWriter.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class KJournalRecorder {
public:
    // Writes the header and starts the writer; false with the reason.
    bool Start(std::unique_ptr<KJournalSink> sink, const std::string& path, const KJournalHeader& header,
               std::string& error);
    bool IsRecording() const { return Writer != nullptr; }
    const std::string& GetPath() const { return Path; }

    void RecordFrame(const KJournalFrame& frame);
    void RecordPoll(float dt, const KPolledInput& input);
    void RecordCheckpoint(uint32_t randState);
    void RecordOrder(const std::vector<int32_t>& order);
    // The frame's end: hands bytes to the writer now and then, and stops the
    // recording when the writer failed.
    void EndFrame();
    // The next line for the console: a stop and its reason, or a copy saved.
    std::string TakeMessage();

    // A copy of the journal so far, as a whole journal, at path (a new file).
    bool SaveCopy(const std::string& path, std::string& error);
    // Writes the end record and closes; false with the reason when the
    // journal is not whole on disk.
    bool Stop(KJournalEnd reason, std::string& error);
    void FlushFromSignal() noexcept;

    uint32_t GetFrameCount() const { return Encoder.GetFrameCount(); }
    uint64_t GetSize() const { return Writer ? Writer->GetSize() : 0; }

private:
    void Append();
    void StopAfterFailure();

    std::string Path;
    KJournalEncoder Encoder;
    std::unique_ptr<KJournalWriter> Writer;
    std::vector<uint8_t> Scratch;
    std::vector<std::string> Messages;
    // Mirrors of the encoder's counts for the crash path.
    std::atomic<uint32_t> Frames{0};
    std::atomic<uint32_t> Polls{0};
};
