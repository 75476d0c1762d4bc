// A session played headless from a script of input snapshots (the null input
// devices) is recorded, then played again from its journal in a fresh user
// folder: every game step's state (every entity's position, the score) and
// the last frame's picture are the recorded run's. Journals that cannot be
// played are refused with their reason and the game runs live.
#include "console/KConsole.h"
#include "menu/KMenuMgr.h"
#include "core/KSessionJournal.h"
#include "entity/KSpatialComponent.h"
#include "game/Player.h"
#include "input/KInputMgr.h"
#include "input/journal/KJournalPlayer.h"
#include "platform/KPlatformFiles.h"
#include "platform/input/KNullInputDevices.h"
#include "tests/game/PackagedGame.h"
#include "tests/input/journal/KJournalTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// Scan codes.
enum Key : int {
    Esc = 1, Enter = 28, Space = 57, Up = 200, Down = 208, Left = 203, Right = 205, Grave = 41,
    S = 31, L = 38, O = 24, M = 50, Zero = 11, Dot = 52, Five = 6,
};

// Keys held for a number of frames; an empty step holds nothing. A step
// begins once the menus are still (nothing queued, no fade): their fades run
// on the real clock, which a loaded machine slows. Only the recorded run
// follows the script; the replay follows the journal.
struct Step {
    int Frames;
    std::vector<int> Keys;
};
using Script = std::vector<Step>;

// A tap: down for one frame, then up.
void Tap(Script& script, int key, int wait = 2)
{
    script.push_back({1, {key}});
    script.push_back({wait, {}});
}

void Type(Script& script, std::initializer_list<int> keys)
{
    for (int key : keys)
        Tap(script, key, 1);
}

// Shots one after another (each press fires once) while the keys are held.
void FireWhileHolding(Script& script, int shots, std::vector<int> keys)
{
    for (int i = 0; i < shots; ++i) {
        std::vector<int> firing = keys;
        firing.push_back(Space);
        script.push_back({1, firing});
        script.push_back({1, keys});
    }
}

// Title, New Game and an answer in each of the three joke menus.
void StartAGame(Script& script)
{
    for (int i = 0; i < 4; ++i)
        Tap(script, Enter);
}

struct Observed {
    std::vector<std::string> Steps;
    ColorBufferPicture Picture;
    float Score = 0.0f;
    int MostEntities = 0;
    bool SaveReportCopy = false; // a bug report's copy of the journal, after the script
    std::string ReportCopy;
};

class ScriptedGame : public PackagedGame {
public:
    ScriptedGame(const Script* script, KNullInputDevices* devices, Observed& seen)
        : Scripted(script), Devices(devices), Seen(seen)
    {
        WithTitleMenu = true;
    }

    void BeginFrame() override
    {
        if (Scripted)
            HoldKeysOfStep();
        GameApplication::BeginFrame();
    }

    // The offscreen window never has the keyboard's focus, so the engine
    // controls run as they would in a focused window (in both runs alike).
    void UpdateEngine() override
    {
        UpdateFrameStatistics();
        RunEngineControls();
        DrawFrameRate();
        UpdateConsole();
    }

    void Tick() override
    {
        GameApplication::Tick();
        char line[128];
        Player* player = GetPlayer();
        snprintf(line, sizeof line, "t %a score %a", double(TickTime), double(player ? player->Score : -1.0f));
        std::string state = line;
        if (player && player->Spatial) {
            const KVector3& p = player->Spatial->Current.Position;
            snprintf(line, sizeof line, " player %a %a %a", double(p.x), double(p.y), double(p.z));
            state += line;
        }
        KEntityList& list = GetEntities();
        for (int i = 0; i < list.Count(); ++i) {
            KSpatialComponent* spatial = list[i] ? list[i]->FindComponent<KSpatialComponent>() : nullptr;
            if (!spatial)
                continue;
            const KVector3& p = spatial->Current.Position;
            snprintf(line, sizeof line, " | %a %a %a", double(p.x), double(p.y), double(p.z));
            state += line;
        }
        Seen.MostEntities = std::max(Seen.MostEntities, list.Count());
        Seen.Steps.push_back(state);
    }

