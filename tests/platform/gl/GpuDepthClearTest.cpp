// Depth clears that wait for the first draw testing depth: what a draw sees
// is what an immediate clear would have left, however late it comes.
#include "tests/platform/gl/GpuDrawFixture.h"

namespace {

constexpr uint32_t kBlack = 0xFF000000u, kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u;

class GpuDepthClearTest : public GpuDrawTest {
protected:
    void ClearDepth(float z)
    {
        static const float unused[4] = {0, 0, 0, 1};
        Gpu().Clear(false, unused, true, z, true, 0);
    }

    void DrawQuad(KGpuProgram& program, uint32_t colour, float z, bool depthTest)
    {
        Gpu().SetRenderState(KGpuRenderState::DepthTest, depthTest ? 1 : 0);
        Gpu().SetRenderState(KGpuRenderState::DepthWrite, 1);
        Gpu().UseProgram(&program);
        SetColour(program, float((colour >> 16) & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
                  float(colour & 0xFF) / 255.0f, 1.0f);
        DrawRect(-0.5f, -0.5f, 7.5f, 7.5f, z);
    }
};

} // namespace

TEST_F(GpuDepthClearTest, TheFirstDrawTestingDepthSeesTheLastClear)
{
    struct Step {
        enum Kind { Clear, Draw } What;
        float Z;
        uint32_t Colour = 0;
        bool DepthTest = true;
    };
    struct Case {
        const char* Name;
        std::vector<Step> Steps;
        uint32_t Expected;
    };
    const Case cases[] = {
        {"a quad behind the cleared depth is hidden", {{Step::Clear, 0.5f}, {Step::Draw, 0.7f, kRed}}, kBlack},
        {"a quad in front of it is drawn", {{Step::Clear, 0.5f}, {Step::Draw, 0.3f, kRed}}, kRed},
        {"draws without the test in between change nothing",
         {{Step::Clear, 0.5f}, {Step::Draw, 0.1f, kGreen, false}, {Step::Draw, 0.7f, kRed}},
         kGreen},
        {"the later of two clears counts",
         {{Step::Clear, 0.2f}, {Step::Clear, 0.9f}, {Step::Draw, 0.7f, kRed}},
         kRed},
        {"a clear after a tested draw undoes what it wrote",
         {{Step::Clear, 1.0f}, {Step::Draw, 0.1f, kGreen}, {Step::Clear, 1.0f}, {Step::Draw, 0.7f, kRed}},
         kRed},
    };
    auto program = ColourProgram();
    for (const Case& c : cases) {
        Gpu().SetDefaultStates();
        Gpu().SetRenderState(KGpuRenderState::Cull, int32_t(KGpuCull::None));
        ClearTo(0, 0, 0, 1);
        for (const Step& step : c.Steps) {
            if (step.What == Step::Clear)
                ClearDepth(step.Z);
            else
                DrawQuad(*program, step.Colour, step.Z, step.DepthTest);
        }
        EXPECT_EQ(Pixel(4, 4), c.Expected) << c.Name;
    }
    Gpu().SetDefaultStates();
}

// A depth buffer the renderer lets go of while it is still attached must not
// be reached by a later clear or draw (the ASan build shows a use after free).
TEST_F(GpuDepthClearTest, ADepthBufferDestroyedWhileAttachedIsForgotten)
{
    auto program = ColourProgram();
    std::unique_ptr<KGpuDepthBuffer> depth = Gpu().CreateDepthBuffer(8, 8);
    ASSERT_NE(depth, nullptr);
    Gpu().BindDepth(depth.get());
    ClearDepth(0.5f);
    depth.reset();
    ClearDepth(0.5f);
    DrawQuad(*program, kRed, 0.7f, true);
    // Without a depth buffer the test passes everything.
    EXPECT_EQ(Pixel(4, 4), kRed);
    Gpu().BindDepth(KRenderer::Instance().GetDefaultDepthStencil());
    Gpu().SetDefaultStates();
}
