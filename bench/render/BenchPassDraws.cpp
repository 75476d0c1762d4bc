// 1000 instances of one sphere in one group of one pass at 1280 x 720: the
// whole engine path (KRenderer::RenderFrame: pass targets and clear, the
// group's sort, one technique, the material's parameters once, each
// instance's world matrix filled from its own source, the mesh's bindings
// that skip repeats, present and fence). Beside it the bare GL floor: the
// same sphere streams, the same GLSL, a clear, 1000 glUniformMatrix4fv +
// glDrawElements and a swap. Both wait for the GPU at the end of each frame.
//
// Run each in its own process (--benchmark_filter=PassThousandInstances and
// --benchmark_filter=BareGlThousandInstances): the first benchmark of a
// process pays llvmpipe's warm-up.
#include "bench/render/BenchGlSupport.h"

#include "content/KStreamMgr.h"
#include "render/effects/KMaterial.h"
#include "render/resources/KMesh.h"
#include "render/resources/KMeshBuilders.h"
#include "render/KRenderInstance.h"
#include "render/effects/KShader.h"
#include "tests/support/KTestSupport.h"

#include <benchmark/benchmark.h>

namespace {

std::string EffectText()
{
    return std::string("param float4 colour\n"
                       "param float4x4 worldMat <Scope = \"Instance\">\n"
                       "technique Solid {\n"
                       "    pass P0 {\n"
                       "        vertex \"\"\"\n") +
           kBenchVertexShader + "\"\"\"\n        fragment \"\"\"\n" + kBenchFragmentShader +
           "\"\"\"\n"
           "    }\n"
           "}\n";
}

class SolidMaterial : public KMaterial {
public:
    SolidMaterial() : KMaterial("Bench Solid", "bench_solid.fxo", "Solid") {}
    bool FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller) override
    {
        static const KFixedName colour("colour");
        if (param.GetName() != colour)
            return KMaterial::FillParameter(param, passName, caller);
        param.SetVector(0.9f, 0.6f, 0.2f, 1.0f);
        return true;
    }
};

// The entity's side of an instance: its own world matrix.
class Placement : public KParamSource {
public:
    bool FillParameter(KShaderParam& param, KNameId, KParamSource*) override
    {
        static const KFixedName world("worldMat");
        if (param.GetName() != world)
            return false;
        param.SetMatrix(World);
        return true;
    }
    KMatrix World;
};

} // namespace

static void PassThousandInstances(benchmark::State& state)
{
    KBenchDevice bench;
    if (!bench.IsReady()) {
        state.SkipWithError("no GL device");
        return;
    }
    KTempFolder content;
    KWriteFileText(content.GetPath() / "bench_solid.fxo", EffectText());
    KStreamMgr::Instance().AddFolder((content.Str() + "/").c_str());
    KRenderer& renderer = KRenderer::Instance();
    {
        auto material = std::make_unique<SolidMaterial>();
        auto sphere = KMesh::Sphere(kBenchSlices, kBenchStacks, kBenchRadius);
        if (!material->GetDefaultTechnique() || !sphere) {
            state.SkipWithError("effect or mesh not made");
        } else {
            sphere->Material = material.get();
            KRenderPass& pass = *renderer.CreatePass(KName("Bench Pass"));
            pass.ClearColorOn = true;
            pass.ClearColor = 0xFF000000u;
            renderer.AttachGroup(pass, *renderer.CreateGroup(KName("Bench Group")));
            std::vector<Placement> placements(kBenchDraws);
            std::vector<std::unique_ptr<KRenderInstance>> instances;
            for (int d = 0; d < kBenchDraws; ++d) {
                placements[size_t(d)].World = KBenchWorld(d);
                instances.push_back(std::make_unique<KRenderInstance>(sphere.get()));
                instances.back()->Delegate = &placements[size_t(d)];
                renderer.AddItem(instances.back().get(), KName("Bench Group"));
            }
            for (auto _ : state) {
                renderer.RenderFrame(false);
                glFinish();
            }
            state.counters["draws/s"] =
                benchmark::Counter(double(state.iterations()) * kBenchDraws, benchmark::Counter::kIsRate);
            renderer.ClearAllPasses();
            renderer.ClearAllGroups();
        }
    }
    KShaderRegistry::Destroy();
    KStreamMgr::Destroy();
}
BENCHMARK(PassThousandInstances)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

// The floor: the same frame into a 1280 x 720 texture with depth (as the
// offscreen back buffer is), with nothing between the loop and GL.
static void BareGlThousandInstances(benchmark::State& state)
{
    KBareGlTarget target(true);
    if (!target.IsReady()) {
        state.SkipWithError("no GL context");
        return;
    }
    glDepthRange(0.0, 0.0); // the passes' collapsed depth range
    const GLuint program = KBareProgram();
    glUniform4f(glGetUniformLocation(program, "colour"), 0.9f, 0.6f, 0.2f, 1.0f);
    const GLint world = glGetUniformLocation(program, "worldMat");
    KMeshData mesh;
    KBuildSphere(kBenchSlices, kBenchStacks, kBenchRadius, mesh);
    KBindBareMesh(mesh);
    std::vector<KMatrix> worlds;
    for (int d = 0; d < kBenchDraws; ++d)
        worlds.push_back(KBenchWorld(d));
    const GLsizei indexCount = GLsizei(mesh.Indices.size());
    static const float black[4] = {0, 0, 0, 1};
    for (auto _ : state) {
        glClearBufferfv(GL_COLOR, 0, black);
        glClearBufferfi(GL_DEPTH_STENCIL, 0, 1.0f, 0);
        for (int d = 0; d < kBenchDraws; ++d) {
            glUniformMatrix4fv(world, 1, GL_FALSE, worlds[size_t(d)].Data());
            glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, nullptr);
        }
        target.Swap();
        glFinish();
    }
    state.counters["draws/s"] =
        benchmark::Counter(double(state.iterations()) * kBenchDraws, benchmark::Counter::kIsRate);
}
BENCHMARK(BareGlThousandInstances)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