    void EndSession() override
    {
        Seen.Picture = ReadColorBuffer();
        Seen.Score = GetPlayer() ? GetPlayer()->Score : -1.0f;
        GameApplication::EndSession();
    }

private:
    static bool MenusAreStill()
    {
        const KMenuMgr& menus = KMenuMgr::Instance();
        return !menus.HasQueuedPush() && menus.GetTransition() == KMenuMgr::TransitionNone;
    }

    // The keys of the step under way; the quit request after the last step.
    void HoldKeysOfStep()
    {
        memset(Devices->Keys, 0, sizeof Devices->Keys);
        if (StepIndex >= Scripted->size()) {
            if (++FramesAfterScript == 3 && Seen.SaveReportCopy)
                Seen.ReportCopy = KSessionJournal::Instance().SaveCopyForReport(*this);
            if (FramesAfterScript == 3)
                RequestQuit();
            return;
        }
        const Step& step = (*Scripted)[StepIndex];
        if (FramesLeft == 0) {
            // Bounded: a menu that never settles ends the wait after 20 s of frames.
            if (!MenusAreStill() && ++FramesWaited < 2000)
                return;
            FramesWaited = 0;
            FramesLeft = step.Frames;
        }
        for (int key : step.Keys)
            Devices->Keys[key] = 0x80;
        if (--FramesLeft == 0)
            ++StepIndex;
    }

    const Script* Scripted;
    KNullInputDevices* Devices;
    Observed& Seen;
    size_t StepIndex = 0;
    int FramesLeft = 0;
    int FramesWaited = 0;
    int FramesAfterScript = 0;
};

// A whole session in root: the script's frames (then a few more), or, with
// no script, as long as the journal KILN_REPLAY names; frames bounds either.
void RunSession(const KTempFolder& root, const Script* script, int frames, Observed& seen)
{
    KApplication::SetQuitting(false);
    KScopedEnv userRoot("KILN_USER_ROOT", root.Str());
    KScopedEnv quitAfter("KILN_QUIT_AFTER_FRAMES", std::to_string(frames).c_str());
    KSessionLog::Destroy();
    KInputMgr::Destroy();
    auto devices = std::make_unique<KNullInputDevices>();
    KNullInputDevices* held = devices.get();
    KInputMgr::Instance().SetDevices(std::move(devices));
    ScriptedGame game(script, held, seen);
    KApplication::Register(&game);
    game.SetEventQueue(std::make_unique<KNullEventQueue>());
    KApplication::Run({}, &game);
    KApplication::SetQuitting(false);
    KApplication::Register(nullptr);
}

void WriteConfig(const KTempFolder& root, const std::string& extra)
{
    const std::filesystem::path config = root.GetPath() / "Mirelight" / "Config";
    std::filesystem::create_directories(config);
    std::ofstream(config / "Config.ini", std::ios::binary)
        << "ShowInitialSetup: false\r\n" << extra << "[Video]\r\nFullscreen: false\r\nVSync: false\r\n"
        << "WidthWindowed: 400\r\nHeightWindowed: 300\r\n";
}

struct Session {
    const char* Name;
    // Each frame a twentieth of a second of game time, or the real clock's.
    bool FixedFrames;
    Script Keys;
    bool Hits;
};

// Named in ctest's listing rather than dumped as bytes.
void PrintTo(const Session& session, std::ostream* out) { *out << session.Name; }

Script MenusOnly()
{
    Script script;
    // Down to Options and into it, about, back, down and up the title.
    Tap(script, Down);
    Tap(script, Enter);
    Tap(script, Down);
    Tap(script, Esc);
    Tap(script, Down);
    Tap(script, Up);
    Tap(script, Enter); // New Game: the first joke menu
    Tap(script, Esc);   // and back
    return script;
}

Script FiringAndHits()
{
    Script script;
    StartAGame(script);
    // Round the ring, firing all the way: the fish swim at every angle.
    FireWhileHolding(script, 20, {});
    FireWhileHolding(script, 100, {Left});
    FireWhileHolding(script, 30, {Right, Up});
    return script;
}

