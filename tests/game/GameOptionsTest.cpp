// The game's one option, "Reduce flashing" in Options, Game: off by default,
// switched in the menu with the option menus' confirmation, kept in
// Config.ini, and what it does to the picture through the flash of the
// timeline - the designed 10 Hz flicker when off, one slow fade when on.
#include "config/KSettings.h"
#include "menu/KConfirmationMenu.h"
#include "menu/KGameOptionsMenu.h"
#include "menu/KMenuMgr.h"
#include "tests/game/GameplayTestSupport.h"

#include <algorithm>
#include <cmath>

namespace {

class GameOptions : public GameplaySession {
protected:
    // Menu commands are queued and fades take time, so the top menu is read only after this. It
    // feeds the manager 40 updates of 0.05 s, two seconds on the fixture's own clock, without
    // stepping the game.
    void Settle()
    {
        for (int i = 0; i < 40; ++i) {
            Now += 0.05f;
            KMenuMgr::Instance().Update(Now);
        }
    }
    void Send(int32_t code)
    {
        KMenuMgr::Instance().SendEvent(code);
        Settle();
    }
    // Null when the menu on top after settling is of another type, so callers assert on the result
    // before using it.
    KGameOptionsMenu* OpenOptions()
    {
        KMenuMgr::Instance().Push(Game->CreateGameOptionsMenu());
        Settle();
        return dynamic_cast<KGameOptionsMenu*>(KMenuMgr::Instance().GetTop());
    }
    // The switch is item 1. A missing item gives an empty text, which fails the comparison instead
    // of crashing the test.
    std::string SwitchText(KMenu& menu) const { return menu.GetItem(1) ? menu.GetItem(1)->Text : std::string(); }
    // Leaves the options by Back and answers the confirmation: 0 Yes, 1 No.
    void LeaveAnswering(KMenu& options, int answer)
    {
        // The selection is set directly, so the path does not depend on how many moves lead to
        // Back. Accepting there must bring up the confirmation, which happens only after a change.
        // The assertion returns from this helper alone; the calling test runs on.
        options.Selected = KGameOptionsMenu::BackItem;
        Send(KMenuEventAccept);
        auto* confirm = dynamic_cast<KConfirmationMenu*>(KMenuMgr::Instance().GetTop());
        ASSERT_NE(nullptr, confirm) << "a change is confirmed before it is kept";
        confirm->Selected = answer;
        Send(KMenuEventAccept);
    }
    bool ConfigSays(const char* value) const
    {
        // Searches the settings as they would be written, not the file on disk. The match needs
        // ReduceFlashing directly under its section heading, with CRLF line ends and nothing after
        // the value.
        return KSettings::Instance().ToText().find(std::string("[Game]\r\nReduceFlashing: ") + value + "\r\n") !=
               std::string::npos;
    }

    float Now = 0.0f;
};

TEST_F(GameOptions, ReduceFlashingIsOffUntilSwitchedOnAndConfirmed)
{
    EXPECT_FALSE(Game->ReduceFlashing);
    EXPECT_TRUE(ConfigSays("false"));

    KGameOptionsMenu* options = OpenOptions();
    ASSERT_NE(nullptr, options);
    EXPECT_EQ("< Reduce flashing: Off >", SwitchText(*options));
    options->Selected = 1;
    Send(KMenuEventRight);
    EXPECT_EQ("< Reduce flashing: On >", SwitchText(*options));
    EXPECT_FALSE(Game->ReduceFlashing) << "the menu edits a copy until it is left";
    LeaveAnswering(*options, 1);
    EXPECT_EQ(0, KMenuMgr::Instance().GetDepth());
    EXPECT_FALSE(Game->ReduceFlashing) << "No throws the change away";

    // The second visit switches with Accept instead of Right. Reaching On with one press also
    // shows that the menu started again from Off, so the refused change did not linger in its
    // copy.
    options = OpenOptions();
    ASSERT_NE(nullptr, options);
    options->Selected = 1;
    Send(KMenuEventAccept);
    EXPECT_EQ("< Reduce flashing: On >", SwitchText(*options));
    LeaveAnswering(*options, 0);
    EXPECT_EQ(0, KMenuMgr::Instance().GetDepth());
    EXPECT_TRUE(Game->ReduceFlashing);
    EXPECT_TRUE(ConfigSays("true"));

    options = OpenOptions();
    ASSERT_NE(nullptr, options);
    EXPECT_EQ("< Reduce flashing: On >", SwitchText(*options));
    Send(KMenuEventCancel);
    EXPECT_EQ(0, KMenuMgr::Instance().GetDepth()) << "leaving without a change asks nothing";
}

TEST_F(GameOptions, ReduceFlashingIsReadFromConfigIni)
{
    const auto path = Root.GetPath() / "Other.ini";
    KWriteFileText(path, "[Game]\r\nReduceFlashing: true\r\n");
    KSettings::Instance().Load(path.string().c_str());
    EXPECT_TRUE(Game->ReduceFlashing);
    // The option is true at this point, so false can only come from this second load, which also
    // shows that "off" is accepted as a value.
    KWriteFileText(path, "[Game]\r\nReduceFlashing: off\r\n");
    KSettings::Instance().Load(path.string().c_str());
    EXPECT_FALSE(Game->ReduceFlashing);
}

// The final pass's inversion at every step of 60 a second from 36 s to 44 s
// of the game clock.
struct FlashTrace {
    std::vector<float> Values;
    // Inversions are never negative, so -1 marks a value not yet taken.
    float Before = -1.0f, After = -1.0f; // the last value before the flash, the first after it
};

struct FlashFigures {
    int Rises = 0;            // moves from below a half to above it
    float Peak = 0.0f;
    float LargestStep = 0.0f; // between neighbouring steps
    // A flat stretch does not end a rise: 0, 1, 1, 0 has one peak. A rise that is still going at
    // the last value is not counted.
    int Peaks = 0;            // turns from rising to falling
    bool OnlyWholeValues = true;
};

FlashFigures Measure(const std::vector<float>& values)
{
    FlashFigures f;
    // 1 after a rise, -1 after a fall, 0 until the values first move. Equal neighbours leave it
    // alone, which is how a plateau keeps its direction.
    int direction = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        const float v = values[i];
        f.Peak = std::max(f.Peak, v);
        f.OnlyWholeValues = f.OnlyWholeValues && (v == 0.0f || v == 1.0f);
        if (i == 0)
            continue;
        const float step = v - values[i - 1];
        f.LargestStep = std::max(f.LargestStep, std::fabs(step));
        // Landing exactly on 0.5 counts as a rise. A trace that begins high has no earlier value
        // to rise from, so its first high stretch is not counted.
        if (values[i - 1] < 0.5f && v >= 0.5f)
            ++f.Rises;
        if (step > 0.0f) {
            direction = 1;
        } else if (step < 0.0f) {
            if (direction == 1)
                ++f.Peaks;
            direction = -1;
        }
    }
    return f;
}

