// The developer console open and idle over the running game: frame times and
// heap allocations per frame once the first frames have grown the buffers
// (the font's queue, the shown lines). The goal is 0 allocations: an open
// console costs drawing, never the allocator.
#include "bench/support/KAllocCounter.h"
#include "console/prompt/KConsolePrompt.h"
#include "core/KFrameStatistics.h"
#include "game/GameApplication.h"
#include "tests/support/KTestSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

constexpr int kWarmFrames = 30, kTimedFrames = 300, kCountedUpdates = 50;

double NowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Argument 1: the console open; 0: the same frames closed, for comparison.
void ConsoleIdle(benchmark::State& state)
{
    KTempFolder root;
    KScopedEnv userRoot("KILN_USER_ROOT", root.Str());
    // ShowFPS off: the frame-rate text formats a pooled string every frame,
    // which is the frame counter's cost, not the console's.
    KWriteFileText(root.GetPath() / "Mirelight" / "Config" / "Config.ini",
                   "ShowInitialSetup: false\r\n[Video]\r\nFullscreen: false\r\nVSync: false\r\n"
                   "WidthWindowed: 1280\r\nHeightWindowed: 720\r\nFixedAspectRatio: 0\r\n");
    GameApplication* game = GameApplication::Create();
    if (!game) {
        state.SkipWithError("no application");
        return;
    }
    game->Startup();
    game->StartSession();
    game->BeginSession();
    std::vector<float> frameMs;
    uint64_t allocations = 0, frames = 0, updateAllocations = 0;
    for (auto _ : state) {
        KConsolePrompt* console = game->GetConsole();
        if (state.range(0) == 1 && console && !console->IsOpen())
            console->Toggle();
        for (int frame = 0; frame < kWarmFrames + kTimedFrames; ++frame) {
            const uint64_t before = KAllocationCount();
            const double start = NowMs();
            if (!game->PumpMessages())
                break;
            game->RunFrame();
            if (frame >= kWarmFrames) {
                frameMs.push_back(float(NowMs() - start));
                allocations += KAllocationCount() - before;
                ++frames;
            }
        }
    }
    // The console's own frame work, counted alone after the timed frames (the
    // whole frame also holds whatever the game allocates).
    KConsolePrompt* console = game->GetConsole();
    for (int frame = 0; console && console->IsOpen() && frame < kCountedUpdates; ++frame) {
        if (!game->PumpMessages())
            break;
        game->RunFrame();
        const uint64_t before = KAllocationCount();
        console->Update();
        updateAllocations += KAllocationCount() - before;
    }
    game->FinishRun();
    KApplication::Register(nullptr);
    delete game;
    KApplication::SetQuitting(false);
    if (frames == 0 || frameMs.empty()) {
        state.SkipWithError("no frames ran");
        return;
    }
    const KFrameStatistics stats = KComputeFrameStatistics(frameMs);
    state.counters["mean_ms"] = stats.MeanMs;
    state.counters["p99_ms"] = stats.P99Ms;
    state.counters["allocs_per_frame"] = double(allocations) / double(frames);
    state.counters["console_update_allocs"] = double(updateAllocations);
}

} // namespace

BENCHMARK(ConsoleIdle)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
