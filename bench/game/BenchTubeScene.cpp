// The game's tube scene: what a frame of the real game content costs through
// the engine, what each of its passes adds, and the bare-GL floor of the same
// full-screen work.
//
// GameTubeFrame runs the game (its packages, passes and content, sixty fish
// at the mouth of the tube, shots and debris in play) headless and, inside
// its own Render, times frames with every pass on, then with one pass off at
// a time: the difference is that pass's share ("ms_<pass>"). With
// playing:0 it does the same on the title screen (the menu open, the game
// paused behind it, no game faded in yet), which is the first thing a player
// sees.
// The renderer waits for the previous frame's fence before presenting, so a
// frame's wall time is the GPU's. Each figure is a median over 32 frames.
//
// TubeFrameAgainstFloor sets the frame of play against two floors. The first
// is the frame itself with nothing of the engine: one frame of the game's
// device calls is recorded (platform/trace/KGpuTraceRecorder.h) and drawn
// again and again on a GL device of its own, so the same shaders, textures,
// uniform values and states make the same picture (the benchmark counts the
// pixels that differ). The second, BareTubeFloor (BenchTubeFloor.cpp), draws
// the same kinds of work with one-line shaders, from what this benchmark saw
// (BenchTubeCapture.h); it runs after it.
#include <SDL.h>

#include "bench/game/BenchPlayScene.h"
#include "bench/game/BenchTubeCapture.h"
#include "entity/KCamera.h"
#include "entity/KSpatialComponent.h"
#include "game/Betafish.h"
#include "game/Player.h"
#include "render/scene/KParticleSystem.h"
#include "content/KStreamMgr.h"
#include "bench/support/KFloorReport.h"
#include "platform/trace/KGpuTraceRecorder.h"
#include "platform/trace/KGpuTraceReplay.h"
#include "platform/KGpuDeviceFactory.h"
#include "core/KSessionLog.h"
#include "game/GameApplication.h"
#include "platform/KPlatformEvents.h"
#include "render/KRenderer.h"
#include "render/scene/KSceneObject.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const bool g_OffscreenByDefault = SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen") == SDL_TRUE;

constexpr int kWarmFrames = 4;
constexpr int kTimedFrames = 32;

// The size, camera, meshes and particles of the frame being timed.
void CaptureScene(GameApplication& game)
{
    TubeSceneCapture& scene = TheTubeScene();
    scene.Width = game.VirtualWidth;
    scene.Height = game.VirtualHeight;
    if (KCamera* camera = game.GetCamera()) {
        KMatrixMultiply(scene.ViewProjection, camera->View, camera->Projection);
        scene.InvAspect = 1.0f / camera->Aspect;
        scene.InvTanHalfFov = 1.0f / std::tan(camera->FieldOfView / 2.0f);
    }
    scene.MeshWorlds.clear();
    KEntityList& entities = game.GetEntities();
    for (int i = 0; i < entities.Count(); ++i) {
        KSpatialComponent* spatial = nullptr;
        if (entities[i] && entities[i]->IsA(Betafish::StaticTypeId()))
            spatial = static_cast<Betafish*>(entities[i])->Spatial;
        else if (entities[i] && entities[i]->IsA(Player::StaticTypeId()))
            spatial = static_cast<Player*>(entities[i])->Spatial;
        if (spatial) {
            KMatrix world;
            scene.MeshWorlds.push_back(KWorldMatrix(world, spatial->Current));
        }
    }
    scene.Particles.clear();
    for (KParticleSystem* system : {game.GetStarParticles(), game.GetDebrisParticles()})
        for (int i = 0; system && i < system->Particles.Count(); ++i)
            scene.Particles.push_back(system->Particles[i].Position);
}

class TimedGame : public GameApplication {
public:
    TimedGame(bool playing, bool passShares, bool record)
        : Playing(playing), PassShares(passShares), Record(record)
    {
    }

    void RegisterContentSources() override
    {
        for (const char* name : {"Engine.npk", "Flume.npk", "FlumeHeavy.npk", "FlumeVersion.npk"})
            KStreamMgr::Instance().AddPackage((std::string(KILN_PACKAGES_DIR) + "/" + name).c_str());
    }

    void Startup() override
    {
        GameApplication::Startup();
        KStandOnFullHdDesktop(*this);
    }

