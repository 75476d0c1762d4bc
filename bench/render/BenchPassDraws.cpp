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
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <SDL.h>

#include "content/KStreamMgr.h"
#include "core/KApplication.h"
#include "math/KMatrix.h"
#include "platform/KPlatformWindow.h"
#include "render/KMaterial.h"
#include "render/KMesh.h"
#include "render/KMeshBuilders.h"
#include "render/KRenderInstance.h"
#include "render/KRenderer.h"
#include "render/KShader.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kInstances = 1000;
constexpr int kWidth = 1280, kHeight = 720;
constexpr int kSlices = 16, kStacks = 8;
constexpr float kRadius = 0.02f;

const char* const kVertexShader = "#version 330 core\n"
                                  "layout(location = 0) in vec3 position;\n"
                                  "uniform mat4 worldMat;\n"
                                  "void main() { gl_Position = worldMat * vec4(position, 1.0); }\n";
const char* const kFragmentShader = "#version 330 core\n"
                                    "uniform vec4 colour;\n"
                                    "out vec4 result;\n"
                                    "void main() { result = colour; }\n";

std::string EffectText()
{
    return std::string("param float4 colour\n"
                       "param float4x4 worldMat <Scope = \"Instance\">\n"
                       "technique Solid {\n"
                       "    pass P0 {\n"
                       "        vertex \"\"\"\n") +
           kVertexShader + "\"\"\"\n        fragment \"\"\"\n" + kFragmentShader +
           "\"\"\"\n"
           "    }\n"
           "}\n";
}

// Row-vector world matrices placing the spheres on a 40 x 25 grid over the
// picture, at depth 0.5 so that no part is clipped.
KMatrix WorldMatrix(int d)
{
    KMatrix world;
    KMatrixTranslation(world, KVector3{-0.975f + 0.05f * float(d % 40), -0.96f + 0.08f * float(d / 40), 0.5f});
    return world;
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

class TempFolder {
public:
    TempFolder()
    {
        std::random_device random;
        Path = std::filesystem::temp_directory_path() / ("kiln_bench_" + std::to_string(random()));
        std::filesystem::create_directories(Path);
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
    std::filesystem::path Path;
};

} // namespace

static void PassThousandInstances(benchmark::State& state)
{
    KApplication app;
    KApplication::Register(&app);
    app.VirtualWidth = kWidth;
    app.VirtualHeight = kHeight;
    auto window = KPlatformWindow::Create("bench", kWidth, kHeight, KWindowStyle::Windowed);
    bool fullscreen = false;
    if (!window || !KRenderer::Instance().CreateDevice(*window, kWidth, kHeight, false, fullscreen)) {
        state.SkipWithError("no GL device");
        KApplication::Register(nullptr);
        return;
    }
    TempFolder content;
    std::ofstream(content.Path / "bench_solid.fxo", std::ios::binary) << EffectText();
    KStreamMgr::Instance().AddFolder((content.Path.string() + "/").c_str());
    KRenderer& renderer = KRenderer::Instance();
    {
        auto material = std::make_unique<SolidMaterial>();
        auto sphere = KMesh::Sphere(kSlices, kStacks, kRadius);
        if (!material->GetDefaultTechnique() || !sphere) {
            state.SkipWithError("effect or mesh not made");
        } else {
            sphere->Material = material.get();
            KRenderPass& pass = *renderer.CreatePass(KName("Bench Pass"));
            pass.ClearColorOn = true;
            pass.ClearColor = 0xFF000000u;
            renderer.AttachGroup(pass, *renderer.CreateGroup(KName("Bench Group")));
            std::vector<Placement> placements(kInstances);
            std::vector<std::unique_ptr<KRenderInstance>> instances;
            for (int d = 0; d < kInstances; ++d) {
                placements[size_t(d)].World = WorldMatrix(d);
                instances.push_back(std::make_unique<KRenderInstance>(sphere.get()));
                instances.back()->Delegate = &placements[size_t(d)];
                renderer.AddItem(instances.back().get(), KName("Bench Group"));
            }
            for (auto _ : state) {
                renderer.RenderFrame(false);
                glFinish();
            }
            state.counters["draws/s"] =
                benchmark::Counter(double(state.iterations()) * kInstances, benchmark::Counter::kIsRate);
            renderer.ClearAllPasses();
            renderer.ClearAllGroups();
        }
    }
    KShaderRegistry::Destroy();
    KStreamMgr::Destroy();
    KRenderer::Destroy();
    KApplication::Register(nullptr);
}
BENCHMARK(PassThousandInstances)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

namespace {

GLuint CompileBare(GLenum stage, const std::string& source)
{
    GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    return shader;
}

// The device's pixel-centre shift, done the same way, so both vertex shaders do the same work.
GLuint BareProgram()
{
    std::string vertex = kVertexShader;
    vertex.replace(vertex.find("main()"), 6, "userMain()");
    vertex += "uniform vec2 offset;\nvoid main() { userMain(); gl_Position.xy += offset * gl_Position.w; }\n";
    GLuint program = glCreateProgram();
    glAttachShader(program, CompileBare(GL_VERTEX_SHADER, vertex));
    glAttachShader(program, CompileBare(GL_FRAGMENT_SHADER, kFragmentShader));
    glLinkProgram(program);
    return program;
}

// The sphere's four streams (position, normal, tangent, texture coordinate),
// each in its own buffer at its usage hint's location, as the engine binds them.
void BindBareSphere(const KMeshData& mesh, std::vector<GLuint>& buffers)
{
    buffers.resize(mesh.Streams.size() + 1);
    glGenBuffers(GLsizei(buffers.size()), buffers.data());
    for (size_t i = 0; i < mesh.Streams.size(); ++i) {
        const KMeshStream& stream = mesh.Streams[i];
        glBindBuffer(GL_ARRAY_BUFFER, buffers[i]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(stream.Data.size()), stream.Data.data(), GL_STATIC_DRAW);
        glVertexAttribPointer(GLuint(stream.UsageHint), stream.Stride / 4, GL_FLOAT, GL_FALSE, 0, nullptr);
        glEnableVertexAttribArray(GLuint(stream.UsageHint));
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers.back());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.Indices.size() * 2), mesh.Indices.data(), GL_STATIC_DRAW);
}

} // namespace

