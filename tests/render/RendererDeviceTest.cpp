// The renderer's device: the shared depth buffer, the frame's present rules,
// device loss and reset, and the capability log.
#include "tests/render/RendererTestFixture.h"

#include "platform/KPlatformDialogs.h"
#include "render/resources/KRenderTargetRegistry.h"

#include <vector>

namespace {

// Counts the two notifications separately, so a test can tell a reset that failed after the
// release from one that went through. The renderer is given a pointer to it, so it must be removed
// before it goes out of scope.
class CountingResource : public KDeviceResource {
public:
    void OnDeviceLost() override { ++Lost; }
    void OnDeviceReset() override { ++Reset; }
    int Lost = 0;
    int Reset = 0;
};

} // namespace

// The side is the larger of 1920 and 1080, used for both dimensions. The call replaces the 64 by
// 48 device that SetUp made.
TEST_F(RendererTest, FullHdDeviceGetsASquareDepthBufferOfItsLongerSide)
{
    CreateDevice(1920, 1080);
    KGpuDepthBuffer* depth = KRenderer::Instance().GetDefaultDepthStencil();
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(depth->Width, 1920);
    EXPECT_EQ(depth->Height, 1920);
}

TEST_F(RendererTest, CreatedDeviceCanShowOpaqueBlack)
{
    KRenderer& renderer = KRenderer::Instance();
    const uint64_t before = Swaps();
    renderer.ShowBlackFrame();
    EXPECT_EQ(Swaps(), before + 1);
    // Filled with 0x55 so that a readback that writes nothing cannot pass for black.
    std::vector<uint8_t> pixels(64 * 48 * 4, 0x55);
    ASSERT_TRUE(renderer.ReadBack(renderer.GetSavedBackBuffer(), KNullName(), pixels.data(), pixels.size()));
    for (size_t i = 0; i < pixels.size(); i += 4) {
        ASSERT_EQ(pixels[i + 0], 0) << i;
        ASSERT_EQ(pixels[i + 1], 0) << i;
        ASSERT_EQ(pixels[i + 2], 0) << i;
        ASSERT_EQ(pixels[i + 3], 255) << i;
    }
}

// Present is ignored while a scene is open: no swap, the scene stays open and the frame does not
// count as presented. The same call after EndScene must swap once.
TEST_F(RendererTest, PresentInsideASceneDoesNothing)
{
    KRenderer& renderer = KRenderer::Instance();
    renderer.ShowBlackFrame();
    const uint64_t before = Swaps();
    renderer.BeginScene();
    renderer.Present();
    EXPECT_EQ(Swaps(), before);
    EXPECT_TRUE(renderer.IsInScene());
    EXPECT_FALSE(renderer.IsFramePresented());
    renderer.EndScene();
    renderer.Present();
    EXPECT_EQ(Swaps(), before + 1);
    EXPECT_TRUE(renderer.IsFramePresented());
}

// With the delay, a frame is shown when the next one starts, so the swap count runs one behind: 0
// then 1, against 1 then 2 without it.
TEST_F(RendererTest, DelayedPresentationShowsTheFirstFrameAtTheStartOfTheSecond)
{
    struct Case {
        bool Delay;
        uint64_t AfterFirst, AfterSecond;
    };
    for (const Case& c : {Case{false, 1, 2}, Case{true, 0, 1}}) {
        // A new device per case keeps a frame still waiting to be shown from being counted in the
        // next case.
        CreateDevice(64, 48);
        KRenderer& renderer = KRenderer::Instance();
        renderer.ShowBlackFrame(); // the start-up frame
        // Taken after the start-up frame, so only swaps made by RenderFrame are counted.
        const uint64_t start = Swaps();
        renderer.RenderFrame(c.Delay);
        EXPECT_EQ(Swaps() - start, c.AfterFirst) << "delay " << c.Delay;
        renderer.RenderFrame(c.Delay);
        EXPECT_EQ(Swaps() - start, c.AfterSecond) << "delay " << c.Delay;
    }
}

