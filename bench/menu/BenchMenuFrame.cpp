// Open menus sitting idle: the game as it ships at 1280 x 720 windowed, with
// the title menu open and then the options menu over it, driven through the
// same RunFrame the loop calls. The figures are the frame time and the heap
// allocations per frame after the menus have faded in; the goal is zero.
#include "bench/support/KAllocCounter.h"
#include "game/GameApplication.h"
#include "menu/KMenuMgr.h"
#include "tests/support/KTestSupport.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kSettleFrames = 60;

bool Frames(GameApplication& game, int count)
{
    for (int i = 0; i < count; ++i) {
        if (!game.PumpMessages())
            return false;
        game.RunFrame();
    }
    return true;
}

void BM_IdleMenuFrame(benchmark::State& state)
{
    KTempFolder root;
    KScopedEnv userRoot("KILN_USER_ROOT", root.Str());
    KWriteFileText(root.GetPath() / "Mirelight" / "Config" / "Config.ini",
                   "ShowInitialSetup: false\r\n[Video]\r\nFullscreen: false\r\nVSync: false\r\n"
                   "WidthWindowed: 1280\r\nHeightWindowed: 720\r\nFixedAspectRatio: 0\r\n");
    GameApplication* game = GameApplication::Create();
    if (!game) {
        state.SkipWithError("no game");
        return;
    }
    game->Startup();
    game->StartSession();
    game->BeginSession();
    const bool optionsOpen = state.range(0) != 0;
    Frames(*game, kSettleFrames);
    if (optionsOpen) {
        KMenuMgr::Instance().Push(game->CreateOptionsMenu());
        Frames(*game, kSettleFrames);
    }
    uint64_t allocations = 0, frames = 0;
    for (auto _ : state) {
        const uint64_t before = KAllocationCount();
        if (!Frames(*game, 1))
            break;
        allocations += KAllocationCount() - before;
        ++frames;
    }
    state.counters["menus"] = double(KMenuMgr::Instance().GetDepth());
    state.counters["allocs_per_frame"] = frames ? double(allocations) / double(frames) : -1.0;
    game->FinishRun();
    KApplication::Register(nullptr);
    delete game;
    KApplication::SetQuitting(false);
}

} // namespace

BENCHMARK(BM_IdleMenuFrame)->Arg(0)->Arg(1)->ArgName("options")->Unit(benchmark::kMillisecond)->Iterations(300);
