// Render targets of every format: made, cleared, bound and read back.
#include "tests/render/RendererTestFixture.h"

#include "render/resources/KRenderTarget.h"
#include "render/resources/KRenderTargetRegistry.h"

#include <vector>

namespace {

// Makes render targets through the KRenderer singleton, fills them with a clear and checks what
// comes back on the CPU side. Each test fills in a KRenderTargetDesc, CreateRenderTarget puts the
// GPU target into its Target member, and the same desc is later handed to BindTarget and
// ReleaseRenderTarget. Clear takes no target, so the bind has to come before it. Named targets are
// also looked up in KRenderTargetRegistry, which must agree with the desc after a replacement, a
// release and a renderer reset.
struct FormatCase {
    const char* Name;
    int32_t Kind;
    // Handed to Clear as it stands, so it may lie outside the range the format can hold.
    float Colour[4];
    float Expected[4]; // per channel the format keeps
    // Values per texel in the read back data, and the stride with which Expected is repeated over
    // them.
    int Channels;
};

// Returns the texels one after another, channels in R, G, B, A order. The count in channels sizes
// only the half float buffer; the 8-bit and 32-bit float branches yield four values per texel
// whatever it says. A format kind without a branch gives an empty vector, which the caller's size
// check catches.
std::vector<float> ReadChannels(KRenderTargetDesc& desc, int channels)
{
    std::vector<float> values;
    const size_t texels = size_t(desc.Width) * size_t(desc.Height);
    switch (desc.FormatKind) {
    case KFormatA8R8G8B8: {
        std::vector<uint8_t> bytes(texels * 4);
        EXPECT_TRUE(KRenderer::Instance().ReadBack(desc.Target.get(), KNullName(), bytes.data(), bytes.size()));
        // Memory order B, G, R, A; reported as R, G, B, A.
        for (size_t i = 0; i < texels; ++i)
            for (int c : {2, 1, 0, 3})
                values.push_back(float(bytes[i * 4 + size_t(c)]) / 255.0f);
        break;
    }
    case KFormatA16B16G16R16F:
    case KFormatR16F: {
        std::vector<uint16_t> halves(texels * size_t(channels));
        // ReadBack takes its size in bytes, two per half. A 5 x 3 R16F target gives 15 halves and
        // 30 bytes; its rows are 10 bytes long, so rows padded to a multiple of four would not
        // fit.
        EXPECT_TRUE(KRenderer::Instance().ReadBack(desc.Target.get(), KNullName(), halves.data(), halves.size() * 2));
        for (uint16_t half : halves)
            values.push_back(HalfToFloat(half));
        break;
    }
    case KFormatA32B32G32R32F: {
        // These texels are already floats, so they are read straight into the result, which must
        // have its full size before data() is passed on.
        values.resize(texels * 4);
        EXPECT_TRUE(KRenderer::Instance().ReadBack(desc.Target.get(), KNullName(), values.data(), values.size() * 4));
        break;
    }
    }
    return values;
}

} // namespace

