// The loop's fixed costs: one empty frame, a temporary string, interning a name.
#include "config/KSettings.h"
#include "content/KNameTable.h"
#include "core/KApplication.h"
#include "base/KFrameStrings.h"
#include "platform/KPlatformEvents.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

static void BM_EmptyFrame(benchmark::State& state)
{
    KApplication app;
    KApplication::Register(&app);
    app.SetEventQueue(std::make_unique<KNullEventQueue>());
    app.RegisterSettings();
    app.StartSession();
    for (auto _ : state) {
        app.PumpMessages();
        app.BeginFrame();
        // One iteration runs TickCount ticks, so its time depends on that count.
        for (int i = 0; i < app.TickCount; ++i)
            app.Tick();
        app.UpdateEngine();
        app.UpdateFrame();
        app.Render();
    }
    // The application lives on this function's stack, so it is unregistered before it goes out of
    // scope.
    KApplication::Register(nullptr);
    KSettings::Instance().Clear();
}
BENCHMARK(BM_EmptyFrame);

static void BM_FormatTemp(benchmark::State& state)
{
    int frame = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatTemp("%s: %d\n", "FPS", frame));
        // The flush is timed too, but only on every 64th call (64, 128 and so on), which spreads
        // its cost.
        if (++frame % 64 == 0)
            KFrameStrings::Instance().Flush();
    }
}
BENCHMARK(BM_FormatTemp);

static void BM_InternKnownName(benchmark::State& state)
{
    std::vector<std::string> names;
    for (int i = 0; i < 2000; ++i)
        names.push_back("Setting_" + std::to_string(i));
    // Interning all 2000 names before the timed loop means that loop meets only names already
    // seen.
    for (const std::string& name : names)
        KName(name);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(KName(names[i]));
        // Takes the names in turn, wrapping from 1999 back to 0.
        i = (i + 1) % names.size();
    }
}
BENCHMARK(BM_InternKnownName);

static void BM_FixedName(benchmark::State& state)
{
    // Being static, the name is built once, before the timed loop, which measures Id() alone.
    static const KFixedName name("wvpMat");
    for (auto _ : state)
        benchmark::DoNotOptimize(name.Id());
}
BENCHMARK(BM_FixedName);
