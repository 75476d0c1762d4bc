// Loading the player's input files at their size caps: the bindings file
// (1 MiB, 87,264 bindings of one control) and the controller database (20,000
// mapping lines). Goal: time linear in the file, a few milliseconds at the
// cap. Each has a counterpart doing the work the old way - AddBinding
// per binding, SDL reading the database itself - whose time grows with the
// square of the count; compare the two at the same count.
#include "input/KControlMgr.h"
#include "platform/input/KControllerMappings.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

const char* const kGroup = "Gameplay";
const char* const kControl = "Fire";

void RegisterOneControl()
{
    KControlMgr::Destroy();
    KControlMgr& controls = KControlMgr::Instance();
    controls.AddGroup(KName(kGroup), true, false);
    controls.AddControl(KName(kGroup), KName(kControl));
}

// count distinct button bindings on one control, as a file holds them.
std::vector<KBinding> DistinctBindings(int64_t count)
{
    std::vector<KBinding> bindings;
    for (int64_t i = 0; i < count; ++i)
        bindings.push_back(KBinding::Button(KDeviceKeyboard, int32_t(i)));
    return bindings;
}

std::vector<uint8_t> BindingsFile(int64_t count)
{
    RegisterOneControl();
    for (const KBinding& binding : DistinctBindings(count))
        KControlMgr::Instance().FindControl(KName(kGroup), KName(kControl))->bindings.push_back(binding);
    return KControlMgr::Instance().WriteBindingsFile();
}

std::string MappingsText(int64_t lines)
{
    std::string text;
    char line[128];
    for (int64_t i = 0; i < lines; ++i) {
        snprintf(line, sizeof(line), "03000000%04x0000%04x000000000000,Pad %lld,a:b0,b:b1,x:b2,platform:Linux,\n",
                 unsigned(i & 0xffff), unsigned((i >> 16) & 0xffff), static_cast<long long>(i));
        text += line;
    }
    return text;
}

} // namespace

static void BM_BindingsFileLoad(benchmark::State& state)
{
    const std::vector<uint8_t> file = BindingsFile(state.range(0));
    for (auto _ : state) {
        KControlMgr::Instance().ClearAllBindings();
        benchmark::DoNotOptimize(KControlMgr::Instance().ApplyBindingsFile(file.data(), file.size()));
    }
    state.counters["bindings"] = double(state.range(0));
    KControlMgr::Destroy();
}
BENCHMARK(BM_BindingsFileLoad)->Arg(8192)->Arg(16384)->Arg(87264)->Unit(benchmark::kMillisecond);

static void BM_BindingsAddedOneByOne(benchmark::State& state)
{
    RegisterOneControl();
    const std::vector<KBinding> bindings = DistinctBindings(state.range(0));
    for (auto _ : state) {
        KControlMgr::Instance().ClearAllBindings();
        for (const KBinding& binding : bindings)
            KControlMgr::Instance().AddBinding(KName(kGroup), KName(kControl), binding);
    }
    state.counters["bindings"] = double(state.range(0));
    KControlMgr::Destroy();
}
BENCHMARK(BM_BindingsAddedOneByOne)->Arg(8192)->Arg(16384)->Unit(benchmark::kMillisecond);

static void BM_ControllerMappingsParse(benchmark::State& state)
{
    const std::string text = MappingsText(state.range(0));
    for (auto _ : state) {
        KControllerMappings mappings;
        benchmark::DoNotOptimize(mappings.Parse(text, "Linux"));
    }
    state.counters["lines"] = double(state.range(0));
}
BENCHMARK(BM_ControllerMappingsParse)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

static void BM_ControllerMappingsBySdl(benchmark::State& state)
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "kiln_bench_gamecontrollerdb.txt";
    std::ofstream(path, std::ios::binary) << MappingsText(state.range(0));
    for (auto _ : state) {
        SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
        benchmark::DoNotOptimize(SDL_GameControllerAddMappingsFromFile(path.c_str()));
        state.PauseTiming();
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER); // drops the mappings again
        state.ResumeTiming();
    }
    std::filesystem::remove(path);
    state.counters["lines"] = double(state.range(0));
}
BENCHMARK(BM_ControllerMappingsBySdl)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);
