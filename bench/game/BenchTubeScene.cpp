// The game's tube scene: what a frame of the real game content costs through
// the engine, what each of its passes adds, and the bare-GL floor of the same
// full-screen work.
//
// GameTubeFrame runs the game (its packages, passes and content, sixty fish
// at the mouth of the tube, shots and debris in play) headless and, inside
// its own Render, times frames with every pass on, then with one pass off at
// a time: the difference is that pass's share ("ms_<pass>").
// The renderer waits for the previous frame's fence before presenting, so a
// frame's wall time is the GPU's. Each figure is a median over 32 frames.
//
// BareTubeFloor draws the same fills with nothing of the engine: two
// full-screen layers for the tubes, the vignette, the colour buffer's mipmap
// chain, the 1/16 bloom, its use, the fade, the grain composite and the
// final copy, each with a one-texture shader, at the virtual size the game
// ran at (run GameTubeFrame first, as the file orders them).
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <SDL.h>

#include "bench/game/BenchPlayScene.h"
#include "content/KStreamMgr.h"
#include "core/KSessionLog.h"
#include "game/GameApplication.h"
#include "platform/KPlatformEvents.h"
#include "render/KRenderer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

const bool g_OffscreenByDefault = SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen") == SDL_TRUE;

constexpr int kWarmFrames = 4;
constexpr int kTimedFrames = 32;

// The virtual size the game ran at, so the floor fills the same pixels.
int g_SceneWidth = 800, g_SceneHeight = 335;

class TimedGame : public GameApplication {
public:
    void RegisterContentSources() override
    {
        for (const char* name : {"Engine.npk", "Flume.npk", "FlumeHeavy.npk", "FlumeVersion.npk"})
            KStreamMgr::Instance().AddPackage((std::string(KILN_PACKAGES_DIR) + "/" + name).c_str());
    }

    void Render() override
    {
        // Long after the fade, so every pass draws what it draws in play,
        // with the fish at the mouth, shots in flight and debris in the air.
        if (!Busy) {
            FillTheMouth(*this);
            LaunchSlowShots(*this);
            Busy = true;
        }
        KeepDebris(*this, 400);
        TickTime = GetGameStartTime() + 10.0f;
        auto start = std::chrono::steady_clock::now();
        GameApplication::Render();
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        Step(ms);
    }

