// The bare-GL floor of the tube scene: the least a frame of it must do, with
// nothing of the engine and one-line shaders, at the size the game ran at and
// from the scene it drew (BenchTubeCapture.h):
// - into the colour buffer, without depth (every effect of the game draws
//   without a depth test): the skybox, a cube round the camera, and the
//   inner tube, each as a full-screen layer;
//   every fish's and the player's torus (32 x 32) and sphere (32 x 16) at
//   their world matrices under the game's camera; the glass outer tube as a
//   blended full-screen layer; every star and debris particle as a
//   camera-facing quad, rewritten into a stream each frame and drawn additive;
//   the vignette;
// - the colour buffer's mipmap chain, the 1/16 bloom made from it and laid
//   back over it, the grain composite into the virtual buffer and the final
//   copy onto the window. No fade: in play it has lifted, and the game's
//   fader draws nothing then.
// BareTubeFloor ends each step with glFinish, so its time ("ms_<step>") is
// its own; RunTubeFloorFrames times whole frames, one glFinish each, as the
// engine's frame waits for its own.
#include "bench/game/BenchTubeCapture.h"
#include "bench/render/BenchGlSupport.h"
#include "bench/support/KBareGl.h"
#include "render/resources/KMeshBuilders.h"
#include "render/scene/KParticleSystem.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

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

const char* const kParticleVertex = "#version 330 core\n"
                                    "layout(location = 0) in vec3 position;\n"
                                    "layout(location = 6) in vec2 offset;\n"
                                    "uniform mat4 worldMat;\n"
                                    "uniform vec2 spread;\n"
                                    "void main() { vec4 centre = worldMat * vec4(position, 1.0);\n"
                                    "  gl_Position = vec4(centre.xy + offset * spread, centre.zw); }\n";

// The torus and sphere the fish are drawn with, each in its own vertex array.
struct BareMesh {
    GLuint VertexArray = 0;
    GLsizei IndexCount = 0;
};

BareMesh MakeMesh(bool torus)
{
    KMeshData data;
    if (torus)
        KBuildTorus(32, 32, 0.61f, 1.0f, data);
    else
        KBuildSphere(32, 16, 0.618f, data);
    KBindBareMesh(data);
    GLint vertexArray = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
    return {GLuint(vertexArray), GLsizei(data.Indices.size())};
}

