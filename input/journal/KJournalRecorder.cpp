/*
 * Turns what a session reads into encoded records and passes them to the writer, which does the
 * disk work. Writer doubles as the recording state: it is set by a successful Start and cleared by
 * Stop or a failure, and the Record calls do nothing without it. Each record is encoded into one
 * scratch buffer and appended whole. EndFrame is where a failed writer is noticed and where
 * finished copies become messages for TakeMessage.
 */
#include "input/journal/KJournalRecorder.h"

bool KJournalRecorder::Start(std::unique_ptr<KJournalSink> sink, const std::string& path, const KJournalHeader& header,
                             std::string& error)
{
    Encoder = KJournalEncoder();
    Frames = Polls = 0;
    Scratch.clear();
    Scratch.reserve(4096);
    Encoder.EncodeHeader(header, Scratch);
    // Held locally until the header is on disk, so a failed start does not make IsRecording true.
    auto writer = std::make_unique<KJournalWriter>(std::move(sink));
    if (!writer->Start(Scratch, error))
        return false;
    Writer = std::move(writer);
    Path = path;
    return true;
}

void KJournalRecorder::RecordFrame(const KJournalFrame& frame)
{
    if (!Writer)
        return;
    Scratch.clear();
    Encoder.EncodeFrame(frame, Scratch);
    Append();
}

void KJournalRecorder::RecordPoll(float dt, const KPolledInput& input)
{
    if (!Writer)
        return;
    Scratch.clear();
    Encoder.EncodePoll(dt, input, Scratch);
    Append();
}

void KJournalRecorder::RecordCheckpoint(uint32_t randState)
{
    if (!Writer)
        return;
    Scratch.clear();
    Encoder.EncodeCheckpoint(randState, Scratch);
    Append();
}

void KJournalRecorder::RecordOrder(const std::vector<int32_t>& order)
{
    if (!Writer)
        return;
    Scratch.clear();
    Encoder.EncodeOrder(order, Scratch);
    Append();
}

void KJournalRecorder::Append()
{
    Writer->Append(Scratch.data(), Scratch.size());
    // Updated after the append, so a crash while a record is being encoded or copied reports the
    // counts without it.
    Frames.store(Encoder.GetFrameCount(), std::memory_order_release);
    Polls.store(Encoder.GetPollCount(), std::memory_order_release);
}

void KJournalRecorder::EndFrame()
{
    if (!Writer)
        return;
    Writer->EndFrame();
    for (std::string line = Writer->TakeCopyResult(); !line.empty(); line = Writer->TakeCopyResult())
        Messages.push_back(line);
    // Append's result is ignored during the frame; a failed writer drops records until this check
    // ends the recording.
    if (Writer->HasFailed())
        StopAfterFailure();
}

void KJournalRecorder::StopAfterFailure()
{
    std::string error;
    const std::string why = Writer->GetFailure();
    uint8_t end[KJournalFormat::EndRecordBytes];
    const size_t size = KJournalEncoder::EncodeEnd(Encoder.GetFrameCount(), Encoder.GetPollCount(),
                                                   KJournalEnd::Stopped, end);
    // Called to end the thread and close the file. It returns false after a failure, and its error
    // is not needed because why already holds the first reason.
    Writer->Finish(end, size, error);
    // Finish lets the thread empty its queue, so copies still waiting have their result lines by
    // now; they must be taken before Writer goes.
    for (std::string line = Writer->TakeCopyResult(); !line.empty(); line = Writer->TakeCopyResult())
        Messages.push_back(line);
    Writer.reset();
    Messages.push_back("Journal stopped: " + Path + ": " + why + "; the game goes on");
}

std::string KJournalRecorder::TakeMessage()
{
    if (Messages.empty())
        return std::string();
    std::string line = Messages.front();
    Messages.erase(Messages.begin());
    return line;
}

// True means the copy was queued, not that it is on disk: its outcome arrives later through
// TakeMessage.
bool KJournalRecorder::SaveCopy(const std::string& path, std::string& error)
{
    if (!Writer) {
        error = "no journal is being recorded";
        return false;
    }
    auto target = KOpenJournalFile(path, false, error);
    if (!target)
        return false;
    uint8_t end[KJournalFormat::EndRecordBytes];
    // Encoded now, so the counts match the bytes appended so far even though recording goes on
    // while the thread copies.
    const size_t size = KJournalEncoder::EncodeEnd(Encoder.GetFrameCount(), Encoder.GetPollCount(),
                                                   KJournalEnd::Stopped, end);
    Writer->CopyTo(std::move(target), path, end, size);
    return true;
}

bool KJournalRecorder::Stop(KJournalEnd reason, std::string& error)
{
    if (!Writer) {
        error = "no journal is being recorded";
        return false;
    }
    uint8_t end[KJournalFormat::EndRecordBytes];
    const size_t size = KJournalEncoder::EncodeEnd(Encoder.GetFrameCount(), Encoder.GetPollCount(), reason, end);
    const bool ok = Writer->Finish(end, size, error);
    for (std::string line = Writer->TakeCopyResult(); !line.empty(); line = Writer->TakeCopyResult())
        Messages.push_back(line);
    Writer.reset();
    return ok;
}

void KJournalRecorder::FlushFromSignal() noexcept
{
    KJournalWriter* writer = Writer.get();
    if (!writer)
        return;
    // On the stack, because allocating inside a signal handler is not allowed.
    uint8_t end[KJournalFormat::EndRecordBytes];
    const size_t size = KJournalEncoder::EncodeEnd(Frames.load(std::memory_order_acquire),
                                                   Polls.load(std::memory_order_acquire), KJournalEnd::Crashed, end);
    writer->FlushFromSignal(end, size);
}
