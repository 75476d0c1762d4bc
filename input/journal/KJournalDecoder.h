#pragma once
// Reads a journal's bytes back, record by record (the format is
// KJournalEncoder's). Every length and count is checked against the bytes
// that remain before anything is taken, so damaged bytes end in an error with
// its reason, never in a read past the buffer or an allocation they ask for.
#include "input/journal/KJournalRecords.h"

#include "base/KByteReader.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class KJournalDecoder {
public:
    // Magic, format version and header; false with the reason.
    bool Begin(const uint8_t* data, size_t size, KJournalHeader& header, std::string& error);
    // Decodes the next record; false with the reason when the bytes end or are
    // not a record. Frames and polls update GetFrame and GetPoll.
    bool Next(KJournalRecord& type, std::string& error);

    const KJournalFrame& GetFrame() const { return Frame; }
    const KPolledInput& GetPoll() const { return Poll; }
    float GetPollDt() const { return PollDt; }
    uint32_t GetCheckpoint() const { return Checkpoint; }
    const std::vector<int32_t>& GetOrder() const { return Order; }
    uint32_t GetFrameCount() const { return Frames; }
    uint32_t GetPollCount() const { return Polls; }
    // The end record's counts and reason, once read.
    uint32_t GetEndFrames() const { return EndFrames; }
    uint32_t GetEndPolls() const { return EndPolls; }
    KJournalEnd GetEndReason() const { return EndReason; }
    size_t GetPosition() const { return Reader.Position(); }
    // The tag of the next record without taking it; End when none is left.
    KJournalRecord PeekType() const
    {
        return Reader.Remaining() > 0 ? KJournalRecord(Data[Reader.Position()]) : KJournalRecord::End;
    }

private:
    bool ReadFrame(std::string& error);
    bool ReadPoll(std::string& error);
    bool ReadEnd(std::string& error);
    bool ReadOrder(std::string& error);

    const uint8_t* Data = nullptr;
    KByteReader Reader{nullptr, 0};
    KJournalFrame Frame;
    KPolledInput Poll;
    float PollDt = 0.0f;
    uint32_t Checkpoint = 0;
    std::vector<int32_t> Order;
    uint32_t Frames = 0;
    uint32_t Polls = 0;
    uint32_t EndFrames = 0;
    uint32_t EndPolls = 0;
    KJournalEnd EndReason = KJournalEnd::Stopped;
};
