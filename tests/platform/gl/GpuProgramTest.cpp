// Programs on the GPU device: the pixel-centre convention every vertex
// shader gets, compiler errors, and uniforms of each kind.
#include "tests/platform/gl/GpuDrawFixture.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;

} // namespace

// Direct3D puts pixel centres on whole numbers: a quad whose corners sit on
// pixel edges (index +-0.5) covers exactly the pixels between them. A wrong
// sign of the half-pixel shift moves the block by one pixel.
TEST_F(GpuDrawTest, QuadOnPixelEdgesCoversExactlyThosePixels)
{
    struct Case {
        int32_t Width, Height, X0, Y0, X1, Y1;
    };
    const Case cases[] = {{8, 8, 2, 3, 6, 7}, {16, 12, 0, 0, 16, 12}, {16, 12, 5, 1, 6, 11}, {13, 7, 12, 6, 13, 7}};
    for (const Case& c : cases) {
        MakeTarget(c.Width, c.Height);
        auto program = ColourProgram();
        Gpu().UseProgram(program.get());
        SetColour(*program, 1, 1, 1, 1);
        Gpu().SetRenderState(KGpuRenderState::Cull, int32_t(KGpuCull::None));
        DrawRect(float(c.X0) - 0.5f, float(c.Y0) - 0.5f, float(c.X1) - 0.5f, float(c.Y1) - 0.5f);
        SCOPED_TRACE(testing::Message() << c.Width << "x" << c.Height << " block " << c.X0 << "," << c.Y0);
        ExpectRect(Pixels(), c.Width, c.X0, c.Y0, c.X1, c.Y1, kWhite, 0u);
        Gpu().UseProgram(nullptr);
    }
}

// The shift follows the viewport: a viewport's own clip space maps onto its
// pixels with the same convention, and its y counts from the target's top.
TEST_F(GpuDrawTest, HalfPixelShiftFollowsTheViewport)
{
    MakeTarget(16, 12);
    auto program = ColourProgram();
    Gpu().UseProgram(program.get());
    SetColour(*program, 1, 1, 1, 1);
    Gpu().SetRenderState(KGpuRenderState::Cull, int32_t(KGpuCull::None));
    Gpu().SetViewport(4, 2, 8, 6, 0.0f, 1.0f);
    // In viewport pixels: columns 2..3 and rows 1..4 of an 8 x 6 picture.
    const float l = 2.0f * 1.5f / 8.0f - 1.0f, r = 2.0f * 3.5f / 8.0f - 1.0f;
    const float t = 1.0f - 2.0f * 0.5f / 6.0f, b = 1.0f - 2.0f * 4.5f / 6.0f;
    const float positions[] = {l, t, 0.5f, r, t, 0.5f, r, b, 0.5f, l, b, 0.5f};
    const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
    DrawMesh(positions, sizeof positions, nullptr, 0, indices, 6);
    ExpectRect(Pixels(), 16, 6, 3, 8, 7, kWhite, 0u);
}

TEST_F(GpuDrawTest, BrokenShaderGivesNoProgramAndTheCompilersText)
{
    struct Case {
        const char* Name;
        const char* Vertex;
        const char* Fragment;
        const char* LogHas;
    };
    const char* goodVertex = "#version 330\nlayout(location = 0) in vec3 p;\nvoid main() { gl_Position = vec4(p, 1.0); }\n";
    const char* goodFragment = "#version 330\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";
    const Case cases[] = {
        {"vertex syntax", "#version 330\nvoid main() { gl_Position = vec4(1.0) }\n", goodFragment, "vertex"},
        {"fragment type", goodVertex, "#version 330\nout vec4 c;\nvoid main() { c = 1; }\n", "fragment"},
        {"link: fragment without main", goodVertex, "#version 330\nout vec4 c;\nvoid notMain() { c = vec4(1.0); }\n",
         "link"},
    };
    for (const Case& c : cases) {
        std::string log;
        EXPECT_EQ(Gpu().CreateProgram(c.Vertex, c.Fragment, log), nullptr) << c.Name;
        EXPECT_NE(log.find(c.LogHas), std::string::npos) << c.Name << ": " << log;
        EXPECT_GT(log.size(), strlen(c.LogHas) + 10) << c.Name << ": " << log;
    }
}