TEST_F(RendererTest, EveryFormatKeepsWhatWasClearedIntoIt)
{
    // The 8-bit format clamps 2 to 1 and -1 to 0, while the float formats must keep both. 1e6 is
    // above the largest half float, 65504, so it survives only in 32-bit storage. For R16F the
    // three 9s have nowhere to go, and the zeros in Expected are not compared, because i % 1 is
    // always 0.
    const FormatCase cases[] = {
        {"A8R8G8B8", KFormatA8R8G8B8, {0.2f, 0.4f, 0.6f, 0.8f}, {0.2f, 0.4f, 0.6f, 0.8f}, 4},
        {"A8R8G8B8 clamps", KFormatA8R8G8B8, {2.0f, -1.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 1.0f, 0.0f}, 4},
        {"A16B16G16R16F above 1", KFormatA16B16G16R16F, {2.5f, -1.0f, 0.5f, 100.0f}, {2.5f, -1.0f, 0.5f, 100.0f}, 4},
        {"A32B32G32R32F above 1", KFormatA32B32G32R32F, {3.25f, 1e6f, -7.0f, 0.125f}, {3.25f, 1e6f, -7.0f, 0.125f}, 4},
        {"R16F above 1", KFormatR16F, {7.5f, 9.0f, 9.0f, 9.0f}, {7.5f, 0.0f, 0.0f, 0.0f}, 1},
    };
    for (const FormatCase& c : cases) {
        KRenderTargetDesc desc;
        desc.Width = 5;
        desc.Height = 3;
        desc.FormatKind = c.Kind;
        ASSERT_TRUE(KRenderer::Instance().CreateRenderTarget(desc, false, KNullName())) << c.Name;
        KRenderer::Instance().BindTarget(desc, 0);
        KRenderer::Instance().Clear(c.Colour, true);
        std::vector<float> values = ReadChannels(desc, c.Channels);
        // 5 x 3 is 15 texels. Without this check an empty result would skip the loop below and
        // pass.
        ASSERT_EQ(values.size(), size_t(15 * c.Channels)) << c.Name;
        // The tolerance is one 8-bit step, and it is absolute: at 1e6 neighbouring floats are
        // 0.0625 apart, so that value has to match exactly.
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR(values[i], c.Expected[i % size_t(c.Channels)], 1.0f / 255.0f) << c.Name << " value " << i;
        KRenderer::Instance().ReleaseRenderTarget(desc, false);
    }
    // Every case released its target, so a count above zero means that a release left one behind.
    EXPECT_EQ(KRenderer::Instance().GetRenderTargetCount(), 0u);
}

TEST_F(RendererTest, UnknownFormatKindMakesNoTarget)
{
    KRenderTargetDesc desc;
    desc.Width = desc.Height = 4;
    // A kind the renderer has to refuse. The refusal must leave no trace: no target in the desc
    // and no entry under the name.
    desc.FormatKind = 4;
    EXPECT_FALSE(KRenderer::Instance().CreateRenderTarget(desc, false, KName("Unknown")));
    EXPECT_EQ(desc.Target, nullptr);
    EXPECT_EQ(KRenderTargetRegistry::Instance().Find(KName("Unknown")), nullptr);
    // Releasing a desc whose creation failed has to be harmless, as its Target is still null.
    KRenderer::Instance().ReleaseRenderTarget(desc, false);
}

TEST_F(RendererTest, MipmapsAndOwnDepthAreMadeWhenAsked)
{
    // All three share size and format and differ in one flag at most, so plain shows that mipmaps
    // and depth are absent unless asked for.
    KRenderTargetDesc plain, mipmapped, withDepth;
    plain.Width = mipmapped.Width = withDepth.Width = 16;
    plain.Height = mipmapped.Height = withDepth.Height = 16;
    mipmapped.AutoMipmaps = true;
    withDepth.HasDepth = true;
    KRenderer& renderer = KRenderer::Instance();
    ASSERT_TRUE(renderer.CreateRenderTarget(plain, false, KNullName()));
    ASSERT_TRUE(renderer.CreateRenderTarget(mipmapped, false, KNullName()));
    ASSERT_TRUE(renderer.CreateRenderTarget(withDepth, false, KNullName()));
    EXPECT_FALSE(plain.Target->Mipmaps);
    EXPECT_TRUE(mipmapped.Target->Mipmaps);
    EXPECT_EQ(plain.Target->GetDepth(), nullptr);
    // An assertion rather than an expectation, because the next line dereferences the depth
    // buffer, whose width must match the target's.
    ASSERT_NE(withDepth.Target->GetDepth(), nullptr);
    EXPECT_EQ(withDepth.Target->GetDepth()->Width, 16);
    renderer.ReleaseRenderTarget(plain, false);
    renderer.ReleaseRenderTarget(mipmapped, false);
    renderer.ReleaseRenderTarget(withDepth, false);
}

