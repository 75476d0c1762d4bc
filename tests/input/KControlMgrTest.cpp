// Controls over null devices: bindings per group, evaluation, shaping, sticks,
// the two update phases and the queries.
#include "tests/input/KInputTestSupport.h"

#include <cmath>
#include <cstring>

namespace {

const KFixedName kGroup("TestGroup"), kOther("OtherGroup"), kA("A"), kB("B");
const KFixedName kUp("Up"), kDown("Down"), kLeft("Left"), kRight("Right");

KBinding Key(int code) { return KBinding::Button(KDeviceKeyboard, code); }

// Every test starts with kGroup holding two unbound controls, kA then kB, and with one poll of
// zero length behind it. Tests that ask for a control by index rely on that order.
class ControlMgrTest : public KNullInputFixture {
protected:
    void SetUp() override
    {
        KNullInputFixture::SetUp();
        Input().Initialize(false);
        // The two flags decide which update phase evaluates the group: true, false puts it in
        // phase 2, the phase that Step runs, while false, true puts it in phase 1.
        Controls().AddGroup(kGroup, true, false);
        Controls().AddControl(kGroup, kA);
        Controls().AddControl(kGroup, kB);
        Input().Poll(0.0f);
    }

    // One engine frame: the poll, then one game step of phase 2.
    void Step(float dt = 0.1f)
    {
        // The poll has to come first, because Update evaluates the controls from the snapshot that
        // the poll takes. Now moves before Update too, so the controls get the time at the end of
        // the step.
        Input().Poll(dt);
        Now += dt;
        Controls().Update(dt, Now, 2);
    }

    // Dereferences the lookup result unchecked, so both names must have been added before.
    const KControl& Control(KNameId group, KNameId name) { return *Controls().FindControl(group, name); }