    std::map<std::string, double> Results;
    int Width = 0, Height = 0;

private:
    // Configuration 0: every pass on. Configuration k alternates two frames
    // with pass k - 1 on and two with it off, so that a slow stretch of the
    // machine falls on both sides of a difference; the median difference is
    // the pass's share. Only the second frame of each two is timed: a frame's
    // present waits for the frame before it, which must be drawn the same way.
    void Step(double ms)
    {
        const auto& passes = KRenderer::Instance().GetPasses();
        Width = VirtualWidth;
        Height = VirtualHeight;
        if (Frame >= kWarmFrames && (Configuration == 0 || Frame % 2 == 1))
            Times.push_back(ms);
        if (Configuration > 0)
            passes[size_t(Configuration - 1)]->Enabled = (Frame + 1) % 4 < 2 && WasEnabled;
        if (++Frame < kWarmFrames + kTimedFrames)
            return;
        Results[Configuration == 0 ? std::string("ms_frame")
                                   : "ms_" + std::string(KNameText(passes[size_t(Configuration - 1)]->Name))] =
            Median(Configuration > 0);
        if (Configuration > 0)
            passes[size_t(Configuration - 1)]->Enabled = WasEnabled;
        Frame = 0;
        Times.clear();
        if (size_t(++Configuration) > passes.size()) {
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

    bool Busy = false;
    int Frame = 0;
    int Configuration = 0;
    std::vector<double> Times;
    bool WasEnabled = true;
};

} // namespace

static void GameTubeFrame(benchmark::State& state)
{
    (void)g_OffscreenByDefault;
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("KILN_NONINTERACTIVE", "1", 0);
    char root[] = "/tmp/kiln_bench_tubeXXXXXX";
    if (!mkdtemp(root)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    setenv("KILN_USER_ROOT", root, 1);
    TimedGame* game = nullptr;
    for (auto _ : state) {
        KApplication::SetQuitting(false);
        KSessionLog::Destroy();
        game = new TimedGame();
        KApplication::Register(game);
        game->SetEventQueue(std::make_unique<KNullEventQueue>());
        KApplication::Run({}, game);
    }
    for (const auto& [name, ms] : game->Results)
        state.counters[name] = ms;
    state.counters["width"] = game->Width;
    state.counters["height"] = game->Height;
    g_SceneWidth = game->Width;
    g_SceneHeight = game->Height;
    KApplication::SetQuitting(false);
    KApplication::Register(nullptr);
    delete game;
    std::string command = std::string("rm -rf ") + root;
    (void)system(command.c_str());
}
BENCHMARK(GameTubeFrame)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

namespace {

// A texture of that size with its whole mipmap chain, or one level.
GLuint MakeTexture(int width, int height, bool mipmapped)
{
    GLuint texture;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexStorage2D(GL_TEXTURE_2D, mipmapped ? 1 + int(std::log2(double(std::max(width, height)))) : 1, GL_RGBA8,
                   width, height);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return texture;
}

GLuint MakeFramebuffer(GLuint texture)
{
    GLuint framebuffer;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    return framebuffer;
}

GLuint CopyProgram()
{
    const char* vertex = "#version 330 core\n"
                         "const vec2 corners[4] = vec2[](vec2(-1, -1), vec2(1, -1), vec2(-1, 1), vec2(1, 1));\n"
                         "out vec2 uv;\n"
                         "void main() { uv = corners[gl_VertexID] * 0.5 + 0.5;"
                         " gl_Position = vec4(corners[gl_VertexID], 0.0, 1.0); }\n";
    const char* fragment = "#version 330 core\n"
                           "uniform sampler2D source;\n"
                           "in vec2 uv;\n"
                           "out vec4 colour;\n"
                           "void main() { colour = texture(source, uv); }\n";
    GLuint program = glCreateProgram();
    for (auto [stage, text] : {std::pair{GL_VERTEX_SHADER, vertex}, std::pair{GL_FRAGMENT_SHADER, fragment}}) {
        GLuint shader = glCreateShader(stage);
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
    }
    glLinkProgram(program);
    glUseProgram(program);
    return program;
}

struct BareStep {
    const char* Name;
    GLuint Target;   // framebuffer, 0 for the window
    GLuint Source;   // texture read
    int Width, Height;
    bool Blend;
    bool Mipmaps;    // regenerate the colour buffer's chain instead of drawing
};

} // namespace

static void BareTubeFloor(benchmark::State& state)
{
    (void)g_OffscreenByDefault;
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    const int width = g_SceneWidth, height = g_SceneHeight;
    SDL_Window* window = SDL_CreateWindow("bare", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        state.SkipWithError("no GL context");
        return;
    }
    SDL_GL_SetSwapInterval(0);
    GLuint vertexArray;
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    CopyProgram();
    GLuint scene = MakeTexture(width, height, false), color = MakeTexture(width, height, true);
    GLuint bloom = MakeTexture(width / 16, height / 16, false), virtualBuffer = MakeTexture(width, height, false);
    GLuint colorTarget = MakeFramebuffer(color), bloomTarget = MakeFramebuffer(bloom);
    GLuint virtualTarget = MakeFramebuffer(virtualBuffer);
    const BareStep steps[] = {
        {"inner_tube", colorTarget, scene, width, height, false, false},
        {"outer_tube", colorTarget, scene, width, height, true, false},
        {"vignette", colorTarget, scene, width, height, true, false},
        {"mipmaps", 0, color, 0, 0, false, true},
        {"bloom_make", bloomTarget, color, width / 16, height / 16, false, false},
        {"bloom_use", colorTarget, bloom, width, height, true, false},
        {"fader", colorTarget, scene, width, height, true, false},
        {"grain_composite", virtualTarget, color, width, height, false, false},
        {"final", 0, virtualBuffer, width, height, false, false},
    };
    std::vector<double> stepMs(std::size(steps), 0.0);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (auto _ : state) {
        for (size_t s = 0; s < std::size(steps); ++s) {
            const BareStep& step = steps[s];
            auto start = std::chrono::steady_clock::now();
            if (step.Mipmaps) {
                glBindTexture(GL_TEXTURE_2D, step.Source);
                glGenerateMipmap(GL_TEXTURE_2D);
            } else {
                glBindFramebuffer(GL_FRAMEBUFFER, step.Target);
                glViewport(0, 0, step.Width, step.Height);
                if (step.Blend)
                    glEnable(GL_BLEND);
                else
                    glDisable(GL_BLEND);
                glBindTexture(GL_TEXTURE_2D, step.Source);
                glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            }
            glFinish();
            stepMs[s] += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        }
        SDL_GL_SwapWindow(window);
    }
    for (size_t s = 0; s < std::size(steps); ++s)
        state.counters[std::string("ms_") + steps[s].Name] = stepMs[s] / double(state.iterations());
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
}
BENCHMARK(BareTubeFloor)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
