// The game's render setup across a real run of the game, headless: its
// passes, groups and attachments around the engine's, the targets and clear
// rules of the post-process chain, the picture of the tube scene read back
// from the colour buffer (faded in, striped, bright in the middle, vignetted
// at the corners), the bloom's switch to its paused passes, and the lines
// the end of the session writes.
#include "content/KStreamMgr.h"
#include "core/KSessionLog.h"
#include "menu/KMenuMgr.h"
#include "platform/KPlatformEvents.h"
#include "render/KRenderer.h"
#include "render/resources/KRenderTargetDesc.h"
#include "tests/game/PackagedGame.h"
#include "tests/support/KTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

namespace {

// One headless run of the game feeds all the tests here. The suite's setup runs a RecordingGame,
// which overrides Render to move the clock, pause or resume around chosen frames and copy what it
// finds into a shared Observed: the structure after frame 1, the dark fade at frame 2, the lit
// scene at frame 3 and the paused look at frame 4. The tests never touch the game. They only
// compare those copies with expected values, so they can run in any order once the setup has
// finished.
struct Picture : ColorBufferPicture {
    bool IsBlack() const
    {
        // The fourth byte of each pixel is skipped, so an opaque black pixel still counts as
        // black.
        for (size_t i = 0; i < Bytes.size(); ++i)
            if (i % 4 != 3 && Bytes[i] != 0)
                return false;
        // A picture with no bytes is not black, so a read that returned nothing cannot pass for a
        // dark frame.
        return !Bytes.empty();
    }
    // Averages Luma over a half-open rectangle: x1 and y1 are excluded, so (0, 0, 16, 16) covers
    // 256 pixels. The rectangle must hold at least one pixel, since its area is the divisor.
    float Mean(int x0, int y0, int x1, int y1) const
    {
        float sum = 0.0f;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                sum += Luma(x, y);
        return sum / float((x1 - x0) * (y1 - y0));
    }
    // How much neighbouring pixels differ round a circle about the middle:
    // the tube's stripes run out from the middle, so the circle crosses them.
    float RingDetail(float radius) const
    {
        // The samples are one degree apart. The loop runs to i == samples, back at the starting
        // angle, so 361 readings give 360 differences and the circle is closed.
        const int samples = 360;
        float sum = 0.0f, previous = 0.0f;
        for (int i = 0; i <= samples; ++i) {
            float angle = 6.2831855f * float(i) / float(samples);
            // The radius must keep the circle inside the picture. With a height of 300 and a
            // radius of 100, y runs from about 50 to 250.
            int x = int(float(Width) / 2.0f + radius * std::cos(angle));
            int y = int(float(Height) / 2.0f + radius * std::sin(angle));
            float luma = Luma(x, y);
            // The first sample has no neighbour yet and only sets previous.
            if (i > 0)
                sum += std::fabs(luma - previous);
            previous = luma;
        }
        return sum / float(samples);
    }
};

// Names are copied out as text, so a record stays readable after the run that produced it has
// ended.
struct PassRecord {
    std::string Name;
    std::vector<std::string> Groups;
    std::vector<std::string> Targets; // registered names; "" for a null entry
    bool Enabled;
    bool ClearColorOn;
    uint32_t ClearColor;
};

struct Observed {
    std::vector<PassRecord> Passes;
    std::vector<std::string> Groups;
    // Taken from frames 2, 3 and 4 in that order.
    Picture Faded, Scene, Paused;
    std::vector<bool> BloomEnabledWhilePaused, BloomEnabledAfterResume; // 1, 1 (Paused), 2, 2 (Paused)
    std::vector<bool> UnderTheFaderShownWhileDark, UnderTheFaderShownAfter; // each group drawn before the fader
    bool MenuFontIsTheGames = false;
    std::string SessionLog;
};

// GroupFlags returns its flags in this order. The names are looked up by text, so each must match
// a group the renderer has. The fader's own group is left out, as it has to be drawn while the
// others are not.
const char* const kGroupsUnderTheFader[] = {
    "Pre World Objects", "World Objects", "Alpha World Objects", "Crosshair Objects 1", "Crosshair Objects 2",
    "Preprocess Objects", "Meta Objects", "Toasty Objects", "Game Font Objects", "Make Bloom Objects",
    "Use Bloom Objects"};

// Normal and paused passes alternate, which gives the expected flags their true, false, true,
// false pattern.
const char* const kBloomPasses[] = {"Bloom Buffer Pass 1", "Bloom Buffer Pass 1 (Paused)", "Bloom Buffer Pass 2",
                                    "Bloom Buffer Pass 2 (Paused)"};

class RecordingGame : public PackagedGame {
public:
    // Keeps a reference, so the Observed must outlive the game.
    explicit RecordingGame(Observed& observed) : Seen(observed) {}