Script PauseAndConsole()
{
    Script script;
    StartAGame(script);
    FireWhileHolding(script, 10, {});
    Tap(script, Grave, 5);
    Type(script, {S, L, O, M, O, Space, Zero, Dot, Five, Enter});
    Tap(script, Grave, 5);
    FireWhileHolding(script, 10, {Left});
    Tap(script, Esc);
    Tap(script, Down);
    Tap(script, Esc);
    FireWhileHolding(script, 10, {});
    return script;
}

Script BackToTitleAndAgain()
{
    Script script;
    StartAGame(script);
    FireWhileHolding(script, 15, {Right});
    Tap(script, Esc);
    Tap(script, Down);
    Tap(script, Down);
    Tap(script, Enter); // Quit to Title, then its confirmation
    Tap(script, Left);
    Tap(script, Enter, 30);
    StartAGame(script);
    FireWhileHolding(script, 15, {Left});
    return script;
}

class JournalReplay : public testing::TestWithParam<Session> {};

TEST_P(JournalReplay, TheReplayMatchesTheRecordedRunStepForStepAndInItsLastPicture)
{
    const Session& session = GetParam();
    KTempFolder recordRoot, replayRoot;
    WriteConfig(recordRoot, session.FixedFrames ? "FixedEngineFPS: 20\r\nFixedGameFPS: 60\r\n" : "FixedGameFPS: 60\r\n");
    const std::string journal = (recordRoot.GetPath() / "session.journal").string();

    Observed recorded, replayed;
    {
        KScopedEnv record("KILN_RECORD", journal.c_str());
        RunSession(recordRoot, &session.Keys, 20000, recorded);
    }
    ASSERT_FALSE(recorded.Steps.empty());
    if (session.Hits) {
        EXPECT_GT(recorded.Score, 0.0f) << "the script was meant to hit fish; its last step: "
                                        << recorded.Steps.back().substr(0, 300) << " ("
                                        << std::count(recorded.Steps.back().begin(), recorded.Steps.back().end(), '|')
                                        << " entities, at most " << recorded.MostEntities << ")";
    }

    // A fresh user folder whose defaults differ (fullscreen, no fixed steps):
    // what changes play comes from the journal.
    {
        KScopedEnv replay("KILN_REPLAY", journal.c_str());
        KScopedEnv quit("KILN_REPLAY_QUIT", "1");
        RunSession(replayRoot, nullptr, 100000, replayed);
    }
    EXPECT_EQ("", KSessionJournal::Instance().GetDivergence());
    ASSERT_EQ(recorded.Steps.size(), replayed.Steps.size());
    for (size_t i = 0; i < recorded.Steps.size(); ++i)
        ASSERT_EQ(recorded.Steps[i], replayed.Steps[i]) << "step " << i;
    EXPECT_EQ(recorded.Score, replayed.Score);
    ASSERT_GT(recorded.Picture.Width, 0);
    EXPECT_EQ(recorded.Picture.Width, replayed.Picture.Width);
    EXPECT_EQ(recorded.Picture.Height, replayed.Picture.Height);
    size_t differing = 0, first = 0;
    for (size_t i = 0; i < recorded.Picture.Bytes.size() && i < replayed.Picture.Bytes.size(); ++i)
        if (recorded.Picture.Bytes[i] != replayed.Picture.Bytes[i] && differing++ == 0)
            first = i;
    EXPECT_EQ(0u, differing) << "the last frame's picture differs, first at pixel " << first / 4 << " of "
                             << recorded.Picture.Width << " x " << recorded.Picture.Height;
    // The journal's settings were played, not kept: the replay's folder has
    // only the defaults its first start wrote.
    std::ifstream config(replayRoot.GetPath() / "Mirelight" / "Config" / "Config.ini");
    const std::string text{std::istreambuf_iterator<char>(config), {}};
    EXPECT_EQ(std::string::npos, text.find("WidthWindowed: 400")) << "a replay writes none of the player's files";
}

INSTANTIATE_TEST_SUITE_P(Sessions, JournalReplay,
                         testing::Values(Session{"MenusOnly", false, MenusOnly(), false},
                                         Session{"FiringAndHits", true, FiringAndHits(), true},
                                         Session{"PauseAndConsole", true, PauseAndConsole(), false},
                                         Session{"BackToTitleAndAgain", true, BackToTitleAndAgain(), false}),
                         [](const testing::TestParamInfo<Session>& info) { return std::string(info.param.Name); });

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
}