// The floor: the same frame into a 1280 x 720 texture with depth (as the
// offscreen back buffer is), with nothing between the loop and GL.
static void BareGlThousandInstances(benchmark::State& state)
{
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window* window = SDL_CreateWindow("bare", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        state.SkipWithError("no GL context");
        return;
    }
    // As the engine's device runs without vsync.
    SDL_GL_SetSwapInterval(0);
    GLuint colourTexture, depth, framebuffer, vertexArray;
    glGenTextures(1, &colourTexture);
    glBindTexture(GL_TEXTURE_2D, colourTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    // A complete single-level texture, as the device's targets are.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kWidth, kWidth);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colourTexture, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    glViewport(0, 0, kWidth, kHeight);
    glDepthRange(0.0, 0.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);

    const GLuint program = BareProgram();
    glUseProgram(program);
    glUniform2f(glGetUniformLocation(program, "offset"), 1.0f / kWidth, -1.0f / kHeight);
    glUniform4f(glGetUniformLocation(program, "colour"), 0.9f, 0.6f, 0.2f, 1.0f);
    const GLint world = glGetUniformLocation(program, "worldMat");
    KMeshData mesh;
    KBuildSphere(kSlices, kStacks, kRadius, mesh);
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    std::vector<GLuint> buffers;
    BindBareSphere(mesh, buffers);
    std::vector<KMatrix> worlds;
    for (int d = 0; d < kInstances; ++d)
        worlds.push_back(WorldMatrix(d));
    const GLsizei indexCount = GLsizei(mesh.Indices.size());
    static const float black[4] = {0, 0, 0, 1};
    for (auto _ : state) {
        glClearBufferfv(GL_COLOR, 0, black);
        glClearBufferfi(GL_DEPTH_STENCIL, 0, 1.0f, 0);
        for (int d = 0; d < kInstances; ++d) {
            glUniformMatrix4fv(world, 1, GL_FALSE, worlds[size_t(d)].Data());
            glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, nullptr);
        }
        SDL_GL_SwapWindow(window);
        glFinish();
    }
    state.counters["draws/s"] =
        benchmark::Counter(double(state.iterations()) * kInstances, benchmark::Counter::kIsRate);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
}
BENCHMARK(BareGlThousandInstances)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
