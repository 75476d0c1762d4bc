// Render resources on the device: the screen quad, render objects, and the
// texture registry with its render targets.
#include "tests/platform/gl/GpuDrawFixture.h"

#include "render/resources/KRenderObject.h"
#include "render/resources/KRenderTarget.h"
#include "render/resources/KScreenQuad.h"
#include "render/resources/KTextureRegistry.h"

namespace {

std::unique_ptr<KTexture> SolidTexture(KNameId name, uint32_t colour)
{
    auto texture = std::make_unique<KTexture>(name);
    const uint32_t texels[4] = {colour, colour, colour, colour};
    KGpuTextureLevel level{texels, sizeof texels, 2, 2};
    EXPECT_TRUE(texture->CreateFromLevels(KGpuTextureFormat::Bgra8, 2, 2, false, &level, 1, false));
    return texture;
}

} // namespace

// Every pixel of the target samples the centre of its own texel.
TEST_F(GpuDrawTest, ScreenQuadCoversTheTargetTexelForTexel)
{
    MakeTarget(64, 48);
    std::vector<uint32_t> texels(64 * 48);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    KGpuTextureLevel level{texels.data(), texels.size() * 4, 64, 48};
    auto texture = Gpu().CreateTexture(KGpuTextureFormat::Bgra8, 64, 48, false, &level, 1, false);
    ASSERT_NE(texture, nullptr);
    KScreenQuad quad;
    EXPECT_FLOAT_EQ(quad.GetDu(), 1.0f / 128.0f);
    EXPECT_FLOAT_EQ(quad.GetDv(), 1.0f / 96.0f);
    auto program = TextureProgram();
    Gpu().SetDefaultStates();
    Gpu().UseProgram(program.get());
    Gpu().BindTexture(0, texture.get(), KGpuSampler());
    const uint64_t draws = Gpu().GetDrawCount();
    quad.Draw(KRenderer::Instance(), nullptr);
    EXPECT_EQ(Gpu().GetDrawCount(), draws + 1);
    EXPECT_EQ(Pixels(), texels);
}

TEST_F(GpuDrawTest, ScreenQuadOfOnePixelShiftsByHalf)
{
    KScreenQuad quad(1.0f / 64.0f, 1.0f / 48.0f, false);
    EXPECT_FLOAT_EQ(quad.GetDu(), 0.5f);
    EXPECT_FLOAT_EQ(quad.GetDv(), 0.5f);
    quad.OnVirtualSizeChanged(128, 96);
    EXPECT_FLOAT_EQ(quad.GetDu(), 0.25f);
}

// A triangle list without indices of its own would read whatever indices
// another object left bound against its own vertices: it draws nothing.
TEST_F(GpuDrawTest, RenderObjectWithoutIndicesDrawsNoTriangles)
{
    KScreenQuad quad;
    auto program = ColourProgram();
    Gpu().UseProgram(program.get());
    quad.Draw(KRenderer::Instance(), nullptr);
    const float positions[6] = {0, 0, 0, 1, 1, 0};
    KStreamDesc stream{positions, 12, 0, false};
    KRenderObject object;
    object.StreamSet = KStreamSet::Create(&stream, 1, 2);
    ASSERT_NE(object.StreamSet, nullptr);
    const uint64_t draws = Gpu().GetDrawCount();
    object.Draw(KRenderer::Instance(), nullptr);
    EXPECT_EQ(Gpu().GetDrawCount(), draws);
    object.PrimitiveMode = KRenderObject::PointList;
    object.Draw(KRenderer::Instance(), nullptr);
    EXPECT_EQ(Gpu().GetDrawCount(), draws + 1);
}

TEST_F(GpuDrawTest, RegistrySharesOneTexturePerNameUntilTheLastRelease)
{
    KTextureRegistry& registry = KTextureRegistry::Instance();
    const KNameId name = KName("SharedRock");
    KTexture* first = registry.Add(name, SolidTexture(name, 0xFF102030u));
    ASSERT_NE(first, nullptr);
    // A second entry of the same name keeps the first texture.
    EXPECT_EQ(registry.Add(name, SolidTexture(name, 0xFFFFFFFFu)), first);
    EXPECT_EQ(registry.Acquire(name, "Other.dds"), first);
    EXPECT_EQ(registry.GetReferenceCount(name), 3);
    registry.Release(name);
    registry.Release(name);
    EXPECT_EQ(registry.Find(name), first);
    registry.Release(name);
    EXPECT_EQ(registry.Find(name), nullptr);
    registry.Release(name);
    EXPECT_EQ(registry.GetReferenceCount(name), 0);
    EXPECT_EQ(registry.Acquire(name, nullptr), nullptr);
}

TEST_F(GpuDrawTest, UnknownExtensionGivesAnEmptyTextureThatBindsNothing)
{
    KTextureRegistry& registry = KTextureRegistry::Instance();
    KTexture* texture = registry.Acquire(KName("Odd"), "Odd.tga");
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->IsEmpty());
    registry.Release(KName("Odd"));
}

// A named render target is a texture in the registry, drawn from like any
// other; a reset keeps the KTexture a user holds leading to the rebuilt
// target, and users' releases never take the name from a live target.
TEST_F(GpuDrawTest, RenderTargetIsFoundAsATextureByItsName)
{
    KRenderTarget glow("GlowTarget", false);
    KRenderer::Instance().BindTarget(glow.GetDesc(), 0);
    ClearTo(0, 1, 0, 1);
    KTexture* texture = KTextureRegistry::Instance().Find(KName("GlowTarget"));
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->IsNotOwned());
    EXPECT_EQ(texture->GetTarget(), glow.GetDesc().Target.get());

    KRenderer::Instance().BindTarget(Target, 0);
    auto program = TextureProgram();
    Gpu().UseProgram(program.get());
    texture->Bind(Gpu(), 0, KGpuSampler());
    DrawRect(-0.5f, -0.5f, 7.5f, 7.5f);
    EXPECT_EQ(Pixel(5, 5), 0xFF00FF00u);

    EXPECT_EQ(KTextureRegistry::Instance().Acquire(KName("GlowTarget"), "x.dds"), texture);
    KTextureRegistry::Instance().Release(KName("GlowTarget"));
    KTextureRegistry::Instance().Release(KName("GlowTarget"));
    EXPECT_EQ(KTextureRegistry::Instance().Find(KName("GlowTarget")), texture);

    // A user holding the texture across a reset keeps a good pointer.
    KTextureRegistry::Instance().Acquire(KName("GlowTarget"), "x.dds");
    bool fullscreen = false;
    KRenderer::Instance().Reset(64, 48, false, fullscreen);
    EXPECT_EQ(KTextureRegistry::Instance().Find(KName("GlowTarget")), texture);
    EXPECT_EQ(texture->GetTarget(), glow.GetDesc().Target.get());
    KTextureRegistry::Instance().Release(KName("GlowTarget"));
    EXPECT_NE(KTextureRegistry::Instance().FindTarget(KName("GlowTarget")), nullptr);
}

TEST_F(GpuDrawTest, ReleasedRenderTargetLeavesTheRegistry)
{
    {
        KRenderTarget target("ShortLived", false);
        EXPECT_NE(KTextureRegistry::Instance().Find(KName("ShortLived")), nullptr);
    }
    EXPECT_EQ(KTextureRegistry::Instance().Find(KName("ShortLived")), nullptr);
}