// Goes through the stages in order: the loss is noticed, a first reset is refused, a second one
// succeeds. The counters and the registry are checked between them, so the steps cannot be
// rearranged.
TEST_F(RendererTest, LostDeviceDrawsNothingUntilAResetRebuildsItsTargets)
{
    KRenderer& renderer = KRenderer::Instance();
    CountingResource resource;
    renderer.AddDeviceResource(&resource);
    KRenderTargetDesc scene;
    scene.Width = 32;
    scene.Height = 16;
    scene.FormatKind = KFormatA16B16G16R16F;
    // With depth asked for, the rebuild has to restore both the colour and the depth part.
    scene.HasDepth = true;
    ASSERT_TRUE(renderer.CreateRenderTarget(scene, false, KName("SceneColour")));
    std::vector<uint8_t> staging(16);
    // Made under a name for the sake of the readback cache, which must be empty after the reset.
    renderer.ReadBack(scene.Target.get(), KName("Keep"), staging.data(), staging.size());

    renderer.SimulateDeviceLoss();
    renderer.RenderFrame(false); // the present's fence wait finds the loss
    ASSERT_TRUE(renderer.IsDeviceLost());
    const uint64_t swaps = Swaps();
    renderer.RenderFrame(false);
    EXPECT_EQ(Swaps(), swaps);

    bool fullscreen = false;
    // Even a refused reset has already let go of everything: the target is no longer registered
    // and the resource has been told of the loss, but not of a reset.
    renderer.Reset(64, 48, false, fullscreen); // the device still refuses
    EXPECT_TRUE(renderer.IsDeviceLost());
    EXPECT_EQ(KRenderTargetRegistry::Instance().Find(KName("SceneColour")), nullptr);
    EXPECT_EQ(renderer.GetReadbackCacheSize(), 0u);
    EXPECT_EQ(resource.Lost, 1);
    EXPECT_EQ(resource.Reset, 0);

    renderer.EndDeviceLoss();
    // The second attempt releases again before it rebuilds, so Lost reaches 2 while Reset reaches
    // 1. A device resource must therefore cope with two loss calls in a row.
    renderer.Reset(64, 48, false, fullscreen);
    ASSERT_FALSE(renderer.IsDeviceLost());
    KGpuTarget* found = KRenderTargetRegistry::Instance().Find(KName("SceneColour"));
    ASSERT_NE(found, nullptr);
    // The registry and the caller's description must agree on the target after the rebuild.
    EXPECT_EQ(found, scene.Target.get());
    EXPECT_EQ(found->Format, KGpuFormat::Rgba16F);
    EXPECT_NE(found->GetDepth(), nullptr);
    EXPECT_EQ(resource.Lost, 2);
    EXPECT_EQ(resource.Reset, 1);

    renderer.RenderFrame(false);
    // Only the frame after the recovery adds a swap; the one drawn during the loss added none.
    EXPECT_EQ(Swaps(), swaps + 1);
    // The resource and the description are locals, so both are taken back from the renderer before
    // they end.
    renderer.RemoveDeviceResource(&resource);
    renderer.ReleaseRenderTarget(scene, false);
}

// Here the height is the longer side, so the depth buffer is 500 by 500 while the back buffer
// keeps 300 by 500.
TEST_F(RendererTest, ResetForANewSizeRebuildsTheBackBufferAndDepth)
{
    KRenderer& renderer = KRenderer::Instance();
    bool fullscreen = false;
    renderer.Reset(300, 500, true, fullscreen);
    ASSERT_FALSE(renderer.IsDeviceLost());
    EXPECT_EQ(renderer.GetSavedBackBuffer()->Width, 300);
    EXPECT_EQ(renderer.GetSavedBackBuffer()->Height, 500);
    EXPECT_EQ(renderer.GetDefaultDepthStencil()->Width, 500);
    EXPECT_EQ(renderer.GetDefaultDepthStencil()->Height, 500);
}

// The fullscreen flag is passed in as a wish and comes back as the result. The list has only a 640
// by 480 mode, so a request for 64 by 48 returns false and the device still works in a window.
TEST_F(RendererTest, FullscreenWithoutSuchAModeFallsBackToWindowed)
{
    KDisplayModeList modes;
    modes.Build({{640, 480, 32, 60}});
    KRenderer& renderer = KRenderer::Instance();
    renderer.SetDisplayModes(&modes);
    bool fullscreen = true;
    renderer.Reset(64, 48, false, fullscreen);
    EXPECT_FALSE(fullscreen);
    EXPECT_FALSE(renderer.IsDeviceLost());
    // The list is a local, so the renderer must stop pointing at it before the test ends.
    renderer.SetDisplayModes(nullptr);
}