    void Render() override
    {
        // Counted before anything else, so the first call is frame 1.
        ++Frame;
        if (Frame == 2)
            TickTime = GetGameStartTime(); // the fade's first moment
        // Set again on every later frame, so frames 3 and 4 are drawn at the same game time and
        // their pictures can be compared.
        if (Frame >= 3)
            TickTime = GetGameStartTime() + 10.0f; // long after the fade
        if (Frame == 4) {
            // The paused look belongs to a menu opening over the game.
            KMenuMgr::Instance().Push(CreatePauseMenu());
            // Paused before the base class draws, so frame 4 already shows the paused look.
            SetPaused(true);
        }
        GameApplication::Render();
        // Recorded before the test pauses anything, so the Enabled flags are those of normal play.
        if (Frame == 1)
            RecordStructure();
        if (Frame == 2) {
            Seen.Faded = ReadColorBuffer();
            Seen.UnderTheFaderShownWhileDark = GroupFlags(kGroupsUnderTheFader);
        }
        if (Frame == 3) {
            Seen.Scene = ReadColorBuffer();
            Seen.UnderTheFaderShownAfter = GroupFlags(kGroupsUnderTheFader);
        }
        if (Frame == 4) {
            Seen.Paused = ReadColorBuffer();
            Seen.BloomEnabledWhilePaused = BloomFlags();
            // The flags above are read while still paused. Those below are read with no frame
            // drawn in between, so SetPaused itself has to switch the passes back.
            SetPaused(false);
            Seen.BloomEnabledAfterResume = BloomFlags();
        }
    }

private:
    void RecordStructure()
    {
        KRenderer& renderer = KRenderer::Instance();
        for (const auto& pass : renderer.GetPasses()) {
            // The initialisers follow the order of PassRecord's fields. The two empty lists are
            // filled by the loops below.
            PassRecord record{KNameText(pass->Name), {}, {}, pass->Enabled, pass->ClearColorOn, pass->ClearColor};
            for (const KRenderGroup* group : pass->Groups)
                record.Groups.push_back(KNameText(group->Name));
            // A null entry is kept as an empty name, so a pass with one null target stays distinct
            // from a pass with no targets.
            for (const KRenderTargetDesc* target : pass->Targets)
                record.Targets.push_back(target ? KNameText(target->Name) : "");
            Seen.Passes.push_back(record);
        }
        for (const auto& group : renderer.GetGroups())
            Seen.Groups.push_back(KNameText(group->Name));
        // The qualified call bypasses the game's override and gets the base class's font. The flag
        // is true only when the game supplies a different, non-null one.
        Seen.MenuFontIsTheGames = GetMenuFont() != nullptr && GetMenuFont() != KApplication::GetMenuFont();
    }

    // The leading :: picks the free function; without it the name would find this member and call
    // itself.
    Picture ReadColorBuffer() { return Picture{::ReadColorBuffer()}; }

    // N is deduced from the array, so the result has one flag per name, at the same index.
    template <size_t N>
    static std::vector<bool> GroupFlags(const char* const (&names)[N])
    {
        std::vector<bool> flags;
        for (const char* name : names)
            flags.push_back(KRenderer::Instance().FindGroup(KName(name))->Enabled);
        return flags;
    }

    std::vector<bool> BloomFlags() const
    {
        std::vector<bool> flags;
        for (const char* name : kBloomPasses)
            flags.push_back(KRenderer::Instance().FindPass(KName(name))->Enabled);
        return flags;
    }

    Observed& Seen;
    int Frame = 0;
};

class GameRenderSetup : public testing::Test {
protected:
    // Runs once, before the first test of the suite, so the game is played a single time for all
    // of them.
    static void SetUpTestSuite()
    {
        KTempFolder root;
        RunPackagedGame<RecordingGame>(root, 6, Seen);
        // Read after the run, because the lines under test are written as the session ends, and
        // before root goes out of scope with its folder.
        Seen.SessionLog = KReadFileText(root.GetPath() / "Mirelight" / "Logs" / "Session.log");
    }

    // Returns null for an unknown name; the table-driven tests assert on that before using the
    // record.
    static const PassRecord* FindPass(const char* name)
    {
        for (const PassRecord& pass : Seen.Passes)
            if (pass.Name == name)
                return &pass;
        return nullptr;
    }

