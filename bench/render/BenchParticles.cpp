// 8192 particles through one particle system in one group of one pass at
// 1280 x 720: the engine path (KRenderer::RenderFrame with the particle
// system's draw: four vertices per particle written into the kept staging,
// one upload per dynamic stream into orphaned storage, one indexed draw),
// and beside it the bare GL floor drawing the same quads the same way with
// nothing between the loop and GL. Both move every particle a little each
// frame, as the game's star field does, and wait for the GPU at the end.
//
// Run each in its own process (--benchmark_filter=PassParticles and
// --benchmark_filter=BareGlParticles): the first benchmark of a process pays
// llvmpipe's warm-up. allocs/frame shows that a steady engine frame allocates
// nothing.
#include "bench/render/BenchGlSupport.h"
#include "bench/support/KAllocCounter.h"

#include "content/KStreamMgr.h"
#include "render/effects/KMaterial.h"
#include "render/effects/KShader.h"
#include "render/scene/KParticleSystem.h"
#include "tests/support/KTestSupport.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kParticles = KParticleSystem::kBatchParticles;
constexpr float kParticleSize = 0.01f;

const char* const kParticleVertexShader = "#version 330 core\n"
                                          "layout(location = 0) in vec3 position;\n"
                                          "layout(location = 4) in vec4 colour;\n"
                                          "layout(location = 6) in vec2 corner;\n"
                                          "uniform mat4 wvpMat;\n"
                                          "uniform float ParticleSize;\n"
                                          "out vec4 tint;\n"
                                          "void main()\n"
                                          "{\n"
                                          "    vec4 centre = wvpMat * vec4(position, 1.0);\n"
                                          "    vec2 spread = corner * ParticleSize * centre.w;\n"
                                          "    gl_Position = centre + vec4(spread, 0.0, 0.0);\n"
                                          "    tint = colour;\n"
                                          "}\n";
const char* const kParticleFragmentShader = "#version 330 core\n"
                                            "in vec4 tint;\n"
                                            "out vec4 result;\n"
                                            "void main() { result = tint; }\n";

std::string EffectText()
{
    return std::string("param float4x4 wvpMat <Scope = \"Renderable\">\n"
                       "param float ParticleSize\n"
                       "technique Particles {\n"
                       "    pass P0 {\n"
                       "        cull none\n"
                       "        vertex \"\"\"\n") +
           kParticleVertexShader + "\"\"\"\n        fragment \"\"\"\n" + kParticleFragmentShader +
           "\"\"\"\n"
           "    }\n"
           "}\n";
}

class ParticleMaterial : public KMaterial {
public:
    ParticleMaterial() : KMaterial("Bench Particles", "bench_particles.fxo", "Particles") {}
    bool FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller) override
    {
        static const KFixedName size("ParticleSize");
        if (param.GetName() != size)
            return KMaterial::FillParameter(param, passName, caller);
        param.SetFloat(kParticleSize);
        return true;
    }
};

// A 128 x 64 grid over the picture at depth 0.5, in clip space (the
// benchmark application has no camera, so "wvpMat" is the identity).
KVector3 GridPosition(int i) { return {-0.99f + 0.0155f * float(i % 128), -0.98f + 0.0305f * float(i / 128), 0.5f}; }
uint32_t GridColour(int i) { return 0xFF000000u | uint32_t(i * 2654435761u >> 8); }

// The frame's motion: every particle drifts a little along x and wraps.
void Drift(KVector3& position)
{
    position.x += 0.001f;
    if (position.x > 1.0f)
        position.x -= 2.0f;
}

} // namespace

static void PassParticles(benchmark::State& state)
{
    KBenchDevice bench;
    if (!bench.IsReady()) {
        state.SkipWithError("no GL device");
        return;
    }
    KTempFolder content;
    KWriteFileText(content.GetPath() / "bench_particles.fxo", EffectText());
    KStreamMgr::Instance().AddFolder((content.Str() + "/").c_str());
    KRenderer& renderer = KRenderer::Instance();
    {
        auto material = std::make_unique<ParticleMaterial>();
        auto particles = std::make_unique<KParticleSystem>();
        if (!material->GetDefaultTechnique() || !particles->StreamSet) {
            state.SkipWithError("effect or buffers not made");
        } else {
            particles->Material = material.get();
            particles->Particles.SetMinCapacity(kParticles);
            for (int i = 0; i < kParticles; ++i) {
                KParticle particle;
                particle.Position = GridPosition(i);
                particle.Colour = GridColour(i);
                particles->Particles.Add(particle);
            }
            KRenderPass& pass = *renderer.CreatePass(KName("Bench Pass"));
            pass.ClearColorOn = true;
            pass.ClearColor = 0xFF000000u;
            renderer.AttachGroup(pass, *renderer.CreateGroup(KName("Bench Group")));
            renderer.AddItem(particles.get(), KName("Bench Group"));
            renderer.RenderFrame(false); // the first frame makes what the later ones reuse
            const uint64_t allocations = KAllocationCount();
            for (auto _ : state) {
                for (KParticle& particle : particles->Particles)
                    Drift(particle.Position);
                renderer.RenderFrame(false);
                glFinish();
            }
            state.counters["allocs/frame"] =
                double(KAllocationCount() - allocations) / double(std::max<int64_t>(state.iterations(), 1));
            state.counters["particles/s"] =
                benchmark::Counter(double(state.iterations()) * kParticles, benchmark::Counter::kIsRate);
            renderer.ClearAllPasses();
            renderer.ClearAllGroups();
        }
    }
    KShaderRegistry::Destroy();
    KStreamMgr::Destroy();
}
BENCHMARK(PassParticles)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

