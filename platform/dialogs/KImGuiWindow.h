#pragma once
// A window of its own for an ImGui dialog: an SDL window with a GL 3.3 core
// context, one ImGui context and the dialog font. The dialogs (initial setup,
// bug report) run their own modal loop on it before or beside the game window,
// so it shares nothing with the GPU device of platform/gl.
//
// ImGui keeps no files: no imgui.ini, no log. Texts handed to ImGui are UTF-8.
#include <cstdint>
#include <string>

struct SDL_Window;
struct ImGuiContext;

class KImGuiWindow {
public:
    KImGuiWindow() = default;
    ~KImGuiWindow();
    KImGuiWindow(const KImGuiWindow&) = delete;
    KImGuiWindow& operator=(const KImGuiWindow&) = delete;

    // Centred on the primary screen, client size in pixels. False when there is
    // no display (none at all, or the offscreen and dummy drivers) or no GL;
    // nothing is left open then.
    bool Open(const std::string& titleUtf8, int32_t clientWidth, int32_t clientHeight);
    void Close();

    // Waits up to waitMs for input, feeds it to ImGui and starts a frame.
    // closeRequested turns true when the player asked the window to close (its
    // close box, or a quit signal).
    void BeginFrame(int waitMs, bool& closeRequested);
    // Draws the frame and presents it.
    void EndFrame();

    float GetFontSize() const { return FontSize; }

private:
    void LoadFont();

    SDL_Window* Window = nullptr;
    void* GlContext = nullptr;
    ImGuiContext* Context = nullptr;
    uint32_t WindowId = 0;
    float FontSize = 13.0f;
};
