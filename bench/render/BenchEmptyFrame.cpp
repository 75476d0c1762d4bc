// An empty engine frame at 1280 x 720: the back buffer cleared, presented
// (blit to the window and swap) and the one-frame-ahead fence waited for.
// Compare with BareClearSwap in BenchBareGlFrame.cpp, the floor set by SDL and
// the driver alone.
#include "platform/KPlatformWindow.h"
#include "render/KRenderer.h"

#include <benchmark/benchmark.h>

static void RendererEmptyFrame(benchmark::State& state)
{
    auto window = KPlatformWindow::Create("bench", 1280, 720, KWindowStyle::Windowed);
    bool fullscreen = false;
    if (!window || !KRenderer::Instance().CreateDevice(*window, 1280, 720, false, fullscreen)) {
        state.SkipWithError("no GL device");
        return;
    }
    KRenderer& renderer = KRenderer::Instance();
    for (auto _ : state)
        renderer.RenderFrame(false);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    KRenderer::Destroy();
}
BENCHMARK(RendererEmptyFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