    void Render() override
    {
        // Long after the fade, so every pass draws what it draws in play,
        // with the fish at the mouth, shots in flight and debris in the air.
        if (!Busy && Playing) {
            StartPlaying(*this);
            FillTheMouth(*this);
            LaunchSlowShots(*this);
            Busy = true;
        }
        if (Playing) {
            KeepDebris(*this, 400);
            TickTime = GetGameStartTime() + 10.0f;
        }
        // The last warm frame is the one recorded: its read-back of the
        // picture costs time no timed frame should pay.
        KGpuTraceRecorder* recorder = Record ? KLastTraceRecorder() : nullptr;
        const bool recording = recorder && Playing && Configuration == 0 && Frame == kWarmFrames - 1;
        if (recording)
            recorder->Arm();
        auto start = std::chrono::steady_clock::now();
        GameApplication::Render();
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (recording && recorder->HasTrace())
            TheTubeTrace() = recorder->GetTrace();
        Step(ms);
    }

    std::map<std::string, double> Results;
    std::vector<double> FrameTimes; // every pass on

private:
    // Configuration 0: every pass on. Configuration k alternates two frames
    // with pass k - 1 on and two with it off, so that a slow stretch of the
    // machine falls on both sides of a difference; the median difference is
    // the pass's share. Only the second frame of each two is timed: a frame's
    // present waits for the frame before it, which must be drawn the same way.
    void Step(double ms)
    {
        const auto& passes = KRenderer::Instance().GetPasses();
        if (Playing && Configuration == 0 && Frame == kWarmFrames)
            CaptureScene(*this);
        if (Frame >= kWarmFrames && (Configuration == 0 || Frame % 2 == 1))
            Times.push_back(ms);
        if (Configuration > 0)
            passes[size_t(Configuration - 1)]->Enabled = (Frame + 1) % 4 < 2 && WasEnabled;
        if (++Frame < kWarmFrames + kTimedFrames)
            return;
        if (Configuration == 0)
            FrameTimes = Times;
        Results[Configuration == 0 ? std::string("ms_frame")
                                   : "ms_" + std::string(KNameText(passes[size_t(Configuration - 1)]->Name))] =
            Median(Configuration > 0);
        if (Configuration > 0)
            passes[size_t(Configuration - 1)]->Enabled = WasEnabled;
        Frame = 0;
        Times.clear();
        if (!PassShares || size_t(++Configuration) > passes.size()) {
            RequestQuit();
            return;
        }
        WasEnabled = passes[size_t(Configuration - 1)]->Enabled;
    }

    // Of the frame times, or of the differences (pass on - pass off) of each pair.
    double Median(bool pairs) const
    {
        std::vector<double> values;
        if (!pairs)
            values = Times;
        for (size_t i = 0; pairs && i + 1 < Times.size(); i += 2)
            values.push_back(Times[i] - Times[i + 1]);
        std::sort(values.begin(), values.end());
        return values.empty() ? 0.0 : values[values.size() / 2];
    }

    const bool Playing;
    const bool PassShares;
    const bool Record;
    bool Busy = false;
    int Frame = 0;
    int Configuration = 0;
    std::vector<double> Times;
    bool WasEnabled = true;
};

// The game run through its own loop until TimedGame has what it measures;
// with record, through a device recorder that leaves a frame in TheTubeTrace.
std::unique_ptr<TimedGame> RunTimedGame(bool playing, bool passShares, int width = 1280, int height = 720,
                                        bool record = false)
{
    (void)g_OffscreenByDefault;
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("KILN_NONINTERACTIVE", "1", 0);
    char root[] = "/tmp/kiln_bench_tubeXXXXXX";
    if (!mkdtemp(root))
        return nullptr;
    setenv("KILN_USER_ROOT", root, 1);
    WriteBenchConfig(root, width, height);
    KApplication::SetQuitting(false);
    KSessionLog::Destroy();
    auto game = std::make_unique<TimedGame>(playing, passShares, record);
    KApplication::Register(game.get());
    game->SetEventQueue(std::make_unique<KNullEventQueue>());
    KSetGpuDeviceWrapper(record ? KWrapInTraceRecorder : nullptr);
    KApplication::Run({}, game.get());
    KSetGpuDeviceWrapper(nullptr);
    KApplication::SetQuitting(false);
    KApplication::Register(nullptr);
    std::string command = std::string("rm -rf ") + root;
    (void)system(command.c_str());
    return game;
}