    static inline Observed Seen;
};

// The whole list is compared, so a missing, extra or moved pass fails.
TEST_F(GameRenderSetup, PassesDrawInTheGamesOrderAroundTheEngines)
{
    const std::vector<std::string> expected = {
        "Color Buffer Pass", "Color Buffer Pass (Alpha)", "Crosshair Pass 1", "Crosshair Pass 2", "Preprocess Pass",
        "Meta Pass", "Toasty Pass", "Game Font Pass", "Bloom Buffer Pass 1", "Bloom Buffer Pass 1 (Paused)",
        "Bloom Buffer Pass 2", "Bloom Buffer Pass 2 (Paused)", "Fader Pass", "__KILN_Default_Pass",
        "__KILN_HUD_Pass", "Title Pass", "__KILN_Final_Pass"};
    std::vector<std::string> names;
    for (const PassRecord& pass : Seen.Passes)
        names.push_back(pass.Name);
    EXPECT_EQ(expected, names);
}

TEST_F(GameRenderSetup, GroupsAreCreatedInTheGamesOrderAroundTheEngines)
{
    const std::vector<std::string> expected = {
        "Pre World Objects", "World Objects", "Alpha World Objects", "Crosshair Objects 1", "Crosshair Objects 2",
        "Preprocess Objects", "Meta Objects", "Toasty Objects", "Game Font Objects", "Make Bloom Objects",
        "Use Bloom Objects", "Fader Objects", "Postprocess Objects", "__KILN_Default_Group",
        "__KILN_Default_Alpha_Group", "__KILN_HUD_Group", "__KILN_HUD_Glyph_Group", "__KILN_Menu_Backdrop_Group",
        "__KILN_Console_Backdrop_Group", "__KILN_Console_Group", "__KILN_Final_Group", "Title Objects"};
    EXPECT_EQ(expected, Seen.Groups);
}

struct AttachmentCase {
    const char* Pass;
    std::vector<std::string> Groups;
};

// Order within a pass is independent of creation order: the menu backdrop group is created after
// the HUD group but drawn before it.
TEST_F(GameRenderSetup, EachPassDrawsItsGroupsInOrder)
{
    const AttachmentCase cases[] = {
        {"Color Buffer Pass", {"Pre World Objects", "World Objects"}},
        {"Color Buffer Pass (Alpha)", {"Alpha World Objects"}},
        {"Crosshair Pass 1", {"Crosshair Objects 1"}},
        {"Crosshair Pass 2", {"Crosshair Objects 2"}},
        {"Preprocess Pass", {"Preprocess Objects"}},
        {"Meta Pass", {"Meta Objects"}},
        {"Toasty Pass", {"Toasty Objects"}},
        {"Game Font Pass", {"Game Font Objects"}},
        {"Bloom Buffer Pass 1", {"Make Bloom Objects"}},
        {"Bloom Buffer Pass 1 (Paused)", {"Make Bloom Objects"}},
        {"Bloom Buffer Pass 2", {"Use Bloom Objects"}},
        {"Bloom Buffer Pass 2 (Paused)", {"Use Bloom Objects"}},
        {"Fader Pass", {"Fader Objects"}},
        {"__KILN_Default_Pass", {"Postprocess Objects", "__KILN_Default_Group", "__KILN_Default_Alpha_Group"}},
        {"__KILN_HUD_Pass",
         {"__KILN_Menu_Backdrop_Group", "__KILN_HUD_Group", "__KILN_HUD_Glyph_Group", "__KILN_Console_Backdrop_Group",
          "__KILN_Console_Group"}},
        {"Title Pass", {"Title Objects"}},
        {"__KILN_Final_Pass", {"__KILN_Final_Group"}},
    };
    for (const AttachmentCase& c : cases) {
        const PassRecord* pass = FindPass(c.Pass);
        // Stops the test before a null record is used, and names the pass at fault.
        ASSERT_NE(nullptr, pass) << c.Pass;
        EXPECT_EQ(c.Groups, pass->Groups) << c.Pass;
    }
}

TEST_F(GameRenderSetup, ThePostProcessChainDrawsIntoItsBuffers)
{
    struct TargetCase {
        const char* Pass;
        std::vector<std::string> Targets;
        bool Enabled;
    };
    // none means no target entries at all, unlike the final pass's {""}, which is one null entry.
    const std::vector<std::string> color = {"Color Buffer"}, bloom = {"Bloom Buffer"}, none = {};
    const TargetCase cases[] = {
        {"Color Buffer Pass", color, true},        {"Color Buffer Pass (Alpha)", color, true},
        {"Crosshair Pass 1", color, true},         {"Crosshair Pass 2", color, true},
        {"Preprocess Pass", color, true},          {"Meta Pass", color, true},
        {"Toasty Pass", color, true},              {"Game Font Pass", color, true},
        {"Bloom Buffer Pass 1", bloom, true},      {"Bloom Buffer Pass 1 (Paused)", bloom, false},
        {"Bloom Buffer Pass 2", color, true},      {"Bloom Buffer Pass 2 (Paused)", color, false},
        {"Fader Pass", color, true},               {"__KILN_Default_Pass", none, true},
        {"Title Pass", none, true},                {"__KILN_Final_Pass", {""}, true},
    };
    for (const TargetCase& c : cases) {
        const PassRecord* pass = FindPass(c.Pass);
        ASSERT_NE(nullptr, pass) << c.Pass;
        EXPECT_EQ(c.Targets, pass->Targets) << c.Pass;
        EXPECT_EQ(c.Enabled, pass->Enabled) << c.Pass;
    }
    // The bloom is laid over the colour buffer, which must not be cleared first.
    EXPECT_FALSE(FindPass("Bloom Buffer Pass 2")->ClearColorOn);
    EXPECT_FALSE(FindPass("Bloom Buffer Pass 2 (Paused)")->ClearColorOn);
    EXPECT_TRUE(FindPass("__KILN_Default_Pass")->ClearColorOn);
    EXPECT_EQ(0xFFC0C0C0u, FindPass("__KILN_Default_Pass")->ClearColor);
    EXPECT_TRUE(Seen.MenuFontIsTheGames);
}

TEST_F(GameRenderSetup, TheTubeSceneFadesInStripedBrightInTheMiddleAndDarkAtTheCorners)
{
    const Picture& scene = Seen.Scene;
    // Above 64 pixels a side, the 16-pixel corners and the 8-pixel middle square cannot overlap.
    // At 65 they cover 0 to 16, 28 to 36 and 49 to 65.
    ASSERT_GT(scene.Width, 64);
    ASSERT_GT(scene.Height, 64);
    const int w = scene.Width, h = scene.Height;
    // A game starts black and fades in.
    ASSERT_EQ(size_t(w) * size_t(h) * 4, Seen.Faded.Bytes.size());
    EXPECT_LT(Seen.Faded.Mean(0, 0, w, h), 0.02f);
    // The tube's stripes cross a circle round the middle.
    EXPECT_GT(scene.RingDetail(float(h) / 3.0f), 0.01f);
    // The glow at the far end lights the middle; the vignette darkens the corners.
    float centre = scene.Mean(w / 2 - 4, h / 2 - 4, w / 2 + 4, h / 2 + 4);
    // The four squares are the same size, so the mean of their means weighs every pixel equally.
    float corners = (scene.Mean(0, 0, 16, 16) + scene.Mean(w - 16, 0, w, 16) + scene.Mean(0, h - 16, 16, h) +
                     scene.Mean(w - 16, h - 16, w, h)) / 4.0f;
    EXPECT_GT(centre, 0.6f);
    // A relative check: a centre of 0.7 needs corners below 0.3.
    EXPECT_GT(centre, corners + 0.4f);
}

// At a game's first moment (and on the title) the fader paints the colour
// buffer opaque black, so what would be drawn under it is not drawn at all;
// once it starts to lift, everything is.
TEST_F(GameRenderSetup, NothingUnderTheFullyDarkFaderIsDrawn)
{
    const size_t groups = std::size(kGroupsUnderTheFader);
    EXPECT_EQ(std::vector<bool>(groups, false), Seen.UnderTheFaderShownWhileDark);
    EXPECT_EQ(std::vector<bool>(groups, true), Seen.UnderTheFaderShownAfter);
    // Stricter than a low mean: a single non-zero colour byte fails it.
    EXPECT_TRUE(Seen.Faded.IsBlack());
}

TEST_F(GameRenderSetup, PausingSwitchesTheBloomToItsPausedPassesAndBack)
{
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ((std::vector<bool>{false, true, false, true}), Seen.BloomEnabledWhilePaused);
    EXPECT_EQ((std::vector<bool>{true, false, true, false}), Seen.BloomEnabledAfterResume);
    // The paused bloom replaces the picture with a soft, dim copy of itself.
    const Picture& paused = Seen.Paused;
    // Equal sizes let both pictures be measured over the same circle and rectangle.
    ASSERT_EQ(Seen.Scene.Bytes.size(), paused.Bytes.size());
    const int h = paused.Height;
    // Blurring must at least halve the detail: if the scene measures 0.04, the paused picture has
    // to stay below 0.02.
    EXPECT_LT(paused.RingDetail(float(h) / 3.0f), Seen.Scene.RingDetail(float(h) / 3.0f) * 0.5f);
    EXPECT_LT(paused.Mean(0, 0, paused.Width, h), Seen.Scene.Mean(0, 0, paused.Width, h));
}

TEST_F(GameRenderSetup, TheEndOfTheSessionMarksThePlayerStatistics)
{
    // The match needs a blank line before the heading and CRLF line ends. A failure prints the
    // whole log.
    EXPECT_NE(std::string::npos, Seen.SessionLog.find("\r\n\r\n[PlayerStats]\r\n")) << Seen.SessionLog;
}

} // namespace
