// Recording off the frame: a disk that fills stops the recording with a
// message, never the caller; the crash path leaves a whole journal marked as
// a crash; a copy asked for mid-session is a whole journal from the start.
#include "input/journal/KJournalPlayer.h"
#include "input/journal/KJournalRecorder.h"
#include "tests/input/journal/KJournalTestSupport.h"
#include "platform/KPlatformFiles.h"
#include "tests/support/KTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

// A disk with room for a number of bytes, then full.
class SmallDisk : public KJournalSink {
public:
    explicit SmallDisk(uint64_t room) : Room(room) {}
    bool WriteAt(const void* data, size_t size, uint64_t offset, std::string& error) override
    {
        std::lock_guard<std::mutex> guard(Lock);
        if (offset + size > Room) {
            error = "the disk is full";
            return false;
        }
        if (Bytes.size() < offset + size)
            Bytes.resize(offset + size);
        memcpy(Bytes.data() + offset, data, size);
        return true;
    }
    bool WriteAtFromSignal(const void* data, size_t size, uint64_t offset) noexcept override
    {
        std::string ignored;
        return WriteAt(data, size, offset, ignored);
    }
    bool ReadAt(void* data, size_t size, uint64_t offset) override
    {
        std::lock_guard<std::mutex> guard(Lock);
        if (offset + size > Bytes.size())
            return false;
        memcpy(data, Bytes.data() + offset, size);
        return true;
    }
    bool Close(std::string&) override { return true; }

    uint64_t Room;
    std::mutex Lock;
    std::vector<uint8_t> Bytes;
};

void RecordFrames(KJournalRecorder& recorder, int first, int count)
{
    for (int i = first; i < first + count; ++i) {
        recorder.RecordFrame(SampleFrame(i % kSampleFrames));
        recorder.RecordPoll(0.016f, SamplePoll(i % kSampleFrames));
        recorder.EndFrame();
    }
}

std::vector<uint8_t> FileBytes(const std::string& path)
{
    std::vector<char> bytes;
    KPlatform::ReadWholeFile(path, bytes, 1 << 26);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

TEST(KJournalRecorder, AFullDiskStopsTheRecordingWithAMessageAndTheCallerGoesOn)
{
    auto disk = std::make_unique<SmallDisk>(20000);
    KJournalRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.Start(std::move(disk), "/full/Session.journal", SampleHeader(), error)) << error;
    std::string message;
    for (int i = 0; i < 400 && message.empty(); ++i) {
        RecordFrames(recorder, i * 64, 64);
        message = recorder.TakeMessage();
    }
    EXPECT_EQ("Journal stopped: /full/Session.journal: the disk is full; the game goes on", message);
    EXPECT_FALSE(recorder.IsRecording());
    RecordFrames(recorder, 0, 100); // dropped, quietly
    EXPECT_EQ("", recorder.TakeMessage());
    EXPECT_FALSE(recorder.Stop(KJournalEnd::Stopped, error));
}

TEST(KJournalRecorder, TheCrashPathLeavesAWholeJournalMarkedAsACrash)
{
    KTempFolder folder;
    const std::string path = (folder.GetPath() / "Session.journal").string();
    std::string error;
    auto sink = KOpenJournalFile(path, true, error);
    ASSERT_NE(nullptr, sink) << error;
    KJournalRecorder recorder;
    ASSERT_TRUE(recorder.Start(std::move(sink), path, SampleHeader(), error)) << error;
    // Some slots handed to the thread, some frames still in the slot being filled.
    RecordFrames(recorder, 0, 150);
    recorder.FlushFromSignal();

    KJournalPlayer player;
    ASSERT_TRUE(player.LoadBytes(FileBytes(path), error)) << error;
    EXPECT_EQ(150u, player.GetFrameCount());
    EXPECT_EQ(KJournalEnd::Crashed, player.GetEndReason());
    recorder.Stop(KJournalEnd::Stopped, error);
}

TEST(KJournalRecorder, ACopyAskedForMidSessionIsAWholeJournalFromTheStart)
{
    KTempFolder folder;
    const std::string path = (folder.GetPath() / "Session.journal").string();
    const std::string copy = (folder.GetPath() / "copy.journal").string();
    std::string error;
    KJournalRecorder recorder;
    ASSERT_TRUE(recorder.Start(KOpenJournalFile(path, true, error), path, SampleHeader(), error)) << error;
    RecordFrames(recorder, 0, 100);
    ASSERT_TRUE(recorder.SaveCopy(copy, error)) << error;
    RecordFrames(recorder, 100, 30);
    EXPECT_FALSE(recorder.SaveCopy(path, error)) << "an existing file is never replaced by a copy";
    ASSERT_TRUE(recorder.Stop(KJournalEnd::Stopped, error)) << error;
    EXPECT_EQ("Journal saved: " + copy, recorder.TakeMessage());

    KJournalPlayer whole, part;
    ASSERT_TRUE(whole.LoadBytes(FileBytes(path), error)) << error;
    EXPECT_EQ(130u, whole.GetFrameCount());
    ASSERT_TRUE(part.LoadBytes(FileBytes(copy), error)) << error;
    EXPECT_EQ(100u, part.GetFrameCount());
}

} // namespace

namespace {

// What recording costs the main thread: a frame and a poll encoded and
// handed over, for a session of typical input and for one where every key,
// the mouse and a pad change every frame. Printed, not asserted: a loaded
// machine slows it, and what matters is the order of magnitude against a
// frame's milliseconds.
TEST(KJournalRecorderCost, PrintsTheMainThreadsCostOfRecordingAFrame)
{
    KTempFolder folder;
    for (bool busy : {false, true}) {
        const std::string path = (folder.GetPath() / (busy ? "busy.journal" : "calm.journal")).string();
        std::string error;
        KJournalRecorder recorder;
        ASSERT_TRUE(recorder.Start(KOpenJournalFile(path, true, error), path, SampleHeader(), error)) << error;
        constexpr int kFrames = 100000;
        KPolledInput poll;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kFrames; ++i) {
            KJournalFrame frame = SampleFrame(0);
            frame.RealTime = 0.016f * float(i);
            frame.RandState = uint32_t(i) * 2654435761u;
            if (busy) {
                memset(poll.Keys + 16, i & 1 ? 0x80 : 0, 8);
                poll.Mouse.X = i;
                poll.Pads[0].ThumbLX = int16_t(i);
            } else {
                poll.Keys[57] = (i / 30) & 1 ? 0x80 : 0;
            }
            recorder.RecordFrame(frame);
            recorder.RecordPoll(0.016f, poll);
            recorder.EndFrame();
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const uint64_t bytes = recorder.GetSize();
        ASSERT_TRUE(recorder.Stop(KJournalEnd::Stopped, error)) << error;
        printf("journal cost (%s input): %.3f us a frame on the main thread, %.1f bytes a frame\n",
               busy ? "8 keys, mouse and pad changing" : "typical", seconds * 1e6 / kFrames,
               double(bytes) / kFrames);
    }
}

} // namespace
