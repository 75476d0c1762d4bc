/*
 * Gives a dialog its own SDL window, GL context and ImGui context, and tears them down together.
 * After a successful Open the caller loops over BeginFrame, its own ImGui calls and EndFrame, then
 * calls Close. A failure on the way through Open ends with everything released, so the caller only
 * tests its result. The frame methods use whichever GL and ImGui contexts are current, so those
 * set up by Open must stay current for the whole loop.
 */
#include "platform/dialogs/KImGuiWindow.h"

#include "platform/KPlatformDisplay.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <GL/gl.h>
#include <cstring>

namespace KPlatform {
// Declared here by hand, so a change to its signature has to be repeated in this place.
bool TakeSignalQuit();
} // namespace KPlatform

namespace {

// The dialog font of the window system: 8-point text at 96 dots per inch.
constexpr float kDialogFontPixels = 11.0f;
constexpr const char* kDialogFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Latin-1 plus the characters CP1252 puts at 0x80-0x9F, so every content
// character has a glyph.
const ImWchar kCp1252Ranges[] = {
    0x0020, 0x00FF, 0x0152, 0x0153, 0x0160, 0x0161, 0x0178, 0x0178, 0x017D, 0x017E,
    0x0192, 0x0192, 0x02C6, 0x02C6, 0x02DC, 0x02DC, 0x2013, 0x2014, 0x2018, 0x201E,
    0x2020, 0x2022, 0x2026, 0x2026, 0x2030, 0x2030, 0x2039, 0x203A, 0x20AC, 0x20AC,
    0x2122, 0x2122, 0,
};

// True only for a file that opens and holds at least one byte. LoadFont asks first because ImGui's
// loader may assert on a file it can't open instead of just returning null.
bool IsRegularFile(const char* path)
{
    SDL_RWops* file = SDL_RWFromFile(path, "rb");
    if (!file)
        return false;
    const bool sized = SDL_RWsize(file) > 0;
    SDL_RWclose(file);
    return sized;
}

} // namespace

KImGuiWindow::~KImGuiWindow() { Close(); }

bool KImGuiWindow::Open(const std::string& titleUtf8, int32_t clientWidth, int32_t clientHeight)
{
    Close();
    if (!KPlatform::InitVideo())
        return false;
    // Drivers without a screen have nobody to answer a dialog.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || strcmp(driver, "offscreen") == 0 || strcmp(driver, "dummy") == 0)
        return false;
    // SDL reads these attributes when the window and context are created, so they come first.
    // Version 3.3 core matches the "#version 330 core" given to the renderer backend below.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Hidden until the backends are up, so a failed Open never flashes an empty window.
    Window = SDL_CreateWindow(titleUtf8.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, clientWidth,
                              clientHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!Window)
        return false;
    GlContext = SDL_GL_CreateContext(Window);
    if (!GlContext) {
        Close();
        return false;
    }
    SDL_GL_MakeCurrent(Window, GlContext);
    WindowId = SDL_GetWindowID(Window);

    IMGUI_CHECKVERSION();
    Context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    // The font has to be in the atlas before the first frame, when the renderer backend uploads it
    // as a texture.
    LoadFont();
    if (!ImGui_ImplSDL2_InitForOpenGL(Window, GlContext) || !ImGui_ImplOpenGL3_Init("#version 330 core")) {
        Close();
        return false;
    }
    SDL_ShowWindow(Window);
    SDL_RaiseWindow(Window);
    return true;
}

void KImGuiWindow::LoadFont()
{
    ImGuiIO& io = ImGui::GetIO();
    FontSize = kDialogFontPixels;
    if (IsRegularFile(kDialogFontFile) &&
        io.Fonts->AddFontFromFileTTF(kDialogFontFile, kDialogFontPixels, nullptr, kCp1252Ranges))
        return;
    // ImGui's own font is drawn at its native size; it has Latin-1 only.
    io.Fonts->AddFontDefault();
    FontSize = 13.0f;
}

// Releases in reverse order of creation: the backends need the ImGui context, and the renderer
// needs GL to delete its objects. Each step tests its own handle, so this works on a half-opened
// window and when called twice.
void KImGuiWindow::Close()
{
    if (Context) {
        ImGui::SetCurrentContext(Context);
        // A backend sets its user data during its init, which tells whether it has anything to
        // shut down.
        if (ImGui::GetIO().BackendRendererUserData)
            ImGui_ImplOpenGL3_Shutdown();
        if (ImGui::GetIO().BackendPlatformUserData)
            ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext(Context);
        Context = nullptr;
    }
    if (GlContext) {
        SDL_GL_MakeCurrent(Window, nullptr);
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(GlContext));
        GlContext = nullptr;
    }
    if (Window) {
        SDL_DestroyWindow(Window);
        Window = nullptr;
    }
    WindowId = 0;
}

void KImGuiWindow::BeginFrame(int waitMs, bool& closeRequested)
{
    closeRequested = false;
    SDL_Event event;
    // Waiting instead of spinning: the dialog idles until the player acts, and
    // the timeout lets ImGui finish a click (press, then release) in later frames.
    if (SDL_WaitEventTimeout(&event, waitMs)) {
        do {
            // SDL_QUIT counts whatever window it came from, but a close box only when it is this
            // window's, as the game window may be open beside it.
            if (event.type == SDL_QUIT)
                closeRequested = true;
            else if (event.type == SDL_WINDOWEVENT && event.window.windowID == WindowId &&
                     event.window.event == SDL_WINDOWEVENT_CLOSE)
                closeRequested = true;
            ImGui_ImplSDL2_ProcessEvent(&event);
        } while (SDL_PollEvent(&event));
    }
    // Asked outside the event branch, so a signal is noticed after a timeout without input too.
    if (KPlatform::TakeSignalQuit())
        closeRequested = true;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
}

void KImGuiWindow::EndFrame()
{
    // Has to run for every BeginFrame, even one that reported a close request, to keep ImGui's
    // frames paired.
    ImGui::Render();
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(Window, &width, &height);
    glViewport(0, 0, width, height);
    const ImVec4 clear = ImGui::GetStyle().Colors[ImGuiCol_WindowBg];
    glClearColor(clear.x, clear.y, clear.z, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    SDL_GL_SwapWindow(Window);
}
