#pragma once
// KJournalPlayer: a journal read whole and checked, then handed back record
// by record to a session that plays it.
//
// Load reads at most MaxFileBytes and walks every record before the first is
// played: a truncated, damaged, foreign or enormous journal is refused whole,
// with its reason, before the session depends on any of it, so the game can
// run live instead.
//
// Playing asks for frames and polls in the order the session makes them. A
// session that polls more, or fewer, times than the recorded one has gone its
// own way: the player notes the first such place (Diverged) and goes on, the
// extra polls reading the last state.
#include "input/journal/KJournalDecoder.h"
#include "input/journal/KJournalRecords.h"

#include <cstdint>
#include <string>
#include <vector>

class KJournalPlayer {
public:
    // Hours of play at hundreds of frames a second; anything larger is not a
    // journal this engine wrote, and is refused before anything is allocated.
    static constexpr uint64_t MaxFileBytes = uint64_t(256) << 20;

    // False with the reason when the file cannot be read or is not a whole journal.
    bool Load(const std::string& path, std::string& error);
    bool LoadBytes(std::vector<uint8_t> bytes, std::string& error);

    const KJournalHeader& GetHeader() const { return Header; }
    uint32_t GetFrameCount() const { return FrameCount; }
    KJournalEnd GetEndReason() const { return EndReason; }

    // The next frame's record; false once every frame was played.
    bool NextFrame(KJournalFrame& frame);
    // The next poll's record, before the next frame; false when the
    // recording made no more polls there (the last state is kept in input).
    bool NextPoll(KPolledInput& input, float& dt);
    // The generator's state at the next checkpoint; false when the recording
    // has none here.
    bool NextCheckpoint(uint32_t& randState);
    // The next noted draw order, when it is a whole order of that many items.
    bool NextOrder(std::vector<int32_t>& order);
    uint32_t GetFramesPlayed() const { return FramesPlayed; }
    bool IsFinished() const { return FramesPlayed >= FrameCount; }

    // Where the session first went its own way; "" while it has not.
    const std::string& GetDivergence() const { return Divergence; }
    void NoteDivergence(const std::string& where);

private:
    std::vector<uint8_t> Bytes;
    KJournalHeader Header;
    KJournalDecoder Decoder;
    uint32_t FrameCount = 0;
    uint32_t FramesPlayed = 0;
    KJournalEnd EndReason = KJournalEnd::Stopped;
    std::string Divergence;
};
