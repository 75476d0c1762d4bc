/*
 * Replays a journal by handing out its frames, polls, checkpoints and draw orders as the session
 * asks for them. LoadBytes first walks the whole journal with a throwaway decoder, then sets the
 * member Decoder at the first record. Each Next method peeks at the coming tag and takes the
 * record only if it is of its own kind, so a session that asks in a different order than the
 * recording is noticed. The first such mismatch is kept in Divergence.
 */
#include "input/journal/KJournalPlayer.h"

#include "platform/KPlatformFiles.h"

// Passes the size limit to the read itself, so an oversized file is reported apart from other
// failures. The shift by 20 turns bytes into MB for the message.
bool KJournalPlayer::Load(const std::string& path, std::string& error)
{
    std::vector<char> bytes;
    const KPlatform::KReadResult result = KPlatform::ReadWholeFile(path, bytes, MaxFileBytes);
    if (result == KPlatform::KReadResult::TooLarge) {
        error = "it is larger than " + std::to_string(MaxFileBytes >> 20) + " MB";
        return false;
    }
    if (result != KPlatform::KReadResult::Read) {
        error = KPlatform::ReadResultText(result);
        return false;
    }
    return LoadBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()), error);
}

bool KJournalPlayer::LoadBytes(std::vector<uint8_t> bytes, std::string& error)
{
    // Stored before decoding starts, because Decoder keeps pointers into these bytes and does not
    // own them.
    Bytes = std::move(bytes);
    Header = KJournalHeader();
    FramesPlayed = FrameCount = 0;
    Divergence.clear();
    // The whole walk first: nothing is played from a journal that is not whole.
    KJournalDecoder check;
    if (!check.Begin(Bytes.data(), Bytes.size(), Header, error))
        return false;
    KJournalRecord type = KJournalRecord::Frame;
    do {
        if (!check.Next(type, error))
            return false;
    } while (type != KJournalRecord::End);
    // Set only after the walk has reached the end record, so a failed load leaves the count at 0.
    FrameCount = check.GetEndFrames();
    EndReason = check.GetEndReason();
    // Begin has to fill some header; the one from the first walk is already in place.
    KJournalHeader again;
    return Decoder.Begin(Bytes.data(), Bytes.size(), again, error);
}

// Gives false without taking anything when the next record is the end.
bool KJournalPlayer::NextFrame(KJournalFrame& frame)
{
    std::string error;
    KJournalRecord type = KJournalRecord::End;
    // Whatever the session did not ask for in the last frame is passed over here. It still goes
    // through Next, because polls are stored as changes and the following one builds on the state
    // a passed-over poll leaves.
    while (Decoder.PeekType() == KJournalRecord::Poll || Decoder.PeekType() == KJournalRecord::Checkpoint ||
           Decoder.PeekType() == KJournalRecord::Order) {
        NoteDivergence("the recording " +
                       std::string(Decoder.PeekType() == KJournalRecord::Poll ? "polled input" : "sorted draws") +
                       " more often before frame " + std::to_string(FramesPlayed + 1));
        Decoder.Next(type, error);
    }
    if (Decoder.PeekType() != KJournalRecord::Frame || !Decoder.Next(type, error))
        return false;
    frame = Decoder.GetFrame();
    ++FramesPlayed;
    return true;
}

bool KJournalPlayer::NextPoll(KPolledInput& input, float& dt)
{
    std::string error;
    KJournalRecord type = KJournalRecord::End;
    if (Decoder.PeekType() != KJournalRecord::Poll || !Decoder.Next(type, error)) {
        if (!IsFinished())
            NoteDivergence("the session polled input more often than the recording in frame " +
                           std::to_string(FramesPlayed));
        // With no recorded poll to give, the last device state is held, with no presses and no
        // time passing, so keys stay down but no press is repeated.
        input = Decoder.GetPoll();
        input.PressCount = 0;
        dt = 0.0f;
        return false;
    }
    input = Decoder.GetPoll();
    dt = Decoder.GetPollDt();
    return true;
}

// On a mismatch randState is left untouched and the record stays in place for the method it
// belongs to.
bool KJournalPlayer::NextCheckpoint(uint32_t& randState)
{
    std::string error;
    KJournalRecord type = KJournalRecord::End;
    if (Decoder.PeekType() != KJournalRecord::Checkpoint || !Decoder.Next(type, error)) {
        if (!IsFinished())
            NoteDivergence("the session sorted draws more often than the recording in frame " +
                           std::to_string(FramesPlayed));
        return false;
    }
    randState = Decoder.GetCheckpoint();
    return true;
}

// Replaces order with the recorded one only if that is a permutation of the same number of items;
// otherwise the caller's order stays as it was.
bool KJournalPlayer::NextOrder(std::vector<int32_t>& order)
{
    std::string error;
    KJournalRecord type = KJournalRecord::End;
    if (Decoder.PeekType() != KJournalRecord::Order || !Decoder.Next(type, error)) {
        if (!IsFinished())
            NoteDivergence("the session sorted draws more often than the recording in frame " +
                           std::to_string(FramesPlayed));
        return false;
    }
    const std::vector<int32_t>& recorded = Decoder.GetOrder();
    // Only a whole order of the same items is followed: anything else would
    // draw some twice and others not at all.
    std::vector<uint8_t> seen(order.size(), 0);
    bool whole = recorded.size() == order.size();
    for (size_t i = 0; whole && i < recorded.size(); ++i) {
        // The range is tested before seen is indexed. For three items, 2, 0, 1 passes, while 0, 0,
        // 1 fails at its second entry.
        whole = recorded[i] >= 0 && size_t(recorded[i]) < order.size() && !seen[size_t(recorded[i])];
        if (whole)
            seen[size_t(recorded[i])] = 1;
    }
    if (!whole) {
        NoteDivergence("a group held other draw items than the recording's in frame " + std::to_string(FramesPlayed));
        return false;
    }
    order = recorded;
    return true;
}

// Later calls change nothing, so the text names the place where the replay first left the
// recording.
void KJournalPlayer::NoteDivergence(const std::string& where)
{
    if (Divergence.empty())
        Divergence = where;
}