TEST_F(GpuDrawTest, MainInCommentsAndOtherNamesSurvivesTheWrapper)
{
    std::string log;
    auto program = Gpu().CreateProgram("#version 330\n"
                                       "// main( in a comment\n"
                                       "layout(location = 0) in vec3 p;\n"
                                       "float mainly(float x) { return x; }\n"
                                       "void main ()\n{ gl_Position = vec4(p * mainly(1.0), 1.0); }",
                                       "#version 330\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n", log);
    EXPECT_NE(program, nullptr) << log;
}

// One draw whose colour and place come from uniforms of every kind: int,
// float, vec2, vec3, vec4 and a matrix uploaded untransposed (the engine's
// row-vector translation in elements 12..14).
TEST_F(GpuDrawTest, UniformsOfEachKindReachTheShader)
{
    auto program = MakeProgram("#version 330\n"
                               "layout(location = 0) in vec3 position;\n"
                               "uniform mat4 world;\n"
                               "void main() { gl_Position = world * vec4(position, 1.0); }\n",
                               "#version 330\n"
                               "uniform int pick;\n"
                               "uniform float f1;\n"
                               "uniform vec2 f2;\n"
                               "uniform vec3 f3;\n"
                               "uniform vec4 f4;\n"
                               "out vec4 result;\n"
                               "void main() { result = pick == 3 ? vec4(f1, f2.y, f3.z, f4.w) : vec4(1.0); }\n");
    KGpuProgram& p = *program;
    Gpu().UseProgram(program.get());
    Gpu().SetRenderState(KGpuRenderState::Cull, int32_t(KGpuCull::None));
    Gpu().SetRenderState(KGpuRenderState::Blend, 0);
    Gpu().SetUniformInt(Gpu().GetUniformLocation(p, "pick"), 3);
    const float f1 = 0.2f, f2[2] = {0.0f, 0.4f}, f3[3] = {0.0f, 0.0f, 0.6f}, f4[4] = {0.0f, 0.0f, 0.0f, 0.8f};
    Gpu().SetUniformFloats(Gpu().GetUniformLocation(p, "f1"), &f1, 1);
    Gpu().SetUniformFloats(Gpu().GetUniformLocation(p, "f2"), f2, 2);
    Gpu().SetUniformFloats(Gpu().GetUniformLocation(p, "f3"), f3, 3);
    Gpu().SetUniformFloats(Gpu().GetUniformLocation(p, "f4"), f4, 4);
    // Two pixels right and one down in an 8 x 8 target: +0.5 and -0.25 in clip units.
    const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, -0.25f, 0, 1};
    Gpu().SetUniformMatrix(Gpu().GetUniformLocation(p, "world"), world);
    EXPECT_EQ(Gpu().GetUniformLocation(p, "absent"), -1);
    DrawRect(-0.5f, -0.5f, 1.5f, 1.5f);
    // 0.2, 0.4, 0.6, 0.8 of 255 as B, G, R, A.
    ExpectRect(Pixels(), 8, 2, 1, 4, 3, 0xCC336699u, 0u);
}

TEST_F(GpuDrawTest, ProgramDestroyedWhileInUseLeavesNoDrawBehind)
{
    auto program = ColourProgram();
    Gpu().UseProgram(program.get());
    program.reset();
    const uint64_t draws = Gpu().GetDrawCount();
    DrawRect(-0.5f, -0.5f, 7.5f, 7.5f);
    EXPECT_EQ(Gpu().GetDrawCount(), draws);
    // A new program, possibly at the same address, is used for real.
    auto next = ColourProgram();
    Gpu().UseProgram(next.get());
    SetColour(*next, 1, 1, 1, 1);
    Gpu().SetRenderState(KGpuRenderState::Cull, int32_t(KGpuCull::None));
    DrawRect(-0.5f, -0.5f, 7.5f, 7.5f);
    EXPECT_EQ(Pixel(3, 3), kWhite);
}
