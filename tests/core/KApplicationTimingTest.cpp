// Frame timing, the fixed game step, pause nesting and the message pump.
#include "base/KText.h"
#include "config/KSettings.h"
#include "core/KApplication.h"
#include "platform/KPlatformEvents.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Records what the timing code reports. Pause changes are still passed to KApplication, while
// dispatched events go no further than the list, so a test sees their order without their effects.
class CountingApplication : public KApplication {
public:
    void OnPauseChanged(bool paused) override
    {
        ++PauseChanges;
        LastPaused = paused;
        KApplication::OnPauseChanged(paused);
    }
    void DispatchEvent(const KEvent& event) override { Dispatched.push_back(event.Type); }
    using KApplication::AllocateFrameRings;
    int PauseChanges = 0;
    bool LastPaused = false;
    std::vector<KEventType> Dispatched;
};

class TimingTest : public ::testing::Test {
protected:
    // Settings are shared by the whole process, so they are cleared before App registers its own
    // and again afterwards. Otherwise a FixedGameFPS from one test would carry over into the next.
    void SetUp() override
    {
        KSettings::Instance().Clear();
        KApplication::SetQuitting(false);
        KApplication::Register(&App);
        App.RegisterSettings();
    }
    void TearDown() override
    {
        KApplication::SetQuitting(false);
        KApplication::Register(nullptr);
        KSettings::Instance().Clear();
    }
    // SetVariable takes the text first and the key last, the reverse of this helper's order.
    void Setting(const char* key, const char* text) { KSettings::Instance().SetVariable(text, KEmptyName(), KName(key)); }
    // One frame that the clock says lasted `seconds`.
    void Frame(float seconds)
    {
        App.ForcedFrameDt = seconds;
        App.UpdateFrameTiming();
    }

    CountingApplication App;
};

// At 60 steps a second, 0.06 s is 3.6 steps: 3 ticks run and 0.6 of a step stays in the
// accumulator. The next 0.01 s adds another 0.6, which makes 1.2, so 1 tick runs and 0.2 is left.
TEST_F(TimingTest, FixedStepAt60RunsWholeTicksAndCarriesTheRest)
{
    Setting("FixedGameFPS", "60");
    Frame(0.06f);
    EXPECT_EQ(3, App.TickCount);
    EXPECT_FLOAT_EQ(1.0f / 60.0f, App.TickStep);
    EXPECT_NEAR(0.6f, App.TickAlpha, 1e-3f);
    Frame(0.01f);
    EXPECT_EQ(1, App.TickCount);
    EXPECT_NEAR(0.2f, App.TickAlpha, 1e-3f);
}

// With no fixed rate the whole frame becomes one tick. TimeScale 2 turns 0.025 s into a step of
// 0.05 s, and GameTime adds up the scaled steps: 0.025 + 0.05 = 0.075.
TEST_F(TimingTest, VariableStepRunsOneTickOfTheScaledFrame)
{
    Frame(0.025f);
    EXPECT_EQ(1, App.TickCount);
    EXPECT_FLOAT_EQ(0.025f, App.TickStep);
    EXPECT_FLOAT_EQ(1.0f, App.TickAlpha);
    App.TimeScale = 2.0f;
    Frame(0.025f);
    EXPECT_FLOAT_EQ(0.05f, App.TickStep);
    EXPECT_FLOAT_EQ(0.075f, App.GameTime);
}

// The bound of 1/10 s applies to the scaled time that drives the game; FrameDt still reports the
// full 2 s.
TEST_F(TimingTest, MinGameFpsBoundsALongFrame)
{
    Setting("MinGameFPS", "10");
    Frame(2.0f);
    EXPECT_FLOAT_EQ(2.0f, App.FrameDt);
    EXPECT_FLOAT_EQ(0.1f, App.ScaledDt);
}

// The float nearest 1/60 is slightly above a sixtieth, so 60 of them come to a little more than
// one second. The count must still be 60, not 59.
TEST_F(TimingTest, ALongFrameWithoutMinGameFpsProducesEveryTick)
{
    Setting("FixedGameFPS", "60");
    Frame(1.0f);
    EXPECT_EQ(60, App.TickCount);
}

// No frame length is forced here, so the 1/30 s comes from the setting and not from the time that
// really passed between the calls.
TEST_F(TimingTest, FixedEngineFpsMakesEveryFrameCountTheSame)
{
    Setting("FixedEngineFPS", "30");
    App.UpdateFrameTiming();
    EXPECT_FLOAT_EQ(1.0f / 30.0f, App.FrameDt);
    App.UpdateFrameTiming();
    EXPECT_FLOAT_EQ(1.0f / 30.0f, App.FrameDt);
    EXPECT_FLOAT_EQ(2.0f / 30.0f, App.GameTime);
}

// A fixed step gets 0.1 * 0 = 0 seconds to consume and so runs no tick. The variable step still
// runs its one tick, with a length of zero.
TEST_F(TimingTest, SlomoZeroStopsFixedTicksAndGivesVariableTicksOfZero)
{
    App.TimeScale = 0.0f;
    Setting("FixedGameFPS", "60");
    Frame(0.1f);
    EXPECT_EQ(0, App.TickCount);
    EXPECT_FLOAT_EQ(0.1f, App.FrameDt); // menus and input still run on the frame length
    Setting("FixedGameFPS", "0");
    Frame(0.1f);
    EXPECT_EQ(1, App.TickCount);
    EXPECT_FLOAT_EQ(0.0f, App.TickStep);
}