class GameFlash : public GameOptions {
protected:
    FlashTrace Trace()
    {
        FlashTrace trace;
        // Starts shortly before the flash, so that the loop also samples the picture on both sides
        // of it.
        JumpClockTo(36.0f);
        while (Game->TickTime < 44.0f) {
            Step();
            // The game time is set by hand to the tick clock before the inversion is read, so the
            // value and the window it is sorted into belong to the same moment.
            Game->GameTime = Game->TickTime;
            const float value = Game->FlashInversion();
            // The flash includes its start time and excludes its end. Before is overwritten at
            // each step and so ends as the last value ahead of the flash, while After is kept once
            // it is no longer negative.
            if (Game->TickTime < GameApplication::FlashStartTime)
                trace.Before = value;
            else if (Game->TickTime < GameApplication::FlashEndTime)
                trace.Values.push_back(value);
            else if (trace.After < 0.0f)
                trace.After = value;
        }
        return trace;
    }
};

TEST_F(GameFlash, ByDefaultThePictureFlickersAtTenHertzThroughTheFlash)
{
    const FlashTrace trace = Trace();
    const FlashFigures f = Measure(trace.Values);
    EXPECT_EQ(0.0f, trace.Before);
    EXPECT_EQ(0.0f, trace.After);
    EXPECT_TRUE(f.OnlyWholeValues);
    // One rise either way is allowed, because the flash need not begin or end on a whole wave and
    // a first value of 1 counts no rise.
    EXPECT_NEAR(69, f.Rises, 1) << "10 a second for 6.9 s";
}

TEST_F(GameFlash, WithReduceFlashingThePictureFadesOnceSlowlyThroughTheFlash)
{
    Game->ReduceFlashing = true;
    const FlashTrace trace = Trace();
    const FlashFigures f = Measure(trace.Values);
    EXPECT_EQ(0.0f, trace.Before);
    EXPECT_NEAR(0.0f, trace.After, 1e-6f);
    EXPECT_NEAR(0.0f, trace.Values.front(), 1e-3f) << "it starts where the picture is";
    EXPECT_NEAR(0.0f, trace.Values.back(), 1e-3f) << "and ends there";
    EXPECT_EQ(1, f.Rises);
    // Rises alone would miss a wobble that stays above a half. Any dip and recovery, however
    // small, adds a peak, so the two together demand a single smooth swell.
    EXPECT_EQ(1, f.Peaks);
    EXPECT_GT(f.Peak, 0.99f);
    // About half the picture's range a second at most: 0.46 / 60 a step.
    EXPECT_LT(f.LargestStep, 0.008f);
}

TEST_F(GameFlash, APausedGameIsNeverInvertedEitherWay)
{
    for (bool reduce : {false, true}) {
        Game->ReduceFlashing = reduce;
        JumpClockTo(40.0f);
        // At 40 s both modes invert by more than a half, as the last check of the loop confirms,
        // so the zero while paused can only be the pause's doing.
        Game->GameTime = 40.0f;
        ASSERT_TRUE(Game->IsFlashOn());
        KMenuMgr::Instance().Push(Game->CreatePauseMenu());
        // The push is only queued until the commands run, and the game does not count as paused
        // before that. Closing the menus below needs the same step.
        KMenuMgr::Instance().RunCommands();
        ASSERT_TRUE(Game->IsPaused());
        EXPECT_EQ(0.0f, Game->FlashInversion()) << reduce;
        KMenuMgr::Instance().CloseAllMenus(2);
        KMenuMgr::Instance().RunCommands();
        ASSERT_FALSE(Game->IsPaused());
        EXPECT_GT(Game->FlashInversion(), 0.5f) << reduce;
        // Rewinds the clock so that the pass with the option on enters the flash from outside it.
        JumpClockTo(0.0f);
    }
}

} // namespace