namespace {

GLuint BareBuffer(GLenum target, GLsizeiptr size, const void* data, GLenum usage)
{
    GLuint buffer;
    glGenBuffers(1, &buffer);
    glBindBuffer(target, buffer);
    glBufferData(target, size, data, usage);
    return buffer;
}

void BareStream(GLuint buffer, GLuint location, GLint size, GLenum type, GLboolean normalised)
{
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glVertexAttribPointer(location, size, type, normalised, 0, nullptr);
    glEnableVertexAttribArray(location);
}

} // namespace

// The floor: the same quads from the same kinds of buffers (dynamic position
// and colour refilled each frame by orphaning, static corners and indices),
// into a 1280 x 720 texture with depth.
static void BareGlParticles(benchmark::State& state)
{
    KBareGlTarget target(true);
    if (!target.IsReady()) {
        state.SkipWithError("no GL context");
        return;
    }
    glDepthRange(0.0, 0.0); // the passes' collapsed depth range
    glDisable(GL_CULL_FACE);
    const GLuint program = KBareProgram(kParticleVertexShader, kParticleFragmentShader);
    static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    glUniformMatrix4fv(glGetUniformLocation(program, "wvpMat"), 1, GL_FALSE, identity);
    glUniform1f(glGetUniformLocation(program, "ParticleSize"), kParticleSize);

    constexpr int vertices = kParticles * 4;
    std::vector<KVector3> particles(kParticles), positions(vertices);
    std::vector<uint32_t> particleColours(kParticles), colours(vertices);
    std::vector<float> offsets(size_t(vertices) * 2);
    std::vector<uint16_t> indices(size_t(kParticles) * 6);
    static const float corner[4][2] = {{-0.5f, 0.5f}, {0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, -0.5f}};
    for (int i = 0; i < kParticles; ++i) {
        particles[size_t(i)] = GridPosition(i);
        particleColours[size_t(i)] = GridColour(i);
        const uint16_t first = uint16_t(i * 4);
        const uint16_t quad[6] = {first, uint16_t(first + 2), uint16_t(first + 1),
                                  uint16_t(first + 1), uint16_t(first + 2), uint16_t(first + 3)};
        std::copy_n(quad, 6, &indices[size_t(i) * 6]);
    }
    for (int v = 0; v < vertices; ++v)
        std::copy_n(corner[v % 4], 2, &offsets[size_t(v) * 2]);

    GLuint vertexArray;
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    const GLsizeiptr positionBytes = vertices * GLsizeiptr(sizeof(KVector3));
    const GLsizeiptr colourBytes = vertices * GLsizeiptr(sizeof(uint32_t));
    const GLuint positionBuffer = BareBuffer(GL_ARRAY_BUFFER, positionBytes, nullptr, GL_DYNAMIC_DRAW);
    const GLuint colourBuffer = BareBuffer(GL_ARRAY_BUFFER, colourBytes, nullptr, GL_DYNAMIC_DRAW);
    const GLuint offsetBuffer =
        BareBuffer(GL_ARRAY_BUFFER, GLsizeiptr(offsets.size() * sizeof(float)), offsets.data(), GL_STATIC_DRAW);
    BareStream(positionBuffer, 0, 3, GL_FLOAT, GL_FALSE);
    BareStream(colourBuffer, 4, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE);
    BareStream(offsetBuffer, 6, 2, GL_FLOAT, GL_FALSE);
    BareBuffer(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STATIC_DRAW);

    static const float black[4] = {0, 0, 0, 1};
    static const float farthest = 1.0f;
    for (auto _ : state) {
        // The clears the pass makes: colour and depth, not stencil.
        glClearBufferfv(GL_COLOR, 0, black);
        glClearBufferfv(GL_DEPTH, 0, &farthest);
        for (int i = 0; i < kParticles; ++i) {
            Drift(particles[size_t(i)]);
            KVector3* position = &positions[size_t(i) * 4];
            uint32_t* colour = &colours[size_t(i) * 4];
            position[0] = position[1] = position[2] = position[3] = particles[size_t(i)];
            colour[0] = colour[1] = colour[2] = colour[3] = particleColours[size_t(i)];
        }
        glBindBuffer(GL_ARRAY_BUFFER, positionBuffer);
        glBufferData(GL_ARRAY_BUFFER, positionBytes, nullptr, GL_DYNAMIC_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, positionBytes, positions.data());
        glBindBuffer(GL_ARRAY_BUFFER, colourBuffer);
        glBufferData(GL_ARRAY_BUFFER, colourBytes, nullptr, GL_DYNAMIC_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, colourBytes, colours.data());
        glDrawElements(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_SHORT, nullptr);
        target.Swap();
        glFinish();
    }
    state.counters["particles/s"] =
        benchmark::Counter(double(state.iterations()) * kParticles, benchmark::Counter::kIsRate);
}
BENCHMARK(BareGlParticles)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