// The pause overrides the fixed rate: 0.1 s at 60 would otherwise give about six ticks. One tick
// of zero length still runs, and GameTime stands still.
TEST_F(TimingTest, APausedGameTicksOnceWithZeroTime)
{
    Setting("FixedGameFPS", "60");
    App.EditMode = true; // edit mode pauses
    Frame(0.1f);
    EXPECT_EQ(1, App.TickCount);
    EXPECT_FLOAT_EQ(0.0f, App.TickStep);
    EXPECT_FLOAT_EQ(0.0f, App.ScaledDt);
    EXPECT_FLOAT_EQ(0.0f, App.GameTime);
}

// Two "on" calls and one "off" leave depth 1 with one change reported; the second "off" reaches 0
// and reports the other.
TEST_F(TimingTest, PauseNestsAndReportsOnlyTheOuterChanges)
{
    App.SetPaused(true);
    App.SetPaused(true);
    App.SetPaused(false);
    EXPECT_EQ(1, App.PauseCount);
    EXPECT_EQ(1, App.PauseChanges);
    App.SetPaused(false);
    App.SetPaused(false); // extra "off" at depth 0 is ignored
    EXPECT_EQ(0, App.PauseCount);
    EXPECT_EQ(2, App.PauseChanges);
    EXPECT_FALSE(App.LastPaused);
}

TEST_F(TimingTest, PauseChangesAreIgnoredWhileQuitting)
{
    KApplication::SetQuitting(true);
    App.SetPaused(true);
    EXPECT_EQ(0, App.PauseCount);
    EXPECT_EQ(0, App.PauseChanges);
}

TEST_F(TimingTest, AQuitAmongOtherMessagesStillDispatchesTheRest)
{
    auto queue = std::make_unique<KNullEventQueue>();
    // SetEventQueue takes ownership, so this plain pointer is kept to push events; it is valid
    // while App holds the queue.
    KNullEventQueue* events = queue.get();
    App.SetEventQueue(std::move(queue));
    events->Push(KEvent{KEventType::FocusGained});
    events->PostQuit();
    events->Push(KEvent{KEventType::KeyDown});
    events->Push(KEvent{KEventType::FocusLost});
    EXPECT_FALSE(App.PumpMessages());
    EXPECT_TRUE(KApplication::IsQuitting());
    // The quit sets the quitting flag and is not dispatched itself, so three of the four messages
    // appear here, in the order they were pushed.
    std::vector<KEventType> expected = {KEventType::FocusGained, KEventType::KeyDown, KEventType::FocusLost};
    EXPECT_EQ(expected, App.Dispatched);
    EXPECT_EQ(0u, events->Count());
    EXPECT_FALSE(App.PumpMessages()); // stays false once quitting
}

TEST_F(TimingTest, FrameStatisticsKeepRunningSums)
{
    App.AllocateFrameRings();
    for (float dt : {0.5f, 0.25f}) {
        Frame(dt);
        App.UpdateFrameStatistics();
    }
    // The rates are 1/0.5 = 2 and 1/0.25 = 4. The sum is divided by all 16 entries even though two
    // are filled, which gives 0.375.
    EXPECT_FLOAT_EQ((2.0f + 4.0f) / 16.0f, App.GetAverageFps());
    // Sixteen more frames replace the whole ring, so the 2 and the 4 must have left the sum for
    // the average to be 10.
    for (int i = 0; i < 16; ++i) {
        Frame(0.1f);
        App.UpdateFrameStatistics();
    }
    EXPECT_NEAR(10.0f, App.GetAverageFps(), 1e-3f); // the old entries were subtracted
}

} // namespace

// Taking the step off the accumulator again and again in float would not work for these cases.
// Near 0.016 the float spacing is about 1.9e-9, wider than a step of 1e-9, and at 1e30 subtracting
// 1/60 changes nothing, so such a loop would never end. Counts too large for the tick counter must
// stop at INT32_MAX.
TEST_F(TimingTest, StepsTooSmallForTheFloatStillEndWithTheRightCount)
{
    struct StepCase {
        const char* Name;
        const char* GameFps;
        float Frame;
        double Ticks; // expected, within 0.1 %
    };
    const float huge = 1e30f, infinite = std::numeric_limits<float>::infinity();
    const StepCase cases[] = {
        {"a billion steps a second", "1e9", 0.016f, 1.6e7},
        {"a frame of 2^20 steps", "60", 17476.27f, 1048576.0},
        {"a frame beyond the count saturates", "60", huge, double(INT32_MAX)},
        {"an infinite frame saturates", "60", infinite, double(INT32_MAX)},
    };
    for (const StepCase& c : cases) {
        // App is shared by the cases, so the rest carried from one must not add to the next.
        App.TickAccumulator = 0.0f;
        // Past the setting's range: a game's own default (or a step it sets
        // itself) reaches the loop unchecked, so the loop still copes.
        App.FixedGameFPS = KParseLeadingFloat(c.GameFps);
        // The rate is written directly, so its step is written with it to keep the two a matching
        // pair.
        App.FixedTickDt = 1.0f / App.FixedGameFPS;
        Frame(c.Frame);
        EXPECT_NEAR(c.Ticks, double(App.TickCount), c.Ticks * 1e-3) << c.Name;
        // These ranges hold even after an infinite frame. A NaN left by arithmetic on infinity
        // would fail them, since it compares false with everything.
        EXPECT_GE(App.TickAlpha, 0.0f) << c.Name;
        EXPECT_LT(App.TickAlpha, 1.0f) << c.Name;
        EXPECT_LT(App.TickAccumulator, App.FixedTickDt) << c.Name;
    }
    // The next ordinary frame steps as before.
    App.TickAccumulator = 0.0f;
    Setting("FixedGameFPS", "60");
    Frame(0.06f);
    EXPECT_EQ(3, App.TickCount);
    EXPECT_NEAR(0.6f, App.TickAlpha, 1e-3f);
}
