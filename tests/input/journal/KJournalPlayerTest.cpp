// A journal read back gives every frame and poll as written, in order; a
// journal that is not whole is refused before anything of it is played.
#include "input/journal/KJournalPlayer.h"
#include "tests/input/journal/KJournalTestSupport.h"
#include "tests/support/KTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

// Compares the fields SamplePoll sets, with a as the expected poll, and i only labels the
// messages. Keys is compared whole, but the other arrays are checked at the single element the
// sample changes, so a field newly set in SamplePoll goes unchecked until it gets a line here.
void ExpectSamePoll(const KPolledInput& a, const KPolledInput& b, int i)
{
    EXPECT_EQ(0, memcmp(a.Keys, b.Keys, sizeof a.Keys)) << "poll " << i;
    EXPECT_EQ(a.Mouse.X, b.Mouse.X) << i;
    EXPECT_EQ(a.Mouse.Z, b.Mouse.Z) << i;
    EXPECT_EQ(a.Mouse.Buttons[1], b.Mouse.Buttons[1]) << i;
    EXPECT_EQ(a.Joystick.Y, b.Joystick.Y) << i;
    EXPECT_EQ(a.Joystick.Hat[2], b.Joystick.Hat[2]) << i;
    EXPECT_EQ(a.Joystick.Buttons[127], b.Joystick.Buttons[127]) << i;
    EXPECT_EQ(a.Joystick.ForceSlider[1], b.Joystick.ForceSlider[1]) << i;
    EXPECT_EQ(a.Pads[3].ThumbLY, b.Pads[3].ThumbLY) << i;
    EXPECT_EQ(a.Pads[0].Buttons, b.Pads[0].Buttons) << i;
    EXPECT_EQ(a.Pads[0].RightTrigger, b.Pads[0].RightTrigger) << i;
    // Must be an ASSERT, because the loop below indexes both press lists up to a.PressCount. It
    // leaves this helper only; the calling test goes on to its next step.
    ASSERT_EQ(a.PressCount, b.PressCount) << i;
    for (uint32_t p = 0; p < a.PressCount; ++p) {
        EXPECT_EQ(a.Presses[p].Code, b.Presses[p].Code) << i;
        EXPECT_EQ(a.Presses[p].Modifiers, b.Presses[p].Modifiers) << i;
    }
    EXPECT_EQ(a.CapsLock, b.CapsLock) << i;
    EXPECT_EQ(a.XInputMode, b.XInputMode) << i;
}

TEST(KJournalPlayer, EveryFrameAndPollComesBackAsItWasWritten)
{
    KJournalPlayer player;
    std::string error;
    ASSERT_TRUE(player.LoadBytes(SampleJournal(), error)) << error;
    const KJournalHeader& header = player.GetHeader();
    const KJournalHeader sample = SampleHeader();
    EXPECT_EQ(sample.EngineVersion, header.EngineVersion);
    EXPECT_EQ(sample.GameName, header.GameName);
    EXPECT_EQ(sample.SessionSeed, header.SessionSeed);
    EXPECT_EQ(sample.StartRandState, header.StartRandState);
    EXPECT_EQ(sample.Settings, header.Settings);
    EXPECT_EQ(sample.Bindings, header.Bindings);
    EXPECT_EQ(sample.ConsoleHistory, header.ConsoleHistory);
    EXPECT_EQ(sample.Controllers, header.Controllers);
    EXPECT_EQ(uint32_t(kSampleFrames), player.GetFrameCount());

    KPolledInput poll;
    float dt = -1.0f;
    // SampleJournal writes two default polls ahead of frame 0. They have to be taken before the
    // first NextFrame, or the player would note a divergence and the last check of this test would
    // fail. The -1 marks them in failure messages.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(player.NextPoll(poll, dt));
        ExpectSamePoll(KPolledInput(), poll, -1);
    }
    for (int i = 0; i < kSampleFrames; ++i) {
        KJournalFrame frame;
        ASSERT_TRUE(player.NextFrame(frame)) << i;
        const KJournalFrame want = SampleFrame(i);
        EXPECT_EQ(want.RealTime, frame.RealTime);
        EXPECT_EQ(want.FrameDt, frame.FrameDt);
        EXPECT_EQ(want.RandState, frame.RandState);
        EXPECT_EQ(want.Focused, frame.Focused) << i;
        EXPECT_EQ(want.Shown, frame.Shown) << i;
        EXPECT_EQ(want.PointerX, frame.PointerX);
        EXPECT_EQ(want.Width, frame.Width);
        EXPECT_EQ(want.Height, frame.Height);
        ASSERT_TRUE(player.NextPoll(poll, dt));
        // The step is stored with the poll as well as with the frame, and both must match exactly:
        // 0.25 in frames 0 and 5, 0.016 in the rest.
        EXPECT_EQ(want.FrameDt, dt);
        ExpectSamePoll(SamplePoll(i), poll, i);
        // Frame 4 was written with a second poll. Leaving it unread would put the next NextFrame
        // out of step with the recording.
        if (i == 4) {
            ASSERT_TRUE(player.NextPoll(poll, dt));
        }
    }
    KJournalFrame frame;
    // After the tenth frame only the end record is left. Running into it is a normal finish, so
    // NextFrame returns false while the divergence text stays empty.
    EXPECT_FALSE(player.NextFrame(frame));
    EXPECT_TRUE(player.IsFinished());
    EXPECT_EQ("", player.GetDivergence());
}