// Frames of the recorded frame drawn again, after warmFrames untimed ones.
std::vector<float> RunShadedFloorFrames(KGpuTraceReplay& floor, int warmFrames, int frames)
{
    std::vector<float> frameMs;
    for (int frame = 0; frame < warmFrames; ++frame)
        floor.DrawFrame();
    for (int frame = 0; frame < frames; ++frame) {
        auto start = std::chrono::steady_clock::now();
        floor.DrawFrame();
        const std::chrono::duration<float, std::milli> spent = std::chrono::steady_clock::now() - start;
        frameMs.push_back(spent.count());
    }
    return frameMs;
}

// The size the game was recorded at, how many pixels of the floor's picture
// differ from the game's (0: the floor draws the same picture), and the
// calls and draws of its frame.
void CountShadedFloor(benchmark::State& state, const KGpuTrace& trace)
{
    KGpuTraceReplay floor(trace);
    if (!floor.IsReady())
        return;
    floor.DrawFrame();
    const std::vector<uint8_t> picture = floor.DrawFrameReadingPicture();
    size_t differing = trace.Picture.size() / 4;
    if (picture.size() == trace.Picture.size()) {
        differing = 0;
        for (size_t i = 0; i + 4 <= picture.size(); i += 4)
            differing += !std::equal(&picture[i], &picture[i] + 4, &trace.Picture[i]);
    }
    const auto draws = std::count_if(trace.Frame.begin(), trace.Frame.end(), [](const KGpuTraceCall& call) {
        return call.Op == KGpuTraceOp::Draw || call.Op == KGpuTraceOp::DrawIndexed;
    });
    state.counters["width"] = trace.Width;
    state.counters["height"] = trace.Height;
    state.counters["floor_pixels_differing"] = double(differing);
    state.counters["floor_calls"] = double(trace.Frame.size());
    state.counters["floor_draws"] = double(draws);
}

} // namespace

static void GameTubeFrame(benchmark::State& state)
{
    std::unique_ptr<TimedGame> game;
    for (auto _ : state)
        game = RunTimedGame(state.range(0) != 0, true);
    if (!game) {
        state.SkipWithError("no temporary folder");
        return;
    }
    for (const auto& [name, ms] : game->Results)
        state.counters[name] = ms;
    if (state.range(0) != 0) {
        state.counters["width"] = TheTubeScene().Width;
        state.counters["height"] = TheTubeScene().Height;
        state.counters["meshes"] = double(TheTubeScene().MeshWorlds.size() * 2);
        state.counters["particles"] = double(TheTubeScene().Particles.size());
    }
}

// The game's frame of play and its floors', in turns so that a change in the
// machine's load falls on all; pooled statistics of each and their ratios,
// at the window size of the arguments. The game is recorded in a run of its
// own: the timed runs go through no recorder.
static void TubeFrameAgainstFloor(benchmark::State& state)
{
    constexpr int kRounds = 5;
    const int width = int(state.range(0)), height = int(state.range(1));
    std::vector<float> gameMs, shadedMs, bareMs;
    for (auto _ : state) {
        RunTimedGame(true, false, width, height, true);
        const KGpuTrace& trace = TheTubeTrace();
        CountShadedFloor(state, trace);
        for (int round = 0; round < kRounds; ++round) {
            std::unique_ptr<TimedGame> game = RunTimedGame(true, false, width, height);
            if (game)
                gameMs.insert(gameMs.end(), game->FrameTimes.begin(), game->FrameTimes.end());
            KGpuTraceReplay shaded(trace);
            if (shaded.IsReady())
                for (float ms : RunShadedFloorFrames(shaded, kWarmFrames, kTimedFrames))
                    shadedMs.push_back(ms);
            for (double ms : RunTubeFloorFrames(kWarmFrames, kTimedFrames))
                bareMs.push_back(float(ms));
        }
    }
    KReportAgainstFloor(state, "game", gameMs, std::move(bareMs), "bare_");
    KReportAgainstFloor(state, "game", std::move(gameMs), std::move(shadedMs));
}

KGpuTrace& TheTubeTrace()
{
    static KGpuTrace trace;
    return trace;
}

TubeSceneCapture& TheTubeScene()
{
    static TubeSceneCapture scene;
    return scene;
}

void BareTubeFloor(benchmark::State& state);

BENCHMARK(GameTubeFrame)->ArgName("playing")->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// After the game, whose size and scene it draws.
BENCHMARK(BareTubeFloor)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(TubeFrameAgainstFloor)
    ->ArgNames({"width", "height"})
    ->Args({1280, 720})
    ->Args({800, 600})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