bool ConsoleSaid(const std::string& text)
{
    for (const std::string& line : KConsole::RecentLines())
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

// Each journal is refused with its reason, the game runs its frames live,
// and the journal and the player's settings are left as they were.
TEST(JournalRefused, AJournalThatCannotBePlayedIsRefusedWithItsReasonAndTheGameRunsLive)
{
    KTempFolder root;
    WriteConfig(root, "FixedGameFPS: 60\r\n");
    const std::filesystem::path folder = root.GetPath();
    const std::vector<uint8_t> sample = SampleJournal();
    WriteBytes(folder / "truncated.journal", std::vector<uint8_t>(sample.begin(), sample.end() - 4));
    WriteBytes(folder / "garbage.journal", std::vector<uint8_t>(5000, 0xA5));
    WriteBytes(folder / "other.journal", sample); // another build's versions
    { std::ofstream(folder / "enormous.journal") << "KILNJRNL"; }
    std::filesystem::resize_file(folder / "enormous.journal", KJournalPlayer::MaxFileBytes + 1);
    struct Case {
        const char* File;
        const char* Reason;
    };
    const Case cases[] = {
        {"truncated.journal", "it is truncated"},
        {"garbage.journal", "it is not a journal"},
        {"other.journal", "it was recorded by Mirelight 1.00.0003 on KILN Game Engine 1.05.0007; this is Mirelight"},
        {"enormous.journal", "it is larger than 256 MB"},
        {"missing.journal", "it does not exist"},
    };
    for (const Case& c : cases) {
        const std::filesystem::path path = folder / c.File;
        const std::vector<uint8_t> before = std::filesystem::exists(path) && c.File[0] != 'e' ? ReadBytes(path)
                                                                                              : std::vector<uint8_t>();
        KConsole::ClearLines();
        Observed seen;
        {
            KScopedEnv replay("KILN_REPLAY", path.string().c_str());
            KScopedEnv quit("KILN_REPLAY_QUIT", "1");
            RunSession(root, nullptr, 3, seen);
        }
        EXPECT_TRUE(ConsoleSaid("Journal " + path.string() + " not replayed: " + std::string(c.Reason)))
            << c.File << ": " << (KConsole::RecentLines().empty() ? "" : KConsole::RecentLines().front());
        EXPECT_TRUE(ConsoleSaid("the game runs live")) << c.File;
        EXPECT_FALSE(seen.Steps.empty()) << c.File << ": no live frames";
        if (!before.empty()) {
            EXPECT_EQ(before, ReadBytes(path)) << c.File << " was touched";
        }
    }
    EXPECT_EQ(uint64_t(KJournalPlayer::MaxFileBytes + 1), std::filesystem::file_size(folder / "enormous.journal"));
    // The live sessions kept the player's settings as any session does.
    EXPECT_TRUE(std::filesystem::exists(folder / "Mirelight" / "Config" / "Config.ini"));
}

} // namespace

