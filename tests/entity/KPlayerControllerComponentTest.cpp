// The player's controller reads the controls while the game has the input and
// nothing at all while the interface has it.
#include "core/KApplication.h"
#include "entity/KPlayerControllerComponent.h"
#include "tests/input/KInputTestSupport.h"

namespace {

// Drives a real key press through the input and control layers and asks a
// KPlayerControllerComponent what it sees. SetUp registers the application, then binds one control
// to one key. Each Step polls the device and updates the controls from it. The last two tests
// press the same key and differ in whether the application reports itself paused, which decides if
// the controller answers.
const KFixedName kGroup("Gameplay"), kFire("Fire");
constexpr int kSpace = 57;

class PausableApplication : public KApplication {
public:
    bool IsPaused() override { return Paused; }
    bool Paused = false;
};

class PlayerControllerTest : public KNullInputFixture {
protected:
    void SetUp() override
    {
        KNullInputFixture::SetUp();
        KApplication::Register(&App);
        Input().Initialize(false);
        Controls().AddGroup(kGroup, true, false);
        Controls().AddControl(kGroup, kFire);
        Controls().AddBinding(kGroup, kFire, KBinding::Button(KDeviceKeyboard, kSpace));
        // Takes a first poll with the key up, before a test presses it.
        Input().Poll(0.0f);
    }
    void TearDown() override
    {
        KApplication::Register(nullptr);
        KNullInputFixture::TearDown();
    }
    // Poll comes before Update so that the controls work from the key state just read. Now moves
    // by the same 0.1 as the update.
    void Step()
    {
        Input().Poll(0.1f);
        Now += 0.1f;
        Controls().Update(0.1f, Now, 2);
    }

    PausableApplication App;
    KPlayerControllerComponent Controller;
    float Now = 0.0f;
};

TEST_F(PlayerControllerTest, IsFoundAsAControllerAndAComponent)
{
    EXPECT_TRUE(Controller.IsA(KControllerComponent::StaticTypeId()));
    EXPECT_TRUE(Controller.IsA(KComponent::StaticTypeId()));
    EXPECT_TRUE(Controller.IsA(KRTTIBase::StaticTypeId()));
}

TEST_F(PlayerControllerTest, AnswersTheControlsWhileTheGameHasTheInput)
{
    PressKey(kSpace);
    Step();
    EXPECT_TRUE(Controller.IsPressed(kGroup, kFire));
    EXPECT_TRUE(Controller.IsDown(kGroup, kFire));
    // In the step of the press the control is down and was up before it, so both answers are true
    // together.
    EXPECT_TRUE(Controller.WasUp(kGroup, kFire));
    EXPECT_GE(Controller.GetValue(kGroup, kFire), 0.5f);
    PressKey(kSpace, false);
    Step();
    EXPECT_TRUE(Controller.IsReleased(kGroup, kFire));
    EXPECT_FALSE(Controller.IsDown(kGroup, kFire));
}

// The key is down and bound as in the test above, so the silence comes from the pause alone. Even
// WasUp is false: it is not simply the opposite of IsDown.
TEST_F(PlayerControllerTest, IsSilentWhileTheInterfaceHasTheInput)
{
    App.Paused = true;
    PressKey(kSpace);
    Step();
    EXPECT_FALSE(Controller.IsPressed(kGroup, kFire));
    EXPECT_FALSE(Controller.IsDown(kGroup, kFire));
    EXPECT_FALSE(Controller.WasUp(kGroup, kFire));
    EXPECT_FALSE(Controller.IsReleased(kGroup, kFire));
    EXPECT_EQ(Controller.GetValue(kGroup, kFire), 0.0f);
}

} // namespace