    float Now = 0.0f;
};

TEST_F(ControlMgrTest, AnInputLivesOnOneControlOfAGroupButInManyGroups)
{
    Controls().AddGroup(kOther, true, false);
    Controls().AddControl(kOther, kA);
    Controls().AddBinding(kGroup, kA, Key(57));
    Controls().AddBinding(kOther, kA, Key(57));
    // Binding key 57 to kB takes it away from kA, because a group keeps an input on one control at
    // most. The binding in kOther stays, since the rule stops at the group.
    Controls().AddBinding(kGroup, kB, Key(57));
    EXPECT_TRUE(Control(kGroup, kA).bindings.empty());
    ASSERT_EQ(1u, Control(kGroup, kB).bindings.size());
    EXPECT_EQ(1u, Control(kOther, kA).bindings.size());
}

TEST_F(ControlMgrTest, TheTwoHalvesOfAnAxisAreDifferentInputs)
{
    Controls().AddBinding(kGroup, kA, KBinding::Axis(KAxisPadLSY, 1.0f));
    Controls().AddBinding(kGroup, kA, KBinding::Axis(KAxisPadLSY, -1.0f));
    // The sign of the scale picks the half of the axis, so 2 replaces +1 and leaves -1 alone. The
    // old entry is removed and the new one goes to the end: the list changes from +1, -1 to -1,
    // +2.
    Controls().AddBinding(kGroup, kA, KBinding::Axis(KAxisPadLSY, 2.0f)); // replaces the +1 binding
    ASSERT_EQ(2u, Control(kGroup, kA).bindings.size());
    EXPECT_FLOAT_EQ(-1.0f, Control(kGroup, kA).bindings[0].Scale());
    EXPECT_FLOAT_EQ(2.0f, Control(kGroup, kA).bindings[1].Scale());
}

TEST_F(ControlMgrTest, MissingGroupsAndControlsAnswerZeroAndIgnoreAdditions)
{
    const KFixedName missing("Missing");
    // A duplicate name yields null and does not replace what is there: the count of 2 further down
    // shows that kGroup still has both its controls.
    EXPECT_EQ(nullptr, Controls().AddGroup(kGroup, false, false));
    EXPECT_EQ(nullptr, Controls().AddControl(kGroup, kA));
    EXPECT_EQ(nullptr, Controls().AddControl(missing, kA));
    EXPECT_EQ(nullptr, Controls().AddStick(missing, kUp, kDown, kRight, kLeft));
    Controls().AddBinding(missing, kA, Key(1));
    EXPECT_EQ(0.0f, Controls().GetValue(missing, kA));
    EXPECT_FALSE(Controls().IsPressed(kGroup, missing));
    EXPECT_FALSE(Controls().WasUp(missing, kA));
    EXPECT_EQ(0, Controls().GetControlCount(missing));
    EXPECT_EQ(2, Controls().GetControlCount(kGroup));
    EXPECT_EQ(KNameId(kB), Controls().GetControlName(kGroup, 1));
    // Index 2 is one past the last control and gives the empty name.
    EXPECT_EQ(KEmptyName(), Controls().GetControlName(kGroup, 2));
}

TEST_F(ControlMgrTest, AHeldKeyIsPressedOnceAndReleasedTheUpdateAfterItGoesUp)
{
    Controls().AddBinding(kGroup, kA, Key(57));
    PressKey(57);
    Step();
    EXPECT_TRUE(Controls().IsPressed(kGroup, kA));
    EXPECT_TRUE(Controls().IsDown(kGroup, kA));
    // WasUp looks at the update before this one, so it is true together with IsDown on the update
    // where the key goes down. That pair is what makes a press.
    EXPECT_TRUE(Controls().WasUp(kGroup, kA));
    Step();
    EXPECT_FALSE(Controls().IsPressed(kGroup, kA));
    EXPECT_TRUE(Controls().IsDown(kGroup, kA));
    PressKey(57, false);
    Step();
    EXPECT_TRUE(Controls().IsReleased(kGroup, kA));
    Step();
    EXPECT_FALSE(Controls().IsReleased(kGroup, kA));
}

TEST_F(ControlMgrTest, TwoKeysOnOneControlStartAtOneAndGrowTowardsTwo)
{
    Controls().AddBinding(kGroup, kA, Key(30));
    Controls().AddBinding(kGroup, kA, Key(31));
    PressKey(30);
    PressKey(31);
    Step(0.25f);
    EXPECT_FLOAT_EQ(2.0f, Control(kGroup, kA).raw);
    // The raw value is the sum of both keys, 2, but the control starts at 1 and approaches the sum
    // over the next updates.
    EXPECT_FLOAT_EQ(1.0f, Controls().GetValue(kGroup, kA));
    Step(0.25f);
    EXPECT_FLOAT_EQ(1.25f, Controls().GetValue(kGroup, kA)); // a quarter of the gap of 1
    Step(0.25f);
    // The step is taken from the gap that is left, not from the first one: 1.25 + 0.25 * (2 -
    // 1.25) = 1.4375.
    EXPECT_FLOAT_EQ(1.4375f, Controls().GetValue(kGroup, kA));
    PressKey(31, false);
    Step(0.25f);
    // Falling back to one key does not ease down from 1.4375; the value is 1 on the very next
    // update.
    EXPECT_FLOAT_EQ(1.0f, Controls().GetValue(kGroup, kA)) << "one key gives exactly 1";
}

TEST_F(ControlMgrTest, MouseMotionInTheUnboundDirectionMarksTheControlMouseDrivenWithValueZero)
{
    Controls().AddBinding(kGroup, kA, KBinding::Axis(KAxisMouseX, 1.0f));
    Devices->Mouse.X = -30;
    Step(0.1f);
    // Only the positive half of the axis is bound, so -30 adds nothing to the value. The control
    // still has to note that the mouse moved.
    EXPECT_TRUE(Control(kGroup, kA).mouseDriven);
    EXPECT_EQ(0.0f, Controls().GetValue(kGroup, kA));
    Devices->Mouse.X = 30;
    Input().SetMouseScalar(1.0f);
    Step(0.1f);
    // 30 counts in 0.1 s are 300 per second, and a mouse scalar of 1 is a multiplier of 2, which
    // gives 600.
    EXPECT_FLOAT_EQ(30.0f * 10.0f * 2.0f, Controls().GetValue(kGroup, kA)) << "counts per second times the multiplier";
    Devices->Mouse.X = 30;
    Step(0.0f);
    EXPECT_EQ(0.0f, Controls().GetValue(kGroup, kA)) << "a poll of no time reads no mouse axis";
}

TEST_F(ControlMgrTest, CodesOutsideTheirRangesContributeNothing)
{
    // With every key and mouse button held down, an index that wrapped round or was clamped into
    // range would read as pressed and give a value other than 0.
    memset(Devices->Keys, 0x80, sizeof(Devices->Keys));
    memset(Devices->Mouse.Buttons, 0x80, sizeof(Devices->Mouse.Buttons));
    // The list takes codes just past the end (key 256, mouse button 8, joystick button 128),
    // negative codes, an unknown device and unknown axes. The last entry names a valid axis that
    // does move, so the NaN scale itself must be turned away; otherwise the value would be NaN,
    // which never equals 0.
    const KBinding bad[] = {Key(256), Key(-1), KBinding::Button(KDeviceMouse, 8),
                            KBinding::Button(KDeviceJoystick, 128), KBinding::Button(KDeviceJoystick, -5),
                            KBinding::Button(9, 1), KBinding::Axis(0, 1.0f), KBinding::Axis(40, 1.0f),
                            KBinding::Axis(-7, -1.0f), KBinding{3, 1, 1},
                            KBinding::Axis(KAxisMouseX, std::nanf(""))};
    for (const KBinding& binding : bad) {
        // Clearing first means that a value can come only from the binding under test.
        Controls().ClearBindings(kGroup, kA);
        Controls().AddBinding(kGroup, kA, binding);
        Devices->Mouse.X = 50;
        Step();
        EXPECT_EQ(0.0f, Controls().GetValue(kGroup, kA)) << binding.kind << " " << binding.a << " " << binding.b;
    }
}

TEST_F(ControlMgrTest, EngineFrameGroupsUpdateInPhaseOneAndTheOthersInPhaseTwo)
{
    const KFixedName engine("EngineGroup");
    Controls().AddGroup(engine, false, true);
    Controls().AddControl(engine, kA);
    Controls().AddBinding(engine, kA, Key(2));
    Controls().AddBinding(kGroup, kA, Key(2));
    PressKey(2);
    Input().Poll(0.1f);
    // One poll serves both phases. Phase 1 leaves kGroup at 0 although its key is already down in
    // the snapshot, and phase 2 then picks it up without another poll.
    Controls().Update(0.1f, 1.0f, 1);
    EXPECT_EQ(1.0f, Controls().GetValue(engine, kA));
    EXPECT_EQ(0.0f, Controls().GetValue(kGroup, kA));
    Controls().Update(0.1f, 1.0f, 2);
    EXPECT_EQ(1.0f, Controls().GetValue(kGroup, kA));
}

TEST_F(ControlMgrTest, WithTwoStepsInOneFrameAPhaseTwoControlIsPressedOnlyInTheFirst)
{
    Controls().AddBinding(kGroup, kA, Key(57));
    PressKey(57);
    Input().Poll(0.1f);
    Controls().Update(0.05f, 0.05f, 2);
    EXPECT_TRUE(Controls().IsPressed(kGroup, kA));
    // There is no poll between the two updates, so the snapshot still shows the same fresh key
    // press. IsPressed turns false because a control compares itself with its own previous update,
    // not with the previous poll.
    Controls().Update(0.05f, 0.1f, 2);
    EXPECT_FALSE(Controls().IsPressed(kGroup, kA));
}

TEST_F(ControlMgrTest, PressedRepeatFiresAfterThreeHundredFiftyMillisecondsThenEverySeventyFive)
{
    Controls().AddBinding(kGroup, kA, Key(200));
    PressKey(200);
    std::vector<int> fired;
    for (int frame = 0; frame < 14; ++frame) {
        // 0.35 / 0.04 = 8.75, so the first repeat falls due between frames 8 and 9 and rounding in
        // the summed time cannot shift it to another frame.
        Step(0.04f);
        if (Controls().IsPressedRepeat(kGroup, kA))
            fired.push_back(frame);
    }
    // 0.35 s after frame 0 is frame 9 (0.36 s); then 0.075 s is two frames.
    std::vector<int> expected = {0, 9, 11, 13};
    EXPECT_EQ(expected, fired);
}

// Adds four direction controls to kGroup and ties them to one stick, so their values are shaped
// together. Up takes a key and a pad axis, right and left take a key each, and down has no
// binding.
class GameStickTest : public ControlMgrTest {
protected:
    void SetUp() override
    {
        ControlMgrTest::SetUp();
        for (KNameId name : {KNameId(kUp), KNameId(kDown), KNameId(kRight), KNameId(kLeft)})
            Controls().AddControl(kGroup, name);
        // The arguments run up, down, right, left, with opposite directions side by side. The
        // returned stick is set up in place.
        KControlStick* stick = Controls().AddStick(kGroup, kUp, kDown, kRight, kLeft);
        stick->exponent = 4.0f;
        Controls().AddBinding(kGroup, kUp, Key(200));
        Controls().AddBinding(kGroup, kRight, Key(205));
        Controls().AddBinding(kGroup, kLeft, Key(203));
        Controls().AddBinding(kGroup, kUp, KBinding::Axis(KAxisPadLSY, 1.0f));
        AttachController("Pad", true);
        // The base SetUp initialized the input before the pad existed. This second call, now with
        // true, selects the pad, and RefreshPads then finds which pads answer, so both must follow
        // AttachController.
        Input().Initialize(true);
        Input().RefreshPads();
    }
};

TEST_F(GameStickTest, UpAndRightTogetherGiveAUnitDiagonal)
{
    PressKey(200);
    PressKey(205);
    Step();
    // Two full keys make a vector of length 1.414, which is cut to length 1: 1 / 1.414 = 0.7071
    // each. The exponent of 4 changes nothing here, since 1 to the fourth is 1.
    EXPECT_NEAR(0.70710678f, Controls().GetValue(kGroup, kUp), 1e-6f);
    EXPECT_NEAR(0.70710678f, Controls().GetValue(kGroup, kRight), 1e-6f);
    EXPECT_EQ(0.0f, Controls().GetValue(kGroup, kLeft));
    PressKey(205, false);
    Step();
    EXPECT_FLOAT_EQ(1.0f, Controls().GetValue(kGroup, kUp));
}

TEST_F(GameStickTest, HalfDeflectionGivesItsFourthPower)
{
    // Half way between the dead zone (6144) and full deflection (31744).
    Devices->Pads[0].ThumbLY = 6144 + 12800;
    Step();
    // 12800 / (31744 - 6144) = 0.5. The raw value stays linear; the exponent shows only in the
    // final value, 0.5 to the fourth = 0.0625.
    EXPECT_FLOAT_EQ(0.5f, Control(kGroup, kUp).raw);
    EXPECT_FLOAT_EQ(0.0625f, Controls().GetValue(kGroup, kUp));
}

TEST_F(GameStickTest, ReversingTheDirectionRestartsTheRamp)
{
    // A group of its own gives this test a stick without the exponent set in SetUp. Its controls
    // can share names and keys with those in kGroup.
    const KFixedName g2("StickGroup");
    Controls().AddGroup(g2, true, false);
    for (KNameId name : {KNameId(kUp), KNameId(kDown), KNameId(kRight), KNameId(kLeft)})
        Controls().AddControl(g2, name);
    KControlStick* stick = Controls().AddStick(g2, kUp, kDown, kRight, kLeft);
    stick->rampStart = 0.25f;
    stick->rampThreshold = 0.5f;
    Controls().AddBinding(g2, kRight, Key(205));
    Controls().AddBinding(g2, kLeft, Key(203));
    PressKey(205);
    Step(0.5f);
    EXPECT_FLOAT_EQ(0.25f, Controls().GetValue(g2, kRight)) << "activation starts the ramp";
    Step(0.5f);
    // Half a second closes half of the gap to 1: 0.25 + 0.5 * 0.75 = 0.625.
    EXPECT_FLOAT_EQ(0.625f, Controls().GetValue(g2, kRight));
    // Both key changes land in the same poll, so the stick goes from right to left with no centred
    // update between. Without a restart the ramp would go on from 0.625 to 0.8125.
    PressKey(205, false);
    PressKey(203);
    Step(0.5f);
    EXPECT_FLOAT_EQ(0.25f, Controls().GetValue(g2, kLeft)) << "a reversal starts the ramp again";
}

} // namespace