// A session that polls once more than the recording did, or once fewer, has
// gone its own way: the player says where, and keeps going.
TEST(KJournalPlayer, PollsOutOfStepWithTheRecordingAreNotedAsDivergence)
{
    KJournalPlayer player;
    std::string error;
    ASSERT_TRUE(player.LoadBytes(SampleJournal(), error)) << error;
    KJournalFrame frame;
    ASSERT_TRUE(player.NextFrame(frame)); // two start-up polls skipped
    EXPECT_NE("", player.GetDivergence());

    // The opposite case: both start-up polls and frame 0's single poll are read in step, then one
    // more is asked for before frame 1. That call returns false, clears the presses and notes the
    // divergence.
    KJournalPlayer again;
    ASSERT_TRUE(again.LoadBytes(SampleJournal(), error));
    KPolledInput poll;
    float dt = 0.0f;
    ASSERT_TRUE(again.NextPoll(poll, dt));
    ASSERT_TRUE(again.NextPoll(poll, dt));
    ASSERT_TRUE(again.NextFrame(frame));
    ASSERT_TRUE(again.NextPoll(poll, dt));
    EXPECT_FALSE(again.NextPoll(poll, dt));
    EXPECT_EQ(0u, poll.PressCount) << "an extra poll types nothing";
    EXPECT_NE("", again.GetDivergence());
}

// Overwrites bytes 8 to 11, just after the eight-character signature, with the version, low byte
// first: version 2 becomes 02 00 00 00. The rest of the sample stays intact, so the version alone
// is the reason for refusal.
std::vector<uint8_t> WithVersion(uint32_t version)
{
    std::vector<uint8_t> bytes = SampleJournal();
    for (int i = 0; i < 4; ++i)
        bytes[8 + size_t(i)] = uint8_t(version >> (8 * i));
    return bytes;
}

