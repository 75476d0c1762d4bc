#pragma once
// What the draw benchmarks share: the engine device on a hidden window, the
// bare GL context their floors draw with (a 1280 x 720 texture with a depth
// buffer, as the device's targets are), the same shaders and the same
// 40 x 25 grid of small spheres.
#include "bench/support/KBareGl.h"
#include "core/KApplication.h"
#include "math/KMatrix.h"
#include "platform/KPlatformWindow.h"
#include "render/resources/KMeshData.h"
#include "render/KRenderer.h"

#include <memory>
#include <string>
#include <vector>

constexpr int kBenchWidth = 1280, kBenchHeight = 720;
constexpr int kBenchDraws = 1000;
constexpr int kBenchSlices = 16, kBenchStacks = 8;
constexpr float kBenchRadius = 0.02f;

inline const char* const kBenchVertexShader = "#version 330 core\n"
                                              "layout(location = 0) in vec3 position;\n"
                                              "uniform mat4 worldMat;\n"
                                              "void main() { gl_Position = worldMat * vec4(position, 1.0); }\n";
inline const char* const kBenchFragmentShader = "#version 330 core\n"
                                                "uniform vec4 colour;\n"
                                                "out vec4 result;\n"
                                                "void main() { result = colour; }\n";

// Row-vector world matrices placing the spheres on a 40 x 25 grid over the
// picture, at depth 0.5 so that no part is clipped.
inline KMatrix KBenchWorld(int d)
{
    KMatrix world;
    KMatrixTranslation(world, KVector3{-0.975f + 0.05f * float(d % 40), -0.96f + 0.08f * float(d / 40), 0.5f});
    return world;
}

// The engine's renderer with a device on a hidden window and a plain
// application registered; everything is torn down with it.
class KBenchDevice {
public:
    KBenchDevice()
    {
        KApplication::Register(&App);
        App.VirtualWidth = kBenchWidth;
        App.VirtualHeight = kBenchHeight;
        Window = KPlatformWindow::Create("bench", kBenchWidth, kBenchHeight, KWindowStyle::Windowed);
        bool fullscreen = false;
        Ready = Window && KRenderer::Instance().CreateDevice(*Window, kBenchWidth, kBenchHeight, false, fullscreen);
    }
    ~KBenchDevice()
    {
        KRenderer::Destroy();
        Window.reset();
        KApplication::Register(nullptr);
    }
    bool IsReady() const { return Ready; }

private:
    KApplication App;
    std::unique_ptr<KPlatformWindow> Window;
    bool Ready = false;
};

// A bare GL 3.3 context drawing into a complete 1280 x 720 texture with a
// square depth buffer, depth test less-or-equal and culling on.
class KBareGlTarget {
public:
    explicit KBareGlTarget(bool upperLeftOrigin) : Window(kBenchWidth, kBenchHeight)
    {
        if (!Window.IsReady())
            return;
        GLuint colour, depth, framebuffer;
        glGenTextures(1, &colour);
        glBindTexture(GL_TEXTURE_2D, colour);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kBenchWidth, kBenchHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0); // complete with one level, as the device's are
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kBenchWidth, kBenchWidth);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        if (upperLeftOrigin)
            glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
        glViewport(0, 0, kBenchWidth, kBenchHeight);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
    }
    bool IsReady() const { return Window.IsReady(); }
    void Swap() { Window.Swap(); }

private:
    KBareGlWindow Window;
};

// The benchmark shaders (or the given ones) linked with the device's
// pixel-centre shift done the same way, so both paths' vertex shaders do the
// same work; in use on return.
inline GLuint KBareProgram(const char* vertexShader = kBenchVertexShader,
                           const char* fragmentShader = kBenchFragmentShader)
{
    std::string vertex = vertexShader;
    vertex.replace(vertex.find("main()"), 6, "userMain()");
    vertex += "uniform vec2 offset;\nvoid main() { userMain(); gl_Position.xy += offset * gl_Position.w; }\n";
    GLuint program = KLinkBareProgram(vertex.c_str(), fragmentShader);
    glUseProgram(program);
    glUniform2f(glGetUniformLocation(program, "offset"), 1.0f / kBenchWidth, -1.0f / kBenchHeight);
    return program;
}

// The mesh's streams, each in its own buffer at its usage hint's location as
// the engine binds them, and its indices; one VAO, left bound.
inline void KBindBareMesh(const KMeshData& mesh)
{
    GLuint vertexArray;
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    std::vector<GLuint> buffers(mesh.Streams.size() + 1);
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