// Four corners a particle, centres rewritten every frame as the engine does.
class BareParticles {
public:
    explicit BareParticles(size_t count) : Count(std::min<size_t>(count, KParticleSystem::kBatchParticles))
    {
        glGenVertexArrays(1, &VertexArray);
        glBindVertexArray(VertexArray);
        GLuint buffers[3];
        glGenBuffers(3, buffers);
        Positions = buffers[0];
        std::vector<float> offsets;
        std::vector<uint16_t> indices;
        for (size_t p = 0; p < Count; ++p) {
            offsets.insert(offsets.end(), {-1, -1, 1, -1, 1, 1, -1, 1});
            const auto v = uint16_t(p * 4);
            indices.insert(indices.end(), {v, uint16_t(v + 1), uint16_t(v + 2), v, uint16_t(v + 2), uint16_t(v + 3)});
        }
        glBindBuffer(GL_ARRAY_BUFFER, buffers[1]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(offsets.size() * 4), offsets.data(), GL_STATIC_DRAW);
        glVertexAttribPointer(6, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glEnableVertexAttribArray(6);
        glBindBuffer(GL_ARRAY_BUFFER, Positions);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
        glEnableVertexAttribArray(0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[2]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
        Corners.resize(Count * 4);
    }

    void Draw(const std::vector<KVector3>& centres)
    {
        for (size_t p = 0; p < Count; ++p)
            std::fill_n(&Corners[p * 4], 4, centres[p]);
        glBindVertexArray(VertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, Positions);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(Corners.size() * sizeof(KVector3)), nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(Corners.size() * sizeof(KVector3)), Corners.data());
        glDrawElements(GL_TRIANGLES, GLsizei(Count * 6), GL_UNSIGNED_SHORT, nullptr);
    }

private:
    size_t Count;
    GLuint VertexArray = 0, Positions = 0;
    std::vector<KVector3> Corners;
};

enum class StepKind { Layer, Meshes, Particles, Mipmaps };

struct BareStep {
    const char* Name;
    StepKind Kind;
    GLuint Target;   // framebuffer, 0 for the window
    GLuint Source;   // texture read
    int Width, Height;
    bool Blend;
};

struct FloorPrograms {
    GLuint Copy, Solid, Particle;
};

void DrawMeshes(const FloorPrograms& programs, const BareMesh meshes[2], const TubeSceneCapture& scene)
{
    glUseProgram(programs.Solid);
    const GLint worldLocation = glGetUniformLocation(programs.Solid, "worldMat");
    for (const KMatrix& world : scene.MeshWorlds) {
        KMatrix wvp;
        KMatrixMultiply(wvp, world, scene.ViewProjection);
        glUniformMatrix4fv(worldLocation, 1, GL_FALSE, &wvp.m[0][0]);
        for (int m = 0; m < 2; ++m) {
            glBindVertexArray(meshes[m].VertexArray);
            glDrawElements(GL_TRIANGLES, meshes[m].IndexCount, GL_UNSIGNED_SHORT, nullptr);
        }
    }
}

void DrawParticles(const FloorPrograms& programs, BareParticles& particles, const TubeSceneCapture& scene)
{
    glUseProgram(programs.Particle);
    glUniformMatrix4fv(glGetUniformLocation(programs.Particle, "worldMat"), 1, GL_FALSE, &scene.ViewProjection.m[0][0]);
    const float spread = scene.ParticleSize * scene.InvTanHalfFov;
    glUniform2f(glGetUniformLocation(programs.Particle, "spread"), spread * scene.InvAspect, spread);
    glBlendFunc(GL_ONE, GL_ONE);
    particles.Draw(scene.Particles);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// The floor's context, targets, programs, meshes and particles, made once.
class TubeFloor {
public:
    explicit TubeFloor(const TubeSceneCapture& scene) : Scene(scene), Window(scene.Width, scene.Height)
    {
        if (!Window.IsReady())
            return;
        const int width = scene.Width, height = scene.Height;
        Programs = {KLinkBareProgram(kBareQuadVertex, kBareQuadFragment),
                    KLinkBareProgram(kBenchVertexShader, kBenchFragmentShader),
                    KLinkBareProgram(kParticleVertex, kBenchFragmentShader)};
        Meshes[0] = MakeMesh(true);
        Meshes[1] = MakeMesh(false);
        Particles = std::make_unique<BareParticles>(scene.Particles.size());
        glGenVertexArrays(1, &QuadArray);
        GLuint scenery = MakeTexture(width, height, false), color = MakeTexture(width, height, true);
        GLuint bloom = MakeTexture(width / 16, height / 16, false), virtualBuffer = MakeTexture(width, height, false);
        GLuint colorTarget = MakeFramebuffer(color), bloomTarget = MakeFramebuffer(bloom);
        GLuint virtualTarget = MakeFramebuffer(virtualBuffer);
        Steps = {
            {"skybox", StepKind::Layer, colorTarget, scenery, width, height, false},
            {"inner_tube", StepKind::Layer, colorTarget, scenery, width, height, false},
            {"meshes", StepKind::Meshes, colorTarget, 0, width, height, false},
            {"outer_tube", StepKind::Layer, colorTarget, scenery, width, height, true},
            {"particles", StepKind::Particles, colorTarget, 0, width, height, true},
            {"vignette", StepKind::Layer, colorTarget, scenery, width, height, true},
            {"mipmaps", StepKind::Mipmaps, 0, color, 0, 0, false},
            {"bloom_make", StepKind::Layer, bloomTarget, color, width / 16, height / 16, false},
            {"bloom_use", StepKind::Layer, colorTarget, bloom, width, height, true},
            {"grain_composite", StepKind::Layer, virtualTarget, color, width, height, false},
            {"final", StepKind::Layer, 0, virtualBuffer, width, height, false},
        };
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    bool IsReady() const { return Window.IsReady(); }
    const std::vector<BareStep>& GetSteps() const { return Steps; }

    // One frame; each step's time is added to its slot of stepMs when given
    // (a glFinish after each), else only the frame ends with one.
    void DrawFrame(std::vector<double>* stepMs)
    {
        for (size_t s = 0; s < Steps.size(); ++s) {
            auto start = std::chrono::steady_clock::now();
            DrawStep(Steps[s]);
            if (!stepMs)
                continue;
            glFinish();
            (*stepMs)[s] += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        }
        Window.Swap();
        if (!stepMs)
            glFinish();
    }

private:
    void DrawStep(const BareStep& step)
    {
        if (step.Kind == StepKind::Mipmaps) {
            glBindTexture(GL_TEXTURE_2D, step.Source);
            glGenerateMipmap(GL_TEXTURE_2D);
            return;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, step.Target);
        glViewport(0, 0, step.Width, step.Height);
        if (step.Blend)
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);
        if (step.Kind == StepKind::Meshes) {
            DrawMeshes(Programs, Meshes, Scene);
        } else if (step.Kind == StepKind::Particles) {
            DrawParticles(Programs, *Particles, Scene);
        } else {
            glUseProgram(Programs.Copy);
            glBindVertexArray(QuadArray);
            glBindTexture(GL_TEXTURE_2D, step.Source);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
    }

    const TubeSceneCapture& Scene;
    KBareGlWindow Window;
    FloorPrograms Programs{};
    BareMesh Meshes[2];
    std::unique_ptr<BareParticles> Particles;
    GLuint QuadArray = 0;
    std::vector<BareStep> Steps;
};

} // namespace

std::vector<double> RunTubeFloorFrames(int warmFrames, int frames)
{
    std::vector<double> frameMs;
    TubeFloor floor(TheTubeScene());
    if (!floor.IsReady())
        return frameMs;
    for (int frame = 0; frame < warmFrames; ++frame)
        floor.DrawFrame(nullptr);
    for (int frame = 0; frame < frames; ++frame) {
        auto start = std::chrono::steady_clock::now();
        floor.DrawFrame(nullptr);
        frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return frameMs;
}

void BareTubeFloor(benchmark::State& state)
{
    TubeFloor floor(TheTubeScene());
    if (!floor.IsReady()) {
        state.SkipWithError("no GL context");
        return;
    }
    std::vector<double> stepMs(floor.GetSteps().size(), 0.0);
    for (auto _ : state)
        floor.DrawFrame(&stepMs);
    for (size_t s = 0; s < stepMs.size(); ++s)
        state.counters[std::string("ms_") + floor.GetSteps()[s].Name] = stepMs[s] / double(state.iterations());
}