// Every way a journal can fail to be whole, each refused with its reason.
TEST(KJournalPlayer, JournalsThatAreNotWholeAreRefusedWithTheirReason)
{
    std::vector<uint8_t> whole = SampleJournal();
    std::vector<uint8_t> trailing = whole;
    trailing.push_back(0);
    std::vector<uint8_t> miscounted = whole;
    // Flipping one bit keeps the file's length and its records' layout, so the journal still reads
    // through to its end and is refused for the count alone.
    miscounted[miscounted.size() - 9] ^= 1; // the end record's frame count
    std::vector<uint8_t> unknownRecord = whole;
    // The stray byte goes right before the end record, where the player expects the next record to
    // begin. Put inside a record, it would be taken for that record's data.
    unknownRecord.insert(unknownRecord.end() - KJournalFormat::EndRecordBytes, uint8_t('Z'));
    // A fixed formula rather than random bytes, so a failure repeats: the first byte is 0, the
    // second is the low byte of 7919 >> 3 = 989, which is 221.
    std::vector<uint8_t> garbage(4096);
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = uint8_t(i * 7919u >> 3);
    // Reason is a fragment to be found in the player's message, so the wording around it may
    // change without breaking the test.
    struct Case {
        const char* Name;
        std::vector<uint8_t> Bytes;
        const char* Reason;
    };
    const Case cases[] = {
        {"empty", {}, "not a journal"},
        {"garbage", garbage, "not a journal"},
        {"another format version", WithVersion(2), "format is version 2; this build reads version 1"},
        {"cut inside its header", std::vector<uint8_t>(whole.begin(), whole.begin() + 30), "truncated"},
        {"cut before its end record",
         std::vector<uint8_t>(whole.begin(), whole.end() - KJournalFormat::EndRecordBytes), "truncated"},
        {"bytes after its end", trailing, "bytes follow its end record"},
        {"an end that miscounts", miscounted, "end record counts"},
        {"an unknown record", unknownRecord, "unknown record"},
    };
    for (const Case& c : cases) {
        KJournalPlayer player;
        // Each case gets its own player and error string, so a message left by one case can't
        // satisfy the next.
        std::string error;
        EXPECT_FALSE(player.LoadBytes(c.Bytes, error)) << c.Name;
        EXPECT_NE(std::string::npos, error.find(c.Reason)) << c.Name << ": " << error;
    }
}

// Wherever a journal is cut, it is refused: the end record's counts catch a
// cut that falls on a record's boundary.
TEST(KJournalPlayer, AJournalCutAnywhereIsRefused)
{
    const std::vector<uint8_t> whole = SampleJournal();
    // Tries each proper prefix, from no bytes at all to one byte short of whole. The full length
    // is left out, since that journal is valid.
    for (size_t length = 0; length < whole.size(); ++length) {
        KJournalPlayer player;
        std::string error;
        EXPECT_FALSE(player.LoadBytes(std::vector<uint8_t>(whole.begin(), whole.begin() + long(length)), error))
            << "cut at " << length;
        EXPECT_FALSE(error.empty());
    }
}

// One player serves all three loads, so the test also shows that a refused file leaves it able to
// load a good one afterwards.
TEST(KJournalPlayer, FilesThatAreMissingOrEnormousAreRefusedWithoutReadingThem)
{
    KTempFolder folder;
    KJournalPlayer player;
    std::string error;
    EXPECT_FALSE(player.Load((folder.GetPath() / "none.journal").string(), error));
    EXPECT_NE(std::string::npos, error.find("does not exist")) << error;

    // Sparse: the size is there, the disk blocks are not.
    const std::filesystem::path huge = folder.GetPath() / "huge.journal";
    { std::ofstream(huge) << "KILNJRNL"; }
    // One byte over the limit is the smallest size that must be refused. The temporary stream
    // above has already closed the file, so its short write can't land after the resize.
    std::filesystem::resize_file(huge, KJournalPlayer::MaxFileBytes + 1);
    EXPECT_FALSE(player.Load(huge.string(), error));
    EXPECT_NE(std::string::npos, error.find("larger than 256 MB")) << error;

    const std::filesystem::path saved = folder.GetPath() / "saved.journal";
    const std::vector<uint8_t> bytes = SampleJournal(KJournalEnd::Crashed);
    { std::ofstream(saved, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size())); }
    // A journal that ends in a crash is still whole: it loads like a stopped one, and only its end
    // reason differs.
    ASSERT_TRUE(player.Load(saved.string(), error)) << error;
    EXPECT_EQ(KJournalEnd::Crashed, player.GetEndReason());
}

} // namespace
