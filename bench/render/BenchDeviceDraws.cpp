// 1000 draws of one small sphere per frame at 1280 x 720, each with its own
// world matrix and colour: through the engine's device (KRenderObject, stream
// and index bindings that skip repeats, the device's program and uniform
// calls), and beside it the same frame in bare GL, the floor the device is
// measured against. Both draw into a 1280 x 720 texture with depth and wait
// for the GPU at the end of every frame, so the figures compare like with like.
#include "bench/render/BenchGlSupport.h"

#include "render/resources/KMesh.h"
#include "render/resources/KMeshBuilders.h"

#include <benchmark/benchmark.h>

namespace {

void DrawColour(int d, float rgba[4])
{
    rgba[0] = float(d % 7) / 7.0f;
    rgba[1] = float(d % 5) / 5.0f;
    rgba[2] = float(d % 3) / 3.0f;
    rgba[3] = 1.0f;
}

} // namespace

static void DeviceThousandDraws(benchmark::State& state)
{
    KBenchDevice bench;
    auto sphere = bench.IsReady() ? KMesh::Sphere(kBenchSlices, kBenchStacks, kBenchRadius) : nullptr;
    if (!sphere) {
        state.SkipWithError("no GL device");
        return;
    }
    KRenderer& renderer = KRenderer::Instance();
    KGpuDevice& device = *renderer.GetDevice();
    std::string log;
    auto program = device.CreateProgram(kBenchVertexShader, kBenchFragmentShader, log);
    const int32_t world = device.GetUniformLocation(*program, "worldMat");
    const int32_t colour = device.GetUniformLocation(*program, "colour");
    static const float black[4] = {0, 0, 0, 1};
    for (auto _ : state) {
        renderer.BindBackBuffer();
        renderer.Clear(black, true);
        for (int d = 0; d < kBenchDraws; ++d) {
            float rgba[4];
            DrawColour(d, rgba);
            device.UseProgram(program.get());
            device.SetUniformMatrix(world, KBenchWorld(d).Data());
            device.SetUniformFloats(colour, rgba, 4);
            sphere->Draw(renderer, nullptr);
        }
        glFinish();
    }
    state.counters["draws/s"] =
        benchmark::Counter(double(state.iterations()) * kBenchDraws, benchmark::Counter::kIsRate);
    program.reset();
    sphere.reset();
}
BENCHMARK(DeviceThousandDraws)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

// The floor: the same frame with nothing between the loop and GL. Argument 1
// also sets the upper-left clip origin the device draws targets with; 0
// keeps GL's.
static void BareGlThousandDraws(benchmark::State& state)
{
    KBareGlTarget target(state.range(0) != 0);
    if (!target.IsReady()) {
        state.SkipWithError("no GL context");
        return;
    }
    const GLuint program = KBareProgram();
    const GLint world = glGetUniformLocation(program, "worldMat"), colour = glGetUniformLocation(program, "colour");
    KMeshData mesh;
    KBuildSphere(kBenchSlices, kBenchStacks, kBenchRadius, mesh);
    KBindBareMesh(mesh);
    const GLsizei indexCount = GLsizei(mesh.Indices.size());
    static const float black[4] = {0, 0, 0, 1};
    for (auto _ : state) {
        glClearBufferfv(GL_COLOR, 0, black);
        glClearBufferfi(GL_DEPTH_STENCIL, 0, 1.0f, 0);
        for (int d = 0; d < kBenchDraws; ++d) {
            float rgba[4];
            DrawColour(d, rgba);
            glUniformMatrix4fv(world, 1, GL_FALSE, KBenchWorld(d).Data());
            glUniform4fv(colour, 1, rgba);
            glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, nullptr);
        }
        glFinish();
    }
    state.counters["draws/s"] =
        benchmark::Counter(double(state.iterations()) * kBenchDraws, benchmark::Counter::kIsRate);
}
BENCHMARK(BareGlThousandDraws)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
