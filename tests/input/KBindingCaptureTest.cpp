// Binding capture from the two snapshots, the capture prompt, and input names.
#include "input/KBindingCapture.h"
#include "input/KInputNames.h"
#include "tests/input/KInputTestSupport.h"

namespace {

// Drives fake input devices through the input manager and checks which binding a capture takes
// from them. A test changes the device state, polls and then asks, since a capture weighs the
// newest snapshot against the one before it. Frame does this for the bare capture; the prompt
// tests poll and call Step themselves and read the outcome from the control manager. The names
// test at the end needs no devices.
const KFixedName kGroup("Gameplay"), kFire("Fire"), kMove("MoveUp");

// A test may set keys or sticks before Start, and they then count as held from the outset.
class CaptureTest : public KNullInputFixture {
protected:
    // Starts the devices as the engine does; a pad, a plain joystick or neither.
    void Start(const char* controller = nullptr, bool gameController = false)
    {
        if (controller)
            AttachController(controller, gameController);
        Input().Initialize(true);
        Input().RefreshPads();
        // Two polls make both snapshots show the starting state, so what is held already is no
        // change in the first Frame.
        Input().Poll(0.0f);
        Input().Poll(0.0f);
    }
    bool Frame(KBinding& binding)
    {
        // One poll per call moves the snapshots on by one step; a second poll before the capture
        // would make a new press look held. The tests read binding only after a true return.
        Input().Poll(0.016f);
        return CaptureBinding(binding);
    }
};

TEST_F(CaptureTest, MouseMotionCountsFromElevenCountsWithTheDirectionsSign)
{
    Start();
    KBinding binding;
    Devices->Mouse.X = 10;
    EXPECT_FALSE(Frame(binding));
    Devices->Mouse.X = -11;
    ASSERT_TRUE(Frame(binding));
    EXPECT_EQ(KBinding::Axis(KAxisMouseX, -1.0f), binding);
    Devices->Mouse.Z = 120;
    ASSERT_TRUE(Frame(binding));
    EXPECT_EQ(KBinding::Axis(KAxisMouseZ, 1.0f), binding);
}

TEST_F(CaptureTest, OnlyANewPressCountsAndTheLowestCodeWins)
{
    PressKey(57); // held before the prompt opens
    Start();
    KBinding binding;
    EXPECT_FALSE(Frame(binding));
    // Both keys go down in one frame, the higher code first, so getting 20 shows that the code
    // decides and not the order of pressing.
    PressKey(30);
    PressKey(20);
    ASSERT_TRUE(Frame(binding));
    EXPECT_EQ(KBinding::Button(KDeviceKeyboard, 20), binding);
    Devices->Mouse.Buttons[1] = 0x80;
    PressKey(2);
    ASSERT_TRUE(Frame(binding));
    EXPECT_EQ(KBinding::Button(KDeviceMouse, 1), binding) << "mouse buttons before keys";
}

TEST_F(CaptureTest, JoystickAxesHatsSlidersAndButtonsWhenNoPadIsSelected)
{
    Start("Stick", false);
    struct Case {
        void (*move)(KJoystickRecord&);
        KBinding expected;
    };
    // Hat angles are hundredths of a degree clockwise from up: 27000 is left, so X is -1, and
    // 18000 is down, so Y is -1.
    const Case cases[] = {
        {[](KJoystickRecord& j) { j.RotY = -20000; }, KBinding::Axis(8, -1.0f)},
        {[](KJoystickRecord& j) { j.AccZ = 17000; }, KBinding::Axis(20, 1.0f)},
        {[](KJoystickRecord& j) { j.Hat[0] = 27000; }, KBinding::Axis(KAxisJoyHatX, -1.0f)},
        {[](KJoystickRecord& j) { j.Hat[0] = 18000; }, KBinding::Axis(KAxisJoyHatY, -1.0f)},
        {[](KJoystickRecord& j) { j.Slider[0] = 20000; }, KBinding::Axis(KAxisJoyPosSlider, 1.0f)},
        {[](KJoystickRecord& j) { j.Buttons[12] = 0x80; }, KBinding::Button(KDeviceJoystick, 12)},
    };
    for (const Case& c : cases) {
        // An untouched record is polled first, so that the input of the case before is released
        // and cannot be mistaken for the new one.
        Devices->Joystick = KJoystickRecord();
        Input().Poll(0.016f);
        c.move(Devices->Joystick);
        KBinding binding;
        ASSERT_TRUE(Frame(binding));
        EXPECT_EQ(c.expected, binding) << c.expected.a;
    }
}

TEST_F(CaptureTest, AStickHeldPastHalfWayCountsOnlyAfterItCrossesAgain)
{
    Devices->Pads[0].ThumbLY = -20000;
    Start("Pad", true);
    KBinding binding;
    EXPECT_FALSE(Frame(binding));
    // Half of 32768 is 16384, which does not count yet; -16385 is one past it and, coming from
    // inside the limit, is a crossing.
    Devices->Pads[0].ThumbLY = 16384;
    EXPECT_FALSE(Frame(binding)) << "half deflection itself is not past half";
    Devices->Pads[0].ThumbLY = -16385;
    ASSERT_TRUE(Frame(binding));
    EXPECT_EQ(KBinding::Axis(KAxisPadLSY, -1.0f), binding);
}

TEST_F(CaptureTest, APadTriggerPulledWithAKeyPressWinsButPadButtonsDoNot)
{
    Start("Pad", true);
    KBinding binding;
    PressKey(57);
    // Key and trigger change in the same frame and the trigger wins; further down a key beats pad
    // button A.
    Devices->Pads[0].LeftTrigger = 65;
    ASSERT_TRUE(Frame(binding));
    EXPECT_EQ(KBinding::Axis(KAxisPadLT, 1.0f), binding);
    PressKey(58);
    Devices->Pads[0].Buttons = KPadA;
    ASSERT_TRUE(Frame(binding));
    EXPECT_EQ(KBinding::Button(KDeviceKeyboard, 58), binding);
    // A was already down in the frame before, so only B and X are new, and B is taken.
    Devices->Pads[0].Buttons = KPadA | KPadB | KPadX;
    ASSERT_TRUE(Frame(binding));
    EXPECT_EQ(KBinding::Button(KDevicePad, KPadB), binding);
}

TEST_F(CaptureTest, ThePromptCancelsClearsOrBindsAndTakesTheInputFromOtherControls)
{
    Start();
    KControlMgr& c = Controls();
    c.AddGroup(kGroup, true, false);
    c.AddControl(kGroup, kFire);
    c.AddControl(kGroup, kMove);
    c.AddBinding(kGroup, kFire, KBinding::Button(KDeviceKeyboard, 57));
    c.AddBinding(kGroup, kMove, KBinding::Button(KDeviceKeyboard, 200));

    KCapturePrompt prompt(kGroup, kMove);
    Input().Poll(0.016f);
    EXPECT_EQ(KCaptureResult::Waiting, prompt.Step());
    // Key 57 belongs to Fire. Binding it to MoveUp takes it from Fire and adds it to the key
    // MoveUp had, hence none and two.
    PressKey(57);
    Input().Poll(0.016f);
    EXPECT_EQ(KCaptureResult::Bound, prompt.Step());
    EXPECT_TRUE(c.FindControl(kGroup, kFire)->bindings.empty());
    EXPECT_EQ(2u, c.FindControl(kGroup, kMove)->bindings.size());

    // The same prompt is stepped on after it has bound. Key 1 leaves both bindings alone, and key
    // 14 empties the control instead of being bound to it.
    PressKey(1);
    Input().Poll(0.016f);
    EXPECT_EQ(KCaptureResult::Cancelled, prompt.Step());
    EXPECT_EQ(2u, c.FindControl(kGroup, kMove)->bindings.size());
    PressKey(14);
    Input().Poll(0.016f);
    EXPECT_EQ(KCaptureResult::Cleared, prompt.Step());
    EXPECT_TRUE(c.FindControl(kGroup, kMove)->bindings.empty());
}

TEST_F(CaptureTest, ThePromptBindsTheMouseOnlyForADeliberateMovement)
{
    Start();
    Controls().AddGroup(kGroup, true, false);
    Controls().AddControl(kGroup, kFire);
    struct Motion {
        int32_t x, y, z;
    };
    auto repeat = [](std::initializer_list<Motion> pattern, int times) {
        std::vector<Motion> frames;
        for (int i = 0; i < times; ++i)
            frames.insert(frames.end(), pattern);
        return frames;
    };
    struct Case {
        const char* name;
        std::vector<Motion> frames;
        KBinding bound; // kind 0: still waiting after the last frame
    };
    // Net travel decides, not the counts moved. The resting hand gains 1 count per pair, 30 in
    // all, and back and forth is never more than 150 from its start. The drift ends at 13 * 15 =
    // 195 and still waits, while both sweeps reach 240 and bind, so the limit lies between those
    // two. A wheel notch of 120 binds at once.
    const Case cases[] = {
        {"a 40 count nudge", {{40, 0, 0}}, {}},
        {"a hand resting on the mouse", repeat({{12, -9, 0}, {-11, 10, 0}}, 30), {}},
        {"a slow drift that stops short", repeat({{15, 4, 0}}, 13), {}},
        {"back and forth", repeat({{150, 0, 0}, {-150, 0, 0}}, 10), {}},
        {"a sweep to the right", repeat({{40, 5, 0}}, 6), KBinding::Axis(KAxisMouseX, 1.0f)},
        {"a sweep up", repeat({{3, -60, 0}}, 4), KBinding::Axis(KAxisMouseY, -1.0f)},
        {"one fast flick left", {{-250, 30, 0}}, KBinding::Axis(KAxisMouseX, -1.0f)},
        {"one wheel notch down", {{0, 0, -120}}, KBinding::Axis(KAxisMouseZ, -1.0f)},
    };
    for (const Case& c : cases) {
        Controls().ClearAllBindings();
        KCapturePrompt prompt(kGroup, kFire);
        KCaptureResult result = KCaptureResult::Waiting;
        for (const Motion& m : c.frames) {
            Devices->Mouse.X = m.x;
            Devices->Mouse.Y = m.y;
            Devices->Mouse.Z = m.z;
            Input().Poll(0.016f);
            result = prompt.Step();
            if (result != KCaptureResult::Waiting)
                break;
        }
        const std::vector<KBinding>& bindings = Controls().FindControl(kGroup, kFire)->bindings;
        if (c.bound.kind == 0) {
            EXPECT_EQ(KCaptureResult::Waiting, result) << c.name;
            EXPECT_TRUE(bindings.empty()) << c.name;
        } else {
            EXPECT_EQ(KCaptureResult::Bound, result) << c.name;
            EXPECT_EQ(std::vector<KBinding>{c.bound}, bindings) << c.name;
        }
    }
}

TEST_F(CaptureTest, AKeyPressedWhileTheMouseWandersIsWhatThePromptBinds)
{
    Start();
    Controls().AddGroup(kGroup, true, false);
    Controls().AddControl(kGroup, kFire);
    KCapturePrompt prompt(kGroup, kFire);
    // Twice 60 counts make 120, too little for the prompt to bind the mouse, yet far over the
    // eleven that the bare capture takes. The key must win all the same.
    Devices->Mouse.X = 60;
    Input().Poll(0.016f);
    EXPECT_EQ(KCaptureResult::Waiting, prompt.Step());
    Devices->Mouse.X = 60;
    PressKey(57);
    Input().Poll(0.016f);
    EXPECT_EQ(KCaptureResult::Bound, prompt.Step());
    EXPECT_EQ(KBinding::Button(KDeviceKeyboard, 57), prompt.GetCaptured());
}

TEST_F(CaptureTest, APromptOutlivesTheInputManagerItStartedWith)
{
    Start();
    KCapturePrompt prompt(kGroup, kMove);
    Input().Poll(0.016f);
    EXPECT_EQ(KCaptureResult::Waiting, prompt.Step());
    // A menu lists the devices again: the manager is destroyed and made anew.
    KInputMgr::Destroy();
    // The new manager gets its devices before Initialize, and the prompt has to find this manager
    // by itself: a pointer kept from its first Step would dangle.
    KInputMgr::Instance().SetDevices(std::make_unique<KNullInputDevices>());
    KInputMgr::Instance().Initialize(true);
    KInputMgr::Instance().Poll(0.0f);
    EXPECT_EQ(KCaptureResult::Waiting, prompt.Step());
}

TEST(InputNamesTest, EveryBindingNamesAStringOfTheInputTable)
{
    struct Case {
        KBinding binding;
        const char* section;
        const char* key;
        bool xbox;
    };
    // The code goes into the key as a decimal number, and a scale of 0 is named as the positive
    // direction. An unknown device or axis gives an empty section and a key with the bad number.
    // The lowest int is written as a subtraction because 2147483648 does not fit an int.
    const Case cases[] = {
        {KBinding::Button(KDeviceKeyboard, 57), "Keyboard", "Key57", false},
        {KBinding::Button(KDeviceMouse, 0), "Mouse", "MB0", false},
        {KBinding::Button(KDeviceJoystick, 31), "Joystick", "JB31", false},
        {KBinding::Button(KDevicePad, 4096), "Xbox", "XB4096", true},
        {KBinding::Button(7, 3), "", "Bad button 7", false},
        {KBinding::Axis(KAxisMouseX, 1.0f), "Mouse", "MouseX(+)", false},
        {KBinding::Axis(KAxisPadLSY, -1.0f), "Xbox", "XboxLSY(-)", true},
        {KBinding::Axis(KAxisJoyHatY, 0.0f), "Joystick", "JoyPOVHatY(+)", false},
        {KBinding::Axis(KAxisPadRT, 1.0f), "Xbox", "XboxRT(+)", true},
        {KBinding::Axis(40, 1.0f), "", "Bad axis 40", false},
        {KBinding::Axis(-2147483647 - 1, 1.0f), "", "Bad axis -2147483648", false},
    };
    for (const Case& c : cases) {
        KInputName name = GetInputName(c.binding);
        EXPECT_STREQ(c.section, KNameText(name.section)) << c.key;
        EXPECT_STREQ(c.key, KNameText(name.key));
        EXPECT_EQ(c.xbox, IsXboxInput(c.binding)) << c.key;
    }
}

} // namespace
