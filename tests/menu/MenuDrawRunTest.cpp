// The title menu on the real renderer (headless GL): a session run with and
// without it, its picture read back from a screenshot. The backdrop darkens
// the scene and the game's name is lettered in white above the items.
#include "content/KStreamMgr.h"
#include "core/KApplication.h"
#include "platform/KPlatformEvents.h"
#include "render/KRenderPass.h"
#include "render/KRenderer.h"
#include "tests/support/KTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace {

class DrawRunApplication : public KApplication {
public:
    const char* GetGameName() override { return "MenuDrawTest"; }
    void RegisterContentSources() override { KStreamMgr::Instance().AddPackage(KILN_PACKAGES_DIR "/Engine.npk"); }
    KMenu* CreateTitleMenu() override { return WithTitle ? KApplication::CreateTitleMenu() : nullptr; }
    // A grey scene for the backdrop to darken.
    void CreateRenderPasses() override
    {
        KApplication::CreateRenderPasses();
        if (KRenderPass* pass = KRenderer::Instance().FindPass(KName(GetDefaultPassName()))) {
            pass->ClearColor = 0xFFC0C0C0;
            pass->ClearColorOn = true;
        }
    }
    bool WithTitle = true;
};

struct Picture {
    int Width = 0, Height = 0;
    std::string Bytes;
    // Grey 0..255 (the mean of the three channels) at x, y from the top left.
    int Grey(int x, int y) const
    {
        const size_t row = (size_t(Width) * 3 + 3) & ~size_t(3);
        const size_t at = 54 + size_t(Height - 1 - y) * row + size_t(x) * 3;
        return (uint8_t(Bytes[at]) + uint8_t(Bytes[at + 1]) + uint8_t(Bytes[at + 2])) / 3;
    }
    int MaxGrey(int x0, int y0, int x1, int y1) const
    {
        int best = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                best = std::max(best, Grey(x, y));
        return best;
    }
};

int32_t ReadLe32(const std::string& bytes, size_t at)
{
    return int32_t(uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
                   uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24);
}

// A session of frames until 0.6 s of real time have passed (the title menu
// has faded in after 0.25 s), bounded by 5000 frames; then a screenshot.
Picture RunAndShoot(bool withTitle)
{
    KTempFolder root;
    KScopedEnv userRoot("KILN_USER_ROOT", root.Str());
    KWriteFileText(root.GetPath() / "MenuDrawTest" / "Config" / "Config.ini",
                   "ShowInitialSetup: false\r\n[Video]\r\nFullscreen: false\r\nVSync: false\r\n"
                   "WidthWindowed: 640\r\nHeightWindowed: 480\r\nFixedAspectRatio: 0\r\n");
    KApplication::SetQuitting(false);
    Picture picture;
    {
        DrawRunApplication app;
        app.WithTitle = withTitle;
        KApplication::Register(&app);
        app.SetEventQueue(std::make_unique<KNullEventQueue>());
        app.Startup();
        app.StartSession();
        app.BeginSession();
        for (int frame = 0; frame < 5000 && app.RealTime < 0.6f; ++frame)
            app.RunFrame();
        // The engine's paths use backslashes; the platform layer turns them.
        std::string path = app.SaveScreenshot();
        std::replace(path.begin(), path.end(), '\\', '/');
        picture.Bytes = path.empty() ? std::string() : KReadFileText(path);
        app.FinishRun();
        KApplication::Register(nullptr);
    }
    KApplication::SetQuitting(false);
    if (picture.Bytes.size() > 54) {
        picture.Width = ReadLe32(picture.Bytes, 18);
        picture.Height = ReadLe32(picture.Bytes, 22);
    }
    return picture;
}

TEST(MenuDrawRunTest, TheTitleMenuDimsTheSceneAndLettersTheName)
{
    const Picture plain = RunAndShoot(false);
    const Picture title = RunAndShoot(true);
    ASSERT_EQ(640, plain.Width);
    ASSERT_EQ(480, plain.Height);
    ASSERT_EQ(640, title.Width);
    ASSERT_EQ(480, title.Height);
    ASSERT_GE(plain.Bytes.size(), 54u + 640u * 3u * 480u);
    ASSERT_GE(title.Bytes.size(), 54u + 640u * 3u * 480u);
    // A corner far from any text: the backdrop's top is half transparent black.
    const int scene = plain.Grey(8, 8);
    EXPECT_GT(scene, 40);
    EXPECT_LT(title.Grey(8, 8), scene * 3 / 4);
    // The name is 768 of the 1024 menu units wide, centred on menu y 192:
    // 480 pixels from x 80, around y 120.
    EXPECT_GT(title.MaxGrey(80, 100, 560, 140), 230);
    EXPECT_LT(plain.MaxGrey(80, 100, 560, 140), 230);
}

} // namespace
