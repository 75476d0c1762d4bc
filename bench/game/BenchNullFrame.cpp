// The engine's own CPU cost of a frame, with no driver under it: the real
// game (its packages, content and passes) on the null GPU device, which
// keeps its books and draws nothing.
//
// NullGpuFrame/playing:1 is a frame of play at the game's busiest (sixty
// Betafish at the mouth of the tube, eight shots in flight far from them,
// some 500 debris particles kept in the air by untimed bursts between
// frames, the 8192 stars, the score text; menus closed); playing:0 is the
// title screen. Whole frames (RunFrame) at a forced 60 Hz engine and game
// clock; the mean and p99 of their CPU time (the main thread's: on a loaded
// machine the wall time, also printed, counts the time others ran on the
// core), the heap allocations per frame
// (none of these frames creates or destroys an entity, which
// entities_after shows), and each stage's share of the frame from the
// profiler's zones:
//   input      polling the devices and the controls
//   steps      the engine's step without its entities (controls, tasks, the
//              sweep of deleted entities)
//   entities   the entities' step without their collision
//   collision  the movers' sweeps against the collision registry
//   particles  moving the stars and debris, and writing their streams
//   draw_items binding and sorting each group's items
//   text       queuing the score and messages, and laying out their glyphs
//   submission the rest of the render: effects, parameters, device calls
//   other      what no zone covers (frame timing, menus, engine updates, the
//              game's timeline and zoom, the tube's scroll)
// The zones count wall time, so the shares are of the mean wall time.
#include "bench/game/BenchPlayScene.h"
#include "bench/support/KAllocCounter.h"
#include "content/KStreamMgr.h"
#include "core/KFrameStatistics.h"
#include "core/KProfiler.h"
#include "game/GameApplication.h"
#include "platform/KPlatformThread.h"
#include "platform/null/KNullGpuDevice.h"
#include "render/KRenderer.h"
#include "tests/support/KTestSupport.h"

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const bool g_Offscreen = SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen") == SDL_TRUE;

constexpr int kWarmFrames = 60;

class NullFrameGame : public GameApplication {
public:
    void RegisterContentSources() override
    {
        for (const char* name : {"Engine.npk", "Flume.npk", "FlumeHeavy.npk", "FlumeVersion.npk"})
            KStreamMgr::Instance().AddPackage((std::string(KILN_PACKAGES_DIR) + "/" + name).c_str());
    }
};

const char* const kZones[] = {"Input",     "Steps",         "Entities",      "Collision", "Render",
                              "DrawItems", "ParticlesMove", "ParticlesDraw", "TextQueue", "TextDraw"};

std::map<std::string, double> ZoneTotals()
{
    std::map<std::string, double> totals;
    for (const char* zone : kZones)
        totals[zone] = KProfiler::Exists() ? KProfiler::Instance().GetTotal(KName(zone)) : 0.0;
    return totals;
}

// Each stage's time per frame in microseconds, from the zones' growth over the run.
std::map<std::string, double> StageMicroseconds(const std::map<std::string, double>& before, double frames)
{
    std::map<std::string, double> zone;
    for (const auto& [name, seconds] : ZoneTotals())
        zone[name] = (seconds - before.at(name)) * 1.0e6 / frames;
    std::map<std::string, double> stage;
    stage["input"] = zone["Input"];
    stage["steps"] = zone["Steps"] - zone["Entities"];
    stage["entities"] = zone["Entities"] - zone["Collision"];
    stage["collision"] = zone["Collision"];
    stage["particles"] = zone["ParticlesMove"] + zone["ParticlesDraw"];
    stage["draw_items"] = zone["DrawItems"];
    stage["text"] = zone["TextQueue"] + zone["TextDraw"];
    stage["submission"] = zone["Render"] - zone["DrawItems"] - zone["ParticlesDraw"] - zone["TextDraw"];
    return stage;
}

// How many entities of a type the game holds, so the output shows the scene is the size it names.
int CountOf(GameApplication& game, KTypeId type)
{
    int count = 0;
    KEntityList& entities = game.GetEntities();
    for (int i = 0; i < entities.Count(); ++i)
        count += entities[i] && entities[i]->IsA(type) ? 1 : 0;
    return count;
}

