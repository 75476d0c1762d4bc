#pragma once
// What every bare-GL floor is made of: a hidden offscreen window with a GL 3.3
// core context (no vsync, as the engine's device runs), programs linked from
// shader texts, and the full-screen textured quad the post-process and final
// passes draw. Nothing of the engine.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <SDL.h>

#include <utility>

class KBareGlWindow {
public:
    KBareGlWindow(int width, int height)
    {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        Window = SDL_CreateWindow("bare", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        Context = Window ? SDL_GL_CreateContext(Window) : nullptr;
        if (Context)
            SDL_GL_SetSwapInterval(0);
    }
    ~KBareGlWindow()
    {
        if (Context)
            SDL_GL_DeleteContext(Context);
        if (Window)
            SDL_DestroyWindow(Window);
    }
    KBareGlWindow(const KBareGlWindow&) = delete;
    KBareGlWindow& operator=(const KBareGlWindow&) = delete;

    bool IsReady() const { return Context != nullptr; }
    void Swap() { SDL_GL_SwapWindow(Window); }

private:
    SDL_Window* Window = nullptr;
    SDL_GLContext Context = nullptr;
};

// A program of the two shader texts, compiled and linked as they stand.
inline GLuint KLinkBareProgram(const char* vertexShader, const char* fragmentShader)
{
    GLuint program = glCreateProgram();
    const std::pair<GLenum, const char*> stages[] = {{GL_VERTEX_SHADER, vertexShader},
                                                     {GL_FRAGMENT_SHADER, fragmentShader}};
    for (auto [stage, text] : stages) {
        GLuint shader = glCreateShader(stage);
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
    }
    glLinkProgram(program);
    return program;
}

// The full-screen quad from gl_VertexID (a four-vertex strip, any vertex
// array bound) showing the texture on unit 0.
inline const char* const kBareQuadVertex = "#version 330 core\n"
                                           "const vec2 corners[4] = vec2[](vec2(-1, -1), vec2(1, -1), vec2(-1, 1), "
                                           "vec2(1, 1));\n"
                                           "out vec2 uv;\n"
                                           "void main() { uv = corners[gl_VertexID] * 0.5 + 0.5;"
                                           " gl_Position = vec4(corners[gl_VertexID], 0.0, 1.0); }\n";
inline const char* const kBareQuadFragment = "#version 330 core\n"
                                             "uniform sampler2D source;\n"
                                             "in vec2 uv;\n"
                                             "out vec4 colour;\n"
                                             "void main() { colour = texture(source, uv); }\n";