TEST_F(RendererTest, NamedTargetIsFoundAndALaterOneReplacesIt)
{
    KRenderTargetDesc first, second;
    first.Width = second.Width = 8;
    first.Height = second.Height = 8;
    KRenderer& renderer = KRenderer::Instance();
    ASSERT_TRUE(renderer.CreateRenderTarget(first, false, KName("Glow")));
    // Registered as "Glow" and looked up as "glow": the case of a name must not matter.
    EXPECT_EQ(KRenderTargetRegistry::Instance().Find(KName("glow")), first.Target.get());
    // The first target is still alive here. Creating another under its name succeeds and only
    // moves the registry entry; first keeps its own target until it is released.
    ASSERT_TRUE(renderer.CreateRenderTarget(second, false, KName("Glow")));
    EXPECT_EQ(KRenderTargetRegistry::Instance().Find(KName("Glow")), second.Target.get());
    // Releasing the replaced one must not take the name from its successor.
    renderer.ReleaseRenderTarget(first, false);
    EXPECT_EQ(KRenderTargetRegistry::Instance().Find(KName("Glow")), second.Target.get());
    renderer.ReleaseRenderTarget(second, false);
    EXPECT_EQ(KRenderTargetRegistry::Instance().Find(KName("Glow")), nullptr);
}

TEST_F(RendererTest, NamedReadBackKeepsItsStagingAndNeverCopiesPastThePicture)
{
    KRenderTargetDesc desc;
    desc.Width = 2;
    desc.Height = 2;
    KRenderer& renderer = KRenderer::Instance();
    ASSERT_TRUE(renderer.CreateRenderTarget(desc, false, KNullName()));
    renderer.BindTarget(desc, 0);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    renderer.Clear(white, false);

    // The picture is 2 x 2 texels of 4 bytes, 16 in all. The buffer is larger and filled with
    // 0xAB, which differs from the white 0xFF, so any byte written past the picture shows.
    std::vector<uint8_t> pixels(64, 0xAB);
    ASSERT_TRUE(renderer.ReadBack(desc.Target.get(), KName("Probe"), pixels.data(), pixels.size()));
    EXPECT_EQ(renderer.GetReadbackCacheSize(), 1u);
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ(pixels[i], 0xFF) << i;
    for (size_t i = 16; i < pixels.size(); ++i)
        EXPECT_EQ(pixels[i], 0xAB) << i;
    // The second read under "Probe" must reuse the cached staging, and the unnamed one must not
    // add an entry, so the cache size stays 1.
    ASSERT_TRUE(renderer.ReadBack(desc.Target.get(), KName("Probe"), pixels.data(), 16));
    ASSERT_TRUE(renderer.ReadBack(desc.Target.get(), KNullName(), pixels.data(), 16));
    EXPECT_EQ(renderer.GetReadbackCacheSize(), 1u);
    renderer.ReleaseRenderTarget(desc, false);
}

TEST_F(RendererTest, ResizableTargetFollowsTheVirtualSizeAtTheNextReset)
{
    App.WidthWindowed = 64;
    App.HeightWindowed = 48;
    App.Fullscreen = false;
    App.ComputeDisplaySizes();
    // The target's size is given as fractions of the display size: half of 64 x 48 is 32 x 24.
    KRenderTarget half(0.5f, 0.5f, "Half");
    ASSERT_NE(half.GetDesc().Target, nullptr);
    EXPECT_EQ(half.GetDesc().Target->Width, 32);
    EXPECT_EQ(half.GetDesc().Target->Height, 24);

    App.WidthWindowed = 200;
    App.HeightWindowed = 100;
    App.ComputeDisplaySizes();
    EXPECT_EQ(half.GetDesc().Target->Width, 32); // not before the reset
    bool fullscreen = false;
    // The reset is what applies the new size, 200 x 100 halved to 100 x 50. The target is fetched
    // again afterwards through the registry and the desc, since a pointer kept from before the
    // reset may no longer be valid.
    KRenderer::Instance().Reset(200, 100, false, fullscreen);
    KGpuTarget* found = KRenderTargetRegistry::Instance().Find(KName("Half"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, half.GetDesc().Target.get());
    EXPECT_EQ(found->Width, 100);
    EXPECT_EQ(found->Height, 50);
}
