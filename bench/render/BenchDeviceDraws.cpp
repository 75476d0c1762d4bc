// 1000 draws of one mesh per frame at 1280 x 720, each with its own world
// matrix and colour: through the engine (KRenderObject, stream and index
// bindings that skip repeats, the device's program and uniform calls), and
// beside it the same frame in bare GL (one VAO, the same shaders, a
// glUniform and a glDrawElements per draw), the floor the device is measured
// against. Both draw into a 1280 x 720 texture with depth and wait for the
// GPU at the end of every frame, so the figures compare like with like.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <SDL.h>

#include "core/KApplication.h"
#include "platform/KPlatformWindow.h"
#include "render/KRenderObject.h"
#include "render/KRenderer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kDraws = 1000;
constexpr int kWidth = 1280, kHeight = 720;

const char* const kVertexShader = "#version 330\n"
                                  "layout(location = 0) in vec3 position;\n"
                                  "uniform mat4 wvpMat;\n"
                                  "void main() { gl_Position = wvpMat * vec4(position, 1.0); }\n";
const char* const kFragmentShader = "#version 330\n"
                                    "uniform vec4 colour;\n"
                                    "out vec4 result;\n"
                                    "void main() { result = colour; }\n";

// A small sphere of 16 x 8 segments: 153 vertices, 768 indices.
struct Mesh {
    std::vector<float> Positions;
    std::vector<uint16_t> Indices;
};

Mesh MakeSphere(int slices, int stacks, float radius)
{
    Mesh mesh;
    for (int j = 0; j <= stacks; ++j) {
        const float theta = 3.1415927f * float(j) / float(stacks);
        for (int i = 0; i <= slices; ++i) {
            const float phi = 2.0f * 3.1415927f * float(i) / float(slices);
            mesh.Positions.insert(mesh.Positions.end(), {radius * std::cos(phi) * std::sin(theta),
                                                         radius * std::sin(phi) * std::sin(theta),
                                                         0.5f + 0.25f * std::cos(theta)});
        }
    }
    for (int j = 0; j < stacks; ++j)
        for (int i = 0; i < slices; ++i) {
            const uint16_t a = uint16_t((slices + 1) * j + i), b = uint16_t((slices + 1) * (j + 1) + i);
            mesh.Indices.insert(mesh.Indices.end(), {a, b, uint16_t(b + 1), a, uint16_t(b + 1), uint16_t(a + 1)});
        }
    return mesh;
}

// Row-vector world matrices placing the spheres on a 40 x 25 grid over the picture.
std::vector<float> WorldMatrices()
{
    std::vector<float> matrices;
    for (int d = 0; d < kDraws; ++d) {
        const float x = -0.975f + 0.05f * float(d % 40), y = -0.96f + 0.08f * float(d / 40);
        const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, 0, 1};
        matrices.insert(matrices.end(), m, m + 16);
    }
    return matrices;
}

} // namespace

static void DeviceThousandDraws(benchmark::State& state)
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
    KRenderer& renderer = KRenderer::Instance();
    KGpuDevice& device = *renderer.GetDevice();
    std::string log;
    auto program = device.CreateProgram(kVertexShader, kFragmentShader, log);
    const Mesh mesh = MakeSphere(16, 8, 0.02f);
    KRenderObject object;
    KStreamDesc stream{mesh.Positions.data(), 12, 0, false};
    object.StreamSet = KStreamSet::Create(&stream, 1, int32_t(mesh.Positions.size() / 3));
    object.IndexBuffer = KIndexBuffer::Create(int32_t(mesh.Indices.size()), mesh.Indices.data());
    const std::vector<float> worlds = WorldMatrices();
    const int32_t wvp = device.GetUniformLocation(*program, "wvpMat");
    const int32_t colour = device.GetUniformLocation(*program, "colour");
    static const float black[4] = {0, 0, 0, 1};
    for (auto _ : state) {
        renderer.BindBackBuffer();
        renderer.Clear(black, true);
        for (int d = 0; d < kDraws; ++d) {
            const float rgba[4] = {float(d % 7) / 7.0f, float(d % 5) / 5.0f, float(d % 3) / 3.0f, 1.0f};
            device.UseProgram(program.get());
            device.SetUniformMatrix(wvp, &worlds[size_t(d) * 16]);
            device.SetUniformFloats(colour, rgba, 4);
            object.Draw(renderer, nullptr);
        }
        glFinish();
    }
    state.counters["draws/s"] =
        benchmark::Counter(double(state.iterations()) * kDraws, benchmark::Counter::kIsRate);
    program.reset();
    object.StreamSet.reset();
    object.IndexBuffer.reset();
    KRenderer::Destroy();
    KApplication::Register(nullptr);
}
BENCHMARK(DeviceThousandDraws)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

namespace {

GLuint CompileBare(GLenum stage, const char* source)
{
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

} // namespace

// The floor: the same frame with nothing between the loop and GL. It keeps
// Direct3D's pixel centres the way the device does, with a uniform added to
// the vertex shader, so the shaders do the same work. Argument 1 also sets
// the upper-left clip origin the device draws targets with; 0 keeps GL's.
static void BareGlThousandDraws(benchmark::State& state)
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
    GLuint colourTexture, depth, framebuffer;
    glGenTextures(1, &colourTexture);
    glBindTexture(GL_TEXTURE_2D, colourTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kWidth, kWidth);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colourTexture, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    glViewport(0, 0, kWidth, kHeight);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    if (state.range(0))
        glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);

    const std::string vertex = std::string(kVertexShader).replace(std::string(kVertexShader).find("main()"), 6,
                                                                  "userMain()") +
                               "uniform vec2 offset;\nvoid main() { userMain(); gl_Position.xy += offset * "
                               "gl_Position.w; }\n";
    GLuint program = glCreateProgram();
    glAttachShader(program, CompileBare(GL_VERTEX_SHADER, vertex.c_str()));
    glAttachShader(program, CompileBare(GL_FRAGMENT_SHADER, kFragmentShader));
    glLinkProgram(program);
    glUseProgram(program);
    glUniform2f(glGetUniformLocation(program, "offset"), 1.0f / kWidth, -1.0f / kHeight);
    const GLint wvp = glGetUniformLocation(program, "wvpMat"), colour = glGetUniformLocation(program, "colour");

    const Mesh mesh = MakeSphere(16, 8, 0.02f);
    GLuint vertexArray, buffers[2];
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh.Positions.size() * 4), mesh.Positions.data(), GL_STATIC_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.Indices.size() * 2), mesh.Indices.data(), GL_STATIC_DRAW);
    const std::vector<float> worlds = WorldMatrices();
    const GLsizei indexCount = GLsizei(mesh.Indices.size());
    static const float black[4] = {0, 0, 0, 1};
    for (auto _ : state) {
        glClearBufferfv(GL_COLOR, 0, black);
        glClearBufferfi(GL_DEPTH_STENCIL, 0, 1.0f, 0);
        for (int d = 0; d < kDraws; ++d) {
            const float rgba[4] = {float(d % 7) / 7.0f, float(d % 5) / 5.0f, float(d % 3) / 3.0f, 1.0f};
            glUniformMatrix4fv(wvp, 1, GL_FALSE, &worlds[size_t(d) * 16]);
            glUniform4fv(colour, 1, rgba);
            glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, nullptr);
        }
        glFinish();
    }
    state.counters["draws/s"] =
        benchmark::Counter(double(state.iterations()) * kDraws, benchmark::Counter::kIsRate);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
}
BENCHMARK(BareGlThousandDraws)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
