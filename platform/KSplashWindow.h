#pragma once
// The splash window: a borderless window without a task-bar button, centred
// on the primary screen, showing one picture. The picture is copied in once,
// when the window is shown; it is not redrawn afterwards.
//
// Texts are drawn into the picture before it is shown, in the dialog font
// (DejaVu Sans) with a one-pixel black outline: black at the four positions
// one pixel left, right, above and below, then white in place. Each text is
// word-wrapped to the picture's width less its margins and sits with its
// bottom 4 pixels above the picture's bottom, 4 pixels from its own side.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct KSplashText {
    std::string Text; // CP1252; '\n' breaks a line
    bool RightAligned = false;
};

// 0xAARRGGBB pixels, rows top-down.
struct KSplashPicture {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint32_t> Pixels;
};

class KSplashWindow {
public:
    // Null when there is no display or the picture is empty. title names the
    // window for the window system's tools; nothing shows it.
    static std::unique_ptr<KSplashWindow> Create(const std::string& title, KSplashPicture picture,
                                                 const std::vector<KSplashText>& texts);
    ~KSplashWindow();
    KSplashWindow(const KSplashWindow&) = delete;
    KSplashWindow& operator=(const KSplashWindow&) = delete;

    void GetRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const;
    // The picture as it was copied into the window, texts included.
    const KSplashPicture& GetShownPicture() const { return Shown; }

private:
    KSplashWindow() = default;

    void* Window = nullptr;
    KSplashPicture Shown;
};

// Draws the texts into the picture as the splash window does; exposed so the
// layout can be checked without a window.
void KDrawSplashTexts(KSplashPicture& picture, const std::vector<KSplashText>& texts);
