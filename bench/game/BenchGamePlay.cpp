// A frame of play at the game's busiest: sixty Betafish circling at the mouth
// of the tube, eight shots in flight, a few hundred debris particles and the
// 8192 stars, through the real game (its packages and content, headless).
//
// GamePlayFrame times whole frames (BeginFrame, one fixed step, the frame
// work, Render) at a forced 60 Hz engine and game clock, and apart from them
// the game step and the frame work alone (the CPU side of play). It counts the
// heap allocations of the timed frames: none of them creates or destroys an
// entity (the shots fly slowly far from the fish, so nothing is hit), and such
// a frame should allocate nothing.
#include "bench/game/BenchPlayScene.h"
#include "bench/support/KAllocCounter.h"
#include "content/KStreamMgr.h"
#include "game/GameApplication.h"
#include "render/scene/KParticleSystem.h"

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

const bool g_Offscreen = SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen") == SDL_TRUE;

class PackagedGame : public GameApplication {
public:
    void RegisterContentSources() override
    {
        for (const char* name : {"Engine.npk", "Flume.npk", "FlumeHeavy.npk", "FlumeVersion.npk"})
            KStreamMgr::Instance().AddPackage((std::string(KILN_PACKAGES_DIR) + "/" + name).c_str());
    }
};

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

} // namespace

static void GamePlayFrame(benchmark::State& state)
{
    (void)g_Offscreen;
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("KILN_NONINTERACTIVE", "1", 0);
    char root[] = "/tmp/kiln_bench_playXXXXXX";
    if (!mkdtemp(root)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    auto game = StartBenchGame<PackagedGame>(root);
    for (int i = 0; i < 30; ++i)
        game->RunFrame();

    const int entities = game->GetEntities().Count();
    std::vector<double> frameMs, stepMs, frameWorkMs;
    frameMs.reserve(size_t(state.max_iterations));
    uint64_t allocations = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const uint64_t before = KAllocationCount();
        Clock::time_point start = Clock::now();
        game->RunFrame();
        const double ms = Ms(start);
        allocations += KAllocationCount() - before;
        frameMs.push_back(ms);
        ++frames;
        start = Clock::now();
        game->TickStep = 0.0f; // the game work again, with the clock standing
        game->Tick();
        stepMs.push_back(Ms(start));
        start = Clock::now();
        game->UpdateFrame();
        frameWorkMs.push_back(Ms(start));
    }
    state.counters["ms_frame"] = Median(frameMs);
    state.counters["ms_game_step"] = Median(stepMs);
    state.counters["ms_frame_work"] = Median(frameWorkMs);
    state.counters["allocations_per_frame"] = double(allocations) / double(std::max<int64_t>(frames, 1));
    state.counters["entities"] = entities;
    state.counters["entities_after"] = game->GetEntities().Count();
    state.counters["debris"] = game->GetDebrisParticles() ? game->GetDebrisParticles()->Particles.Count() : 0;
    game->FinishRun();
    KApplication::SetQuitting(false);
    KApplication::Register(nullptr);
    game.reset();
    std::string command = std::string("rm -rf ") + root;
    (void)system(command.c_str());
}
BENCHMARK(GamePlayFrame)->Iterations(90)->Unit(benchmark::kMillisecond)->UseRealTime();