namespace {

enum MoreKeys : int { R = 19, E = 18, C = 46, D = 32, X = 45, T = 20, P = 25 };

// "record x" typed in the console saves, at "record stop", the session's
// journal from its start in Logs: a whole journal that plays the recorded
// game again up to that point.
// A bug report attaches a copy of the journal so far, whole: the live file has
// no end record yet, so it could not be played.
TEST(JournalReportCopy, TheCopyForABugReportIsAWholeJournalOfTheSessionSoFar)
{
    KTempFolder root;
    WriteConfig(root, "FixedEngineFPS: 20\r\nFixedGameFPS: 60\r\n");
    Script script;
    StartAGame(script);
    FireWhileHolding(script, 10, {Left});
    Observed recorded;
    recorded.SaveReportCopy = true;
    RunSession(root, &script, 20000, recorded);
    ASSERT_NE("", recorded.ReportCopy);
    EXPECT_EQ((root.GetPath() / "Mirelight" / "Logs").string(),
              std::filesystem::path(recorded.ReportCopy).parent_path().string());
    KJournalPlayer copy, whole;
    std::string error;
    ASSERT_TRUE(copy.Load(recorded.ReportCopy, error)) << error;
    ASSERT_TRUE(whole.Load((root.GetPath() / "Mirelight" / "Logs" / "Session.journal").string(), error)) << error;
    EXPECT_GT(copy.GetFrameCount(), 0u);
    EXPECT_LE(copy.GetFrameCount(), whole.GetFrameCount());
}

TEST(JournalRecordCommand, RecordThenStopSavesAWholeJournalOfTheSessionFromItsStart)
{
    KTempFolder root, again;
    WriteConfig(root, "FixedEngineFPS: 20\r\nFixedGameFPS: 60\r\n");
    Script script;
    StartAGame(script);
    FireWhileHolding(script, 10, {Left});
    Tap(script, Grave, 5);
    Type(script, {R, E, C, O, R, D, Space, X, Enter});
    script.push_back({10, {}});
    Type(script, {R, E, C, O, R, D, Space, S, T, O, P, Enter});
    Tap(script, Grave, 5);
    FireWhileHolding(script, 10, {Right});
    KConsole::ClearLines();
    Observed recorded, replayed;
    RunSession(root, &script, 20000, recorded);
    const std::filesystem::path copy = root.GetPath() / "Mirelight" / "Logs" / "x";
    EXPECT_TRUE(ConsoleSaid("Recording to " + copy.string() + " from the session's start"));
    EXPECT_TRUE(ConsoleSaid("Journal saved: " + copy.string()));

    KJournalPlayer player;
    std::string error;
    ASSERT_TRUE(player.Load(copy.string(), error)) << error;
    KJournalPlayer whole;
    ASSERT_TRUE(whole.Load((root.GetPath() / "Mirelight" / "Logs" / "Session.journal").string(), error)) << error;
    EXPECT_LT(player.GetFrameCount(), whole.GetFrameCount());
    EXPECT_GT(player.GetFrameCount(), 0u);

    {
        KScopedEnv replay("KILN_REPLAY", copy.string().c_str());
        KScopedEnv quit("KILN_REPLAY_QUIT", "1");
        RunSession(again, nullptr, 100000, replayed);
    }
    EXPECT_EQ("", KSessionJournal::Instance().GetDivergence());
    ASSERT_LE(replayed.Steps.size(), recorded.Steps.size());
    ASSERT_FALSE(replayed.Steps.empty());
    for (size_t i = 0; i < replayed.Steps.size(); ++i)
        ASSERT_EQ(recorded.Steps[i], replayed.Steps[i]) << "step " << i;
}

} // namespace

namespace {

// Without KILN_REPLAY_QUIT the session goes on after the journal's last
// frame, live, with the player at the controls.
TEST(JournalHandOver, AfterTheLastRecordedFrameThePlayerHasTheControls)
{
    KTempFolder root, again;
    WriteConfig(root, "FixedGameFPS: 60\r\n");
    Script script;
    Tap(script, Down);
    Tap(script, Up);
    Observed recorded, replayed;
    RunSession(root, &script, 20000, recorded);
    KJournalPlayer player;
    std::string error;
    ASSERT_TRUE(player.Load((root.GetPath() / "Mirelight" / "Logs" / "Session.journal").string(), error)) << error;
    const int frames = int(player.GetFrameCount());

    KConsole::ClearLines();
    {
        KScopedEnv replay("KILN_REPLAY", (root.GetPath() / "Mirelight" / "Logs" / "Session.journal").string().c_str());
        RunSession(again, nullptr, frames + 10, replayed);
    }
    EXPECT_TRUE(ConsoleSaid("Replay finished: " + std::to_string(frames) + " of " + std::to_string(frames)));
    EXPECT_TRUE(ConsoleSaid("The player has the controls"));
    // One step a frame on the paused title: ten live frames after the replay's.
    EXPECT_EQ(recorded.Steps.size() + 10, replayed.Steps.size());
    for (size_t i = 0; i < recorded.Steps.size() && i < replayed.Steps.size(); ++i)
        ASSERT_EQ(recorded.Steps[i], replayed.Steps[i]) << "step " << i;
}

} // namespace
