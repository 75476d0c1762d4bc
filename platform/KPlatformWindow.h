#pragma once
// The window layer: top-level windows that the GPU device can draw into.
//
// A window is created hidden and stays so until Show; positions and sizes are
// those of the client area (the frame is the window manager's business). Each
// window is found again by the id its events carry, so events of a second
// window (the bug report window) never reach the main window's procedure.
//
// Two styles: windowed (caption and close box, not resizable) and fullscreen
// (borderless over the whole desktop; the GPU device scales its back buffer
// to it, so the chosen mode never changes the desktop's own mode).
#include <cstdint>
#include <memory>
#include <string>

enum class KWindowStyle { Windowed, Fullscreen };

class KPlatformWindow {
public:
    // Title in CP1252. Null when the window cannot be created (no video).
    // Sizes below 1 become 1.
    static std::unique_ptr<KPlatformWindow> Create(const std::string& title, int32_t clientWidth,
                                                   int32_t clientHeight, KWindowStyle style);
    static KPlatformWindow* FromId(uint32_t id);

    ~KPlatformWindow();
    KPlatformWindow(const KPlatformWindow&) = delete;
    KPlatformWindow& operator=(const KPlatformWindow&) = delete;

    uint32_t GetId() const { return Id; }
    std::string GetTitle() const; // CP1252

    void Show();
    void Hide();
    void BringToFront();
    bool IsShown() const;
    bool IsMinimized() const;
    bool HasKeyboardFocus() const;

    KWindowStyle GetStyle() const { return Style; }
    // Switches style; the windowed style takes the client size given.
    void SetStyle(KWindowStyle style, int32_t clientWidth, int32_t clientHeight);
    void SetTopmost(bool topmost);
    void SetClientRect(int32_t x, int32_t y, int32_t width, int32_t height);
    void GetClientRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const;

    // Cursor position relative to the client area's corner.
    void GetMouseInClient(int32_t& x, int32_t& y) const;
    void WarpMouse(int32_t x, int32_t y);

    // 32-bit RGBA pixels, rows top-down.
    void SetIcon(const uint8_t* rgba, int32_t width, int32_t height);

    // The system's window, for the GPU device in platform/ only.
    void* GetSystemWindow() const { return Window; }

private:
    KPlatformWindow() = default;

    void* Window = nullptr;
    uint32_t Id = 0;
    KWindowStyle Style = KWindowStyle::Windowed;
};