void EndGame(std::unique_ptr<NullFrameGame> game)
{
    game->FinishRun();
    KApplication::SetQuitting(false);
    KApplication::Register(nullptr);
    game.reset();
}

} // namespace

static void NullGpuFrame(benchmark::State& state)
{
    (void)g_Offscreen;
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("KILN_NONINTERACTIVE", "1", 0);
    KScopedEnv nullGpu("KILN_GPU", "null");
    KTempFolder root;
    const bool playing = state.range(0) != 0;
    std::unique_ptr<NullFrameGame> game = StartBenchGame<NullFrameGame>(root.Str(), playing);
    auto* device = dynamic_cast<KNullGpuDevice*>(KRenderer::Instance().GetDevice());
    if (!device) {
        state.SkipWithError("the game is not on the null device");
        EndGame(std::move(game));
        return;
    }
    for (int i = 0; i < kWarmFrames; ++i)
        game->RunFrame();

    const int entities = game->GetEntities().Count();
    const uint64_t drawsBefore = device->GetDrawCount();
    const uint64_t resourcesBefore = device->GetBooks().Created;
    std::vector<float> frameMs, cpuMs;
    frameMs.reserve(size_t(state.max_iterations));
    cpuMs.reserve(size_t(state.max_iterations));
    uint64_t allocations = 0, mostInAFrame = 0;
    const std::map<std::string, double> zonesBefore = ZoneTotals();
    for (auto _ : state) {
        // Debris lives about two seconds: bursts, untimed, keep a few hundred in the air.
        if (playing)
            KeepDebris(*game, 500);
        const uint64_t before = KAllocationCount();
        const double cpuStart = KPlatform::CurrentThreadCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        game->RunFrame();
        const auto end = std::chrono::steady_clock::now();
        cpuMs.push_back(float((KPlatform::CurrentThreadCpuSeconds() - cpuStart) * 1000.0));
        const uint64_t allocated = KAllocationCount() - before;
        allocations += allocated;
        mostInAFrame = std::max(mostInAFrame, allocated);
        frameMs.push_back(std::chrono::duration<float, std::milli>(end - start).count());
    }
    const double frames = double(frameMs.size());
    const std::map<std::string, double> stages = StageMicroseconds(zonesBefore, frames);
    const KFrameStatistics statistics = KComputeFrameStatistics(std::move(frameMs));
    const KFrameStatistics cpu = KComputeFrameStatistics(std::move(cpuMs));
    state.counters["cpu_mean_ms"] = cpu.MeanMs;
    state.counters["cpu_p99_ms"] = cpu.P99Ms;
    state.counters["wall_mean_ms"] = statistics.MeanMs;
    state.counters["wall_p99_ms"] = statistics.P99Ms;
    state.counters["allocs_per_frame"] = double(allocations) / frames;
    state.counters["allocs_most_in_a_frame"] = double(mostInAFrame);
    double covered = 0.0;
    for (const auto& [stage, us] : stages) {
        state.counters["share_" + stage] = us / (statistics.MeanMs * 1000.0);
        covered += us;
    }
    state.counters["share_other"] = 1.0 - covered / (statistics.MeanMs * 1000.0);
    state.counters["us_collision"] = stages.at("collision");
    state.counters["draws_per_frame"] = double(device->GetDrawCount() - drawsBefore) / frames;
    state.counters["gpu_misuse"] = double(device->GetMisuseCount());
    state.counters["gpu_resources_made"] = double(device->GetBooks().Created - resourcesBefore);
    state.counters["entities"] = entities;
    state.counters["fish"] = CountOf(*game, Betafish::StaticTypeId());
    state.counters["shots"] = CountOf(*game, PlayerShot::StaticTypeId());
    state.counters["stars"] = game->GetStarParticles() ? game->GetStarParticles()->Particles.Count() : 0;
    state.counters["debris"] = game->GetDebrisParticles() ? game->GetDebrisParticles()->Particles.Count() : 0;
    state.counters["entities_after"] = game->GetEntities().Count();
    if (!device->GetLastMisuse().empty())
        state.SetLabel("last misuse: " + device->GetLastMisuse());
    EndGame(std::move(game));
}
BENCHMARK(NullGpuFrame)->ArgName("playing")->Arg(1)->Arg(0)->Iterations(1200)->Unit(benchmark::kMillisecond);
