// The floor for the renderer's empty frame: SDL and GL alone, a 1280 x 720
// window cleared and swapped, nothing of the engine.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <SDL.h>

#include <benchmark/benchmark.h>

namespace {

// Headless unless the environment names a video driver.
const bool g_OffscreenByDefault = SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen") == SDL_TRUE;

} // namespace

// finish = 0: clear and swap only. On the offscreen driver the window is a
// pbuffer whose swap does nothing, so llvmpipe may never run the clear; finish = 1
// waits for the GPU every frame, the honest floor for a frame that is shown.
static void BareClearSwap(benchmark::State& state)
{
    const bool finish = state.range(0) != 0;
    (void)g_OffscreenByDefault;
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window* window = SDL_CreateWindow("bare", 0, 0, 1280, 720, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        state.SkipWithError("no GL context");
        return;
    }
    SDL_GL_SetSwapInterval(0);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        SDL_GL_SwapWindow(window);
        if (finish)
            glFinish();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
}
BENCHMARK(BareClearSwap)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