TEST_F(RendererTest, CapabilityLogListsTheMembersInOrder)
{
    const std::vector<std::string>& lines = KRenderer::Instance().GetCapabilityLog();
    ASSERT_EQ(lines.size(), 76u); // two header lines and 74 members
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "[D3DCAPS9]");
    EXPECT_EQ(lines[2], "DeviceType: 1");
    EXPECT_EQ(lines[3], "AdapterOrdinal: 0");
    EXPECT_EQ(lines.back(), "MaxPixelShader30InstructionSlots: 0");
    // Returns the first line that starts with the prefix, or -1. The colon and space in a prefix
    // keep a short name from matching a longer one; the names that must be absent are searched
    // without them, which makes that check wider.
    auto indexOf = [&](const std::string& prefix) {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].rfind(prefix, 0) == 0)
                return int(i);
        return -1;
    };
    EXPECT_EQ(indexOf("MaxVertexW: "), indexOf("MaxAnisotropy: ") + 1);
    // Floating-point members are printed with six decimals, whole ones without any.
    EXPECT_EQ(lines[size_t(indexOf("MaxVertexW: "))], "MaxVertexW: 0.000000");
    EXPECT_LT(indexOf("PixelShader1xMaxValue: "), indexOf("DevCaps2: "));
    EXPECT_EQ(indexOf("MasterAdapterOrdinal: "), indexOf("DevCaps2: ") + 1);
    EXPECT_EQ(indexOf("MaxNpatchTessellationLevel"), -1);
    EXPECT_EQ(indexOf("Reserved5"), -1);
    EXPECT_EQ(indexOf("VS20Caps.DynamicFlowControlDepth: "), indexOf("VS20Caps.Caps: ") + 1);
    EXPECT_EQ(indexOf("PS20Caps.NumInstructionSlots: "), indexOf("PS20Caps.StaticFlowControlDepth: ") + 1);
    // GLSL 3.30 or later reads as shader model 3.0.
    EXPECT_EQ(lines[size_t(indexOf("VertexShaderVersion: "))],
              "VertexShaderVersion: " + std::to_string(int32_t(KVertexShaderVersion(3, 0))));
    EXPECT_EQ(lines[size_t(indexOf("PixelShaderVersion: "))],
              "PixelShaderVersion: " + std::to_string(int32_t(KPixelShaderVersion(3, 0))));
    EXPECT_NE(lines[size_t(indexOf("MaxTextureWidth: "))], "MaxTextureWidth: 0");
}

// SetUp created its device before the observer was in place, so another is created under it. The
// observer refers to a local counter and is removed right after.
TEST_F(RendererTest, WarningBoxesStayAwayWhenGlHasWhatTheyAskFor)
{
    int boxes = 0;
    KPlatform::SetMessageBoxObserver([&](const std::string&, const std::string&) { ++boxes; });
    CreateDevice(32, 32);
    KPlatform::SetMessageBoxObserver(nullptr);
    EXPECT_EQ(boxes, 0);
}

// Needs no window or device, as the capabilities are worked out from plain numbers.
TEST(DeviceCaps, ShaderVersionsAndTransformFollowWhatGlOffers)
{
    struct Case {
        int32_t Major, Minor;
        bool Programmable;
        uint32_t Vertex, Pixel, DevCaps;
    };
    // 4.50 and 3.30 lie above and on the limit for shader model 3.0, and 1.30 below it gives 2.0.
    // Without programmable vertices both versions and the transform flag are 0.
    const Case cases[] = {
        {4, 50, true, KVertexShaderVersion(3, 0), KPixelShaderVersion(3, 0), KDevCapsHardwareTransform},
        {3, 30, true, KVertexShaderVersion(3, 0), KPixelShaderVersion(3, 0), KDevCapsHardwareTransform},
        {1, 30, true, KVertexShaderVersion(2, 0), KPixelShaderVersion(2, 0), KDevCapsHardwareTransform},
        {0, 0, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        KGpuCaps gpu;
        gpu.ShadingLanguageMajor = c.Major;
        gpu.ShadingLanguageMinor = c.Minor;
        gpu.ProgrammableVertices = c.Programmable;
        KDeviceCaps caps = KDeviceCapsFromGpu(gpu);
        EXPECT_EQ(caps.VertexShaderVersion, c.Vertex) << c.Major << "." << c.Minor;
        EXPECT_EQ(caps.PixelShaderVersion, c.Pixel) << c.Major << "." << c.Minor;
        EXPECT_EQ(caps.DevCaps, c.DevCaps) << c.Major << "." << c.Minor;
    }
}
