// The final pass turns the virtual backbuffer by the screen rotation onto the
// device backbuffer: the engine's own passes, groups, final pass effect and quad.
#include "tests/render/EffectTestSupport.h"

#include "core/KBuildConfig.h"
#include "core/KEngineDrawables.h"

namespace {

class FinalPassApplication : public KApplication {
public:
    using KApplication::CreateEngineDrawables;
    using KApplication::ReleaseEngineDrawables;
};

// Paints the left half of whatever it is drawn into.
class LeftHalf : public CoverQuad {
public:
    explicit LeftHalf(KMaterial* material) : CoverQuad(material)
    {
        const float positions[] = {-2, -2, 0, 0, -2, 0, -2, 2, 0, 0, 2, 0};
        Buffer = KRenderer::Instance().GetDevice()->CreateBuffer(KGpuBufferKind::Vertex, sizeof(positions), false,
                                                                  positions);
    }
};

class FinalPassTest : public EffectTest {
protected:
    void SetUp() override
    {
        EffectTest::SetUp();
        KStreamMgr::Instance().AddFolder(KILN_SOURCE_DIR "/data/Engine/");
        KApplication::Register(&Game);
    }
    void TearDown() override
    {
        Game.ReleaseEngineDrawables();
        KRenderer::Instance().ClearAllPasses();
        KRenderer::Instance().ClearAllGroups();
        KApplication::Register(&App);
        EffectTest::TearDown();
    }

    // The engine's passes and drawables for a 64 x 48 window turned by tate.
    void BuildEngineFrame(int tate)
    {
        Game.Fullscreen = false;
        Game.WidthWindowed = 64;
        Game.HeightWindowed = 48;
        Game.Tate = tate;
        Game.ComputeDisplaySizes();
        Game.CreateRenderPasses();
        Game.CreateFinalPass();
        Game.CreateObjectGroups();
        Game.AttachGroupsToPasses();
        Game.CreateEngineDrawables();
        KRenderPass* scene = KRenderer::Instance().FindPass(KName(Game.GetDefaultPassName()));
        scene->ClearColorOn = true;
        scene->ClearColor = 0xFF00FF00;
    }

    uint32_t BackbufferPixel(int x, int y)
    {
        KGpuTarget* back = KRenderer::Instance().GetSavedBackBuffer();
        std::vector<uint8_t> bytes(size_t(back->Width) * size_t(back->Height) * 4);
        KRenderer::Instance().ReadBack(back, KNullName(), bytes.data(), bytes.size());
        const uint8_t* p = &bytes[(size_t(y) * size_t(back->Width) + size_t(x)) * 4];
        return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }

    FinalPassApplication Game;
};

struct TateCase {
    int Tate;
    int RedX, RedY;     // an output pixel the picture's left half turns onto
    int GreenX, GreenY; // one its right half turns onto
};

TEST_F(FinalPassTest, ThePictureTurnsAsTheTateSettingSays)
{
    const TateCase cases[] = {
        {0, 10, 24, 54, 24}, // as it is
        {1, 32, 8, 32, 40},  // a quarter turn clockwise: left goes to the top
        {2, 54, 24, 10, 24}, // half a turn: left goes right
        {3, 32, 40, 32, 8},  // a quarter turn counter-clockwise: left goes to the bottom
    };
    for (const TateCase& c : cases) {
        BuildEngineFrame(c.Tate);
        TestMaterial red("Red");
        LeftHalf half(&red);
        KRenderer::Instance().AddItem(&half, KName(Game.GetDefaultGroupName()));
        DrawFrame();
        EXPECT_EQ(0xFFFF0000u, BackbufferPixel(c.RedX, c.RedY)) << "tate " << c.Tate;
        EXPECT_EQ(0xFF00FF00u, BackbufferPixel(c.GreenX, c.GreenY)) << "tate " << c.Tate;
        KRenderer::Instance().RemoveItem(&half, KName(Game.GetDefaultGroupName()));
        Game.ReleaseEngineDrawables();
        KRenderer::Instance().ClearAllPasses();
        KRenderer::Instance().ClearAllGroups();
    }
}

TEST_F(FinalPassTest, BarsAroundAFixedAspectPictureShowTheBackgroundColour)
{
    Game.FixedAspectRatio = 4.0f; // far wider than the 64 x 48 output
    Game.BackgroundColor[2] = 1.0f; // blue bars
    BuildEngineFrame(0);
    DrawFrame();
    EXPECT_EQ(0xFF0000FFu, BackbufferPixel(32, 2));   // bar above
    EXPECT_EQ(0xFF00FF00u, BackbufferPixel(32, 24));  // the picture
    EXPECT_EQ(0xFF0000FFu, BackbufferPixel(32, 45));  // bar below
}

} // namespace
