// The engine's own frame against a bare GL program doing the least every
// frame must do: clear a colour and depth-stencil target, draw it onto the
// window with one full-screen textured quad, swap and wait for the GPU.
//
// The engine side is an application with nothing of its own: the engine's
// package and passes, the grey default pass, no menu and no text, at 1280 x 720
// windowed, vsync off, FixedAspectRatio 0, driven through the same RunFrame
// the loop calls (the game itself is timed by the tube scene benchmarks).
// Engine and floor take turns, several rounds each, so a change in the
// machine's load falls on both; the figures are the pooled frame statistics
// of each side and their ratios, and the engine's heap allocations per steady
// frame.
#include "bench/support/KAllocCounter.h"
#include "bench/support/KBareGl.h"
#include "bench/support/KBenchConfig.h"
#include "bench/support/KFloorReport.h"
#include "core/KApplication.h"
#include "tests/support/KTestSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kWarmFrames = 60, kTimedFrames = 400, kRounds = 3;

double NowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The engine and nothing else: no title menu, no content of a game.
class EmptyApplication : public KApplication {
public:
    KMenu* CreateTitleMenu() override { return nullptr; }
};

struct EngineRun {
    std::vector<float> FrameMs;
    uint64_t Allocations = 0;
    uint64_t Frames = 0;
};

void RunEngine(EngineRun& run)
{
    KTempFolder root;
    KScopedEnv userRoot("KILN_USER_ROOT", root.Str());
    KApplication* game = new EmptyApplication();
    KApplication::Register(game);
    KWriteBenchConfig(root.GetPath() / game->GetUserFolderName());
    game->Startup();
    KStandOnFullHdDesktop(*game);
    game->StartSession();
    game->BeginSession();
    run.FrameMs.reserve(run.FrameMs.size() + kTimedFrames); // its growth is not the engine's
    for (int frame = 0; frame < kWarmFrames + kTimedFrames; ++frame) {
        bool timed = frame >= kWarmFrames;
        uint64_t allocationsBefore = KAllocationCount();
        double start = NowMs();
        if (!game->PumpMessages())
            break;
        game->RunFrame();
        if (timed) {
            run.FrameMs.push_back(float(NowMs() - start));
            run.Allocations += KAllocationCount() - allocationsBefore;
            ++run.Frames;
        }
    }
    game->FinishRun();
    KApplication::Register(nullptr);
    delete game;
    KApplication::SetQuitting(false);
}

void RunFloor(std::vector<float>& frameMs)
{
    KBareGlWindow window(kWidth, kHeight);
    if (!window.IsReady())
        return;
    GLuint colour, depth, framebuffer, vertexArray;
    glGenTextures(1, &colour);
    glBindTexture(GL_TEXTURE_2D, colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kWidth, kHeight);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    GLuint program = KLinkBareProgram(kBareQuadVertex, kBareQuadFragment);
    glUseProgram(program);
    glClearColor(0.75f, 0.75f, 0.75f, 1.0f);
    for (int frame = 0; frame < kWarmFrames + kTimedFrames; ++frame) {
        double start = NowMs();
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, kWidth, kHeight);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glBindTexture(GL_TEXTURE_2D, colour);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        window.Swap();
        glFinish();
        if (frame >= kWarmFrames)
            frameMs.push_back(float(NowMs() - start));
    }
    glDeleteProgram(program);
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &depth);
    glDeleteTextures(1, &colour);
}

} // namespace

static void EngineFrameAgainstFloor(benchmark::State& state)
{
    EngineRun engine;
    std::vector<float> floorMs;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            RunEngine(engine);
            RunFloor(floorMs);
        }
    }
    KReportAgainstFloor(state, "engine", engine.FrameMs, floorMs);
    if (engine.Frames > 0)
        state.counters["engine_allocs_per_frame"] = double(engine.Allocations) / double(engine.Frames);
}
BENCHMARK(EngineFrameAgainstFloor)->Iterations(1)->Unit(benchmark::kMillisecond);
