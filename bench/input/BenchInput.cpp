// Input's share of a frame: one poll of the SDL devices, then the control
// updates of one engine frame (phase 1) and one game step (phase 2), with the
// game's controls, stick and default bindings registered. Goal: far below 1%
// of a 16.7 ms frame.
#include "game/GameApplication.h"
#include "input/KControlMgr.h"
#include "input/KInputMgr.h"
#include "platform/input/KNullInputDevices.h"

#include <benchmark/benchmark.h>

namespace {

void RegisterGameControls()
{
    KControlMgr::Destroy();
    GameApplication game;
    game.RegisterEngineControls();
    game.SetDefaultEngineBindings();
    KApplication::Register(nullptr);
}

void RunFrames(benchmark::State& state)
{
    KInputMgr& input = KInputMgr::Instance();
    KControlMgr& controls = KControlMgr::Instance();
    float now = 0.0f;
    for (auto _ : state) {
        input.Poll(0.016f);
        now += 0.016f;
        controls.Update(0.016f, now, 1);
        controls.Update(0.016f, now, 2);
        benchmark::DoNotOptimize(controls.GetValue(KName("Gameplay"), KName("MoveUp")));
    }
}

} // namespace

static void BM_InputFrameSdl(benchmark::State& state)
{
    RegisterGameControls();
    KInputMgr::Destroy();
    KInputMgr::Instance().Initialize(true);
    RunFrames(state);
    KInputMgr::Destroy();
    KControlMgr::Destroy();
}
BENCHMARK(BM_InputFrameSdl);

// A pad selected and the player moving diagonally while firing: every kind of
// binding and the stick do their full work.
static void BM_InputFramePadAndKeys(benchmark::State& state)
{
    RegisterGameControls();
    KInputMgr::Destroy();
    auto devices = std::make_unique<KNullInputDevices>();
    KControllerInfo pad;
    pad.InstanceName = "Pad";
    pad.IsGameController = true;
    devices->Controllers.push_back(pad);
    devices->PadsPresent[0] = true;
    devices->Pads[0].ThumbLX = 20000;
    devices->Pads[0].RightTrigger = 200;
    devices->Keys[200] = devices->Keys[205] = devices->Keys[57] = 0x80;
    KInputMgr::Instance().SetDevices(std::move(devices));
    KInputMgr::Instance().Initialize(true);
    KInputMgr::Instance().RefreshPads();
    RunFrames(state);
    KInputMgr::Destroy();
    KControlMgr::Destroy();
}
BENCHMARK(BM_InputFramePadAndKeys);
