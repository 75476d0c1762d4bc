#pragma once
// Turns a session's journal into bytes.
//
// File: "KILNJRNL", the format version (u32), the header's length (u32) and
// the header; then records, each a tag byte and its fields, until the end
// record. Frames and polls are written as changes from the record of their
// kind before them (a mask byte says which parts follow), so a frame where
// nothing is touched costs a few bytes: an hour of play at hundreds of frames
// a second stays tens of megabytes.
//
// The end record carries the counts of frames and polls, so a journal cut
// short anywhere, even at a record's boundary, is told from a whole one.
#include "input/journal/KJournalRecords.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace KJournalFormat {

constexpr char Magic[8] = {'K', 'I', 'L', 'N', 'J', 'R', 'N', 'L'};
constexpr uint32_t Version = 1;
// The largest end record: tag, two counts and the reason.
constexpr size_t EndRecordBytes = 10;
// More draw items in one group than any scene holds; a larger count is damage.
constexpr uint32_t MaxOrderCount = 1u << 20;

// Which parts of a frame record follow its mask.
enum FrameParts : uint8_t { FrameWindow = 0x01, FramePointer = 0x02, FrameSize = 0x04 };
// Which parts of a poll record follow its mask.
enum PollParts : uint8_t { PollKeys = 0x01, PollMouse = 0x02, PollJoystick = 0x04, PollPads = 0x08, PollPresses = 0x10 };

} // namespace KJournalFormat

class KJournalEncoder {
public:
    // Magic, version, header.
    void EncodeHeader(const KJournalHeader& header, std::vector<uint8_t>& out);
    void EncodeFrame(const KJournalFrame& frame, std::vector<uint8_t>& out);
    void EncodePoll(float dt, const KPolledInput& input, std::vector<uint8_t>& out);
    void EncodeCheckpoint(uint32_t randState, std::vector<uint8_t>& out);
    // Positions before the sort, in drawing order.
    void EncodeOrder(const std::vector<int32_t>& order, std::vector<uint8_t>& out);
    // The end record into out (at least EndRecordBytes); its length. Plain
    // arithmetic, so the crash path may call it.
    static size_t EncodeEnd(uint32_t frames, uint32_t polls, KJournalEnd reason, uint8_t* out) noexcept;

    uint32_t GetFrameCount() const { return Frames; }
    uint32_t GetPollCount() const { return Polls; }

private:
    KJournalFrame LastFrame;
    KPolledInput LastPoll;
    bool HasFrame = false;
    uint32_t Frames = 0;
    uint32_t Polls = 0;
};
