// The input manager over null devices: snapshots, key repeat, controller
// selection, failed reads and rumble.
#include "tests/input/KInputTestSupport.h"

namespace {

// Each test calls Initialize itself, because the controllers it needs have to be attached by then
// to be listed and selected.
class InputMgrTest : public KNullInputFixture {};

TEST_F(InputMgrTest, NoKeyIsNewlyPressedOnTheFirstFrameAfterTheStartUpPolls)
{
    Input().Initialize(false);
    PressKey(57);
    Input().Poll(0.0f);
    Input().Poll(0.0f);
    Input().Poll(0.016f);
    EXPECT_TRUE(Input().IsKeyDown(57));
    // The key was held before the first poll, so by the third it is down in both the current and
    // the previous snapshot. A new press needs the previous one to show it up.
    EXPECT_TRUE(Input().WasKeyDown(57));
}

TEST_F(InputMgrTest, KeyRepeatFiresAtOnceThenAfterAQuarterSecondThenEveryTwentiethSecond)
{
    Input().Initialize(false);
    // Records key 30 as up, so that frame 0 of the loop is where it goes down.
    Input().Poll(0.0f);
    PressKey(30);
    // 30 ms frames, so the repeat times fall between frames, not on them.
    std::vector<int> fired;
    for (int frame = 0; frame < 16; ++frame) {
        Input().Poll(0.03f);
        if (Input().KeyRepeat(30))
            fired.push_back(frame);
    }
    // Frame 0 presses; the first frame at least 0.25 s later (frame 9) repeats,
    // then the first frame at least 0.05 s after each repeat.
    std::vector<int> expected = {0, 9, 11, 13, 15};
    EXPECT_EQ(expected, fired);
    PressKey(30, false);
    Input().Poll(0.03f);
    EXPECT_FALSE(Input().KeyRepeat(30));
}

TEST_F(InputMgrTest, AZeroLengthPollHasNoInverseFrameTime)
{
    Input().Initialize(false);
    Input().Poll(0.0f);
    // The inverse is 0 instead of infinite, so a rate worked out from it is 0 as well.
    EXPECT_EQ(0.0f, Input().GetInverseFrameTime());
    Input().Poll(0.02f);
    EXPECT_FLOAT_EQ(50.0f, Input().GetInverseFrameTime());
}

TEST_F(InputMgrTest, MouseScalarBecomesAMultiplier)
{
    // The pairs agree with 1 + s for a scalar s from 0 up and 1 / (1 - s) below 0: for -3 that is
    // 1 / 4. A plain power of two would give 0.125 there.
    const std::pair<float, float> cases[] = {{-1.0f, 0.5f}, {0.0f, 1.0f}, {1.0f, 2.0f}, {-3.0f, 0.25f}};
    for (auto [scalar, multiplier] : cases) {
        Input().SetMouseScalar(scalar);
        EXPECT_FLOAT_EQ(multiplier, Input().GetMouseMultiplier()) << scalar;
    }
}

TEST_F(InputMgrTest, ThePreferredControllerIsTheFirstListed)
{
    AttachController("Stick A", false);
    AttachController("Pad B", true);
    Input().Initialize(true);
    EXPECT_EQ(0, Input().GetPreferredJoystick());
    EXPECT_EQ(0, Input().GetSelectedJoystick());
    // The first entry is a plain stick, so pad mode stays off although a pad is attached. The mode
    // follows the selected controller, as the selection by name below shows.
    EXPECT_FALSE(Input().IsXInputMode());
    Input().SelectJoystickByName(KName("pad b")); // names compare without case
    EXPECT_EQ(1, Input().GetSelectedJoystick());
    EXPECT_TRUE(Input().IsXInputMode());
    EXPECT_EQ(KName("Pad B"), Input().GetSelectedJoystickName());
}

TEST_F(InputMgrTest, SelectingPastTheListDeselectsAndLeavesPadMode)
{
    AttachController("Pad", true);
    Input().Initialize(true);
    ASSERT_TRUE(Input().IsXInputMode());
    // The list has one entry, so index 1 is just past its end. The old selection is not kept: the
    // index becomes -1, and the mode and name are reset with it.
    Input().SelectJoystick(1);
    EXPECT_EQ(-1, Input().GetSelectedJoystick());
    EXPECT_FALSE(Input().IsXInputMode());
    EXPECT_EQ(KEmptyName(), Input().GetSelectedJoystickName());
}

TEST_F(InputMgrTest, WithAPadSelectedTheJoystickReadsZeroWithCentredHatsAndPadsAreRead)
{
    AttachController("Stick", false);
    AttachController("Pad", true);
    Devices->Joystick.X = 1234;
    Devices->Joystick.Hat[0] = 9000;
    Devices->Pads[0].ThumbLX = 2000;
    Input().Initialize(false);
    Input().RefreshPads();
    Input().SelectJoystick(0);
    Input().Poll(0.01f);
    EXPECT_EQ(1234, Input().GetCurrent().joystick.X);
    Input().SelectJoystick(1);
    Input().Poll(0.01f);
    // The device still holds 1234, so the 0 comes from the manager, which clears the joystick
    // record while a pad is selected. The hat goes to its own rest value, HatCentred.
    EXPECT_EQ(0, Input().GetCurrent().joystick.X);
    EXPECT_EQ(KJoystickRecord::HatCentred, Input().GetCurrent().joystick.Hat[0]);
    EXPECT_EQ(2000, Input().GetCurrent().pads[0].ThumbLX);
}

TEST_F(InputMgrTest, ARefreshKeepsTheSelectedControllerByNameWhereverItIsListed)
{
    AttachController("Stick", false);
    AttachController("Pad", true);
    Input().Initialize(true);
    Input().SelectJoystick(1);
    ASSERT_TRUE(Input().IsXInputMode());
    // Another device arrives in front of it; then it goes away altogether.
    AttachController("Wheel", false);
    // The list now reads Wheel, Pad, Stick.
    std::swap(Devices->Controllers[0], Devices->Controllers[2]);
    Input().RefreshDevices(true, KEmptyName());
    EXPECT_EQ(1, Input().GetSelectedJoystick());
    EXPECT_EQ(KName("Pad"), Input().GetSelectedJoystickName());
    Devices->Controllers.erase(Devices->Controllers.begin() + 1);
    // Whether a pad answers is kept apart from the controller list, so unplugging it takes both
    // changes. The list is then Wheel, Stick, and the preferred controller is the first of them.
    Devices->PadsPresent[0] = false;
    Input().RefreshDevices(true, KEmptyName());
    EXPECT_EQ(0, Input().GetSelectedJoystick()) << "the preferred one takes over";
    EXPECT_FALSE(Input().IsXInputMode());
    EXPECT_FALSE(Input().IsPadConnected(0));
}

TEST_F(InputMgrTest, ASecondSelectionClosesTheFirstJoystickBeforeOpeningTheNext)
{
    AttachController("One", false);
    AttachController("Two", false);
    Input().Initialize(false);
    Input().SelectJoystick(0);
    EXPECT_EQ(0, Devices->OpenedJoystick);
    Input().SelectJoystick(1);
    EXPECT_EQ(1, Devices->OpenedJoystick);
    // The count rises by one per selection: moving to the second joystick does not open the first
    // again.
    EXPECT_EQ(2, Devices->JoystickOpens);
}

TEST_F(InputMgrTest, AFailedReadKeepsButtonsDropsMotionAndReacquiresNextPoll)
{
    Input().Initialize(false);
    Devices->Mouse.X = 40;
    Devices->Mouse.Buttons[0] = 0x80;
    Input().Poll(0.01f);
    EXPECT_EQ(40, Input().GetCurrent().mouse.X);
    Devices->FailReads = true;
    Input().Poll(0.01f);
    // Mouse X is a movement since the last read, so keeping the old 40 would move the mouse again.
    // Buttons are states, and clearing them would look like a release.
    EXPECT_EQ(0, Input().GetCurrent().mouse.X) << "motion must not count twice";
    EXPECT_NE(0, Input().GetCurrent().mouse.Buttons[0]);
    EXPECT_FALSE(Input().NeedsReacquire()) << "the same poll tries again";
}

TEST_F(InputMgrTest, APadThatStopsAnsweringIsDroppedUntilTheNextRefresh)
{
    AttachController("Pad", true);
    Input().Initialize(true);
    Input().RefreshPads();
    ASSERT_TRUE(Input().IsPadConnected(0));
    Devices->PadsPresent[0] = false;
    Input().Poll(0.01f);
    EXPECT_FALSE(Input().IsPadConnected(0));
    Devices->PadsPresent[0] = true;
    // The pad is back, but a poll reads only pads already marked as connected and does not look
    // for others.
    Input().Poll(0.01f);
    EXPECT_FALSE(Input().IsPadConnected(0));
    // Reacquire includes a refresh of the pads, which is what marks pad 0 as connected again.
    Input().Reacquire();
    EXPECT_TRUE(Input().IsPadConnected(0));
}

class RumbleTest : public KNullInputFixture {
protected:
    void SetUp() override
    {
        KNullInputFixture::SetUp();
        AttachController("Pad", true);
        // A second pad answers without being in the controller list. It would show up any work
        // done once per pad that belongs once per poll, such as moving the rumble clock.
        Devices->PadsPresent[1] = true;
        Input().Initialize(true);
        Input().RefreshPads();
    }
};

TEST_F(RumbleTest, AnEnvelopeRampsHoldsFadesAndIsResentEveryPoll)
{
    KRumbleEnvelope e;
    // With the start at 0, the low motor rises until 0.1 s, holds until 0.2 s and fades out by 0.3
    // s.
    e.start = 0.0f;
    e.lowAmplitude = 1.0f;
    e.lowAttackEnd = 0.1f;
    e.lowHoldEnd = 0.2f;
    e.lowReleaseEnd = 0.3f;
    Input().AddRumble(e);
    // Two pads answer; the clock still moves by one frame per poll.
    Input().Poll(0.05f);
    EXPECT_FLOAT_EQ(0.05f, Input().GetRumbleClock());
    // At 0.05 s the attack is half done, and half of 65535 is about 32767. The tolerance allows
    // for rounding.
    EXPECT_NEAR(32767, Devices->LastRumbleLow, 2);
    EXPECT_EQ(KInputMgr::RumbleDurationMs, Devices->LastRumbleMs);
    Input().Poll(0.1f);
    EXPECT_EQ(65535, Devices->LastRumbleLow);
    // Each command lasts only RumbleDurationMs, so the motor needs a new one even at unchanged
    // strength. The zero-length poll leaves the clock at 0.15 s and must still send exactly one.
    const int callsBefore = Devices->RumbleCalls;
    Input().Poll(0.0f);
    EXPECT_EQ(callsBefore + 1, Devices->RumbleCalls) << "a running motor is told again every poll";
    Input().Poll(0.1f);
    // The clock is at 0.25 s, half way through the release.
    EXPECT_NEAR(32767, Devices->LastRumbleLow, 2);
    Input().Poll(0.2f);
    EXPECT_EQ(0, Devices->LastRumbleLow);
    // At 0.45 s the envelope is over. It is removed from the list as well as silenced.
    EXPECT_EQ(0u, Input().GetRumbleCount());
}

TEST_F(RumbleTest, PausingSilencesPadZeroAndStopsTheClock)
{
    KRumbleEnvelope e;
    e.lowAmplitude = e.highAmplitude = 1.0f;
    // The hold lasts far longer than the test, which ends at 1 s on the rumble clock, so the
    // envelope can go away only through StopKeyedRumble.
    e.lowHoldEnd = e.highHoldEnd = 10.0f;
    e.lowReleaseEnd = e.highReleaseEnd = 11.0f;
    Input().SetKeyedRumble(7, e);
    Input().Poll(0.5f);
    EXPECT_EQ(65535, Devices->LastRumbleHigh);
    Input().SetRumblePaused(true);
    // Pausing sends the zero itself, without waiting for the next poll.
    EXPECT_EQ(0, Devices->LastRumbleHigh);
    Input().Poll(0.5f);
    // The clock stands still during the pause, so the envelope later goes on from where it was
    // instead of skipping the paused time.
    EXPECT_FLOAT_EQ(0.5f, Input().GetRumbleClock());
    EXPECT_EQ(0, Devices->LastRumbleHigh);
    Input().SetRumblePaused(false);
    Input().Poll(0.5f);
    EXPECT_EQ(65535, Devices->LastRumbleHigh);
    Input().StopKeyedRumble(7);
    EXPECT_EQ(0u, Input().GetRumbleCount());
}

} // namespace
