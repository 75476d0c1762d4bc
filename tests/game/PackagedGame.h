#pragma once
// The real game on the built content packages, wherever the test runs from,
// and by default without the title menu that would pause and darken the
// scene: the tests start a game themselves, as the last joke menu would.
#include "content/KStreamMgr.h"
#include "core/KSessionLog.h"
#include "game/GameApplication.h"
#include "platform/KPlatformEvents.h"
#include "render/KRenderer.h"
#include "render/resources/KRenderTargetDesc.h"
#include "tests/support/KTestSupport.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class PackagedGame : public GameApplication {
public:
    // Off for the play tests, which start a game straight away as the last
    // joke menu would; on for the tests of the game's menus.
    bool WithTitleMenu = false;
    KMenu* CreateTitleMenu() override { return WithTitleMenu ? GameApplication::CreateTitleMenu() : nullptr; }

    void RegisterContentSources() override
    {
        for (const char* name : {"Engine.npk", "Flume.npk", "FlumeHeavy.npk", "FlumeVersion.npk"})
            KStreamMgr::Instance().AddPackage((std::string(KILN_PACKAGES_DIR) + "/" + name).c_str());
    }
};

// A whole session of a Game made from args, start to teardown, for a number
// of frames, with root as the user's folder.
template <class Game, class... Args>
void RunPackagedGame(const KTempFolder& root, int frames, Args&&... args)
{
    KApplication::SetQuitting(false);
    KScopedEnv userRoot("KILN_USER_ROOT", root.Str());
    KScopedEnv quitAfter("KILN_QUIT_AFTER_FRAMES", std::to_string(frames).c_str());
    // A session log left by an earlier test keeps the file it was made for;
    // the session must make its own.
    KSessionLog::Destroy();
    Game game(std::forward<Args>(args)...);
    KApplication::Register(&game);
    game.SetEventQueue(std::make_unique<KNullEventQueue>());
    KApplication::Run({}, &game);
    KApplication::SetQuitting(false);
    KApplication::Register(nullptr);
}

// The game's colour buffer as read back, 4 bytes a pixel.
struct ColorBufferPicture {
    int Width = 0, Height = 0;
    std::vector<uint8_t> Bytes;

    float Luma(int x, int y) const
    {
        const uint8_t* p = &Bytes[(size_t(y) * size_t(Width) + size_t(x)) * 4];
        return (float(p[0]) + float(p[1]) + float(p[2])) / (3.0f * 255.0f);
    }
};

// Empty when the game has no colour buffer pass.
inline ColorBufferPicture ReadColorBuffer()
{
    ColorBufferPicture picture;
    KRenderPass* pass = KRenderer::Instance().FindPass(KName("Color Buffer Pass"));
    if (!pass || pass->Targets.empty() || !pass->Targets[0])
        return picture;
    KRenderTargetDesc& desc = *pass->Targets[0];
    picture.Width = desc.Width;
    picture.Height = desc.Height;
    picture.Bytes.resize(size_t(desc.Width) * size_t(desc.Height) * 4);
    KRenderer::Instance().ReadBack(desc.Target.get(), KNullName(), picture.Bytes.data(), picture.Bytes.size());
    return picture;
}
