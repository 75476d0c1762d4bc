// Render states, vertex streams and draw guards of the GPU device.
#include "tests/platform/gl/GpuDrawFixture.h"

namespace {

// Draws simple shapes with the device and judges the result by pixels read back from the target or
// by the device's draw counter. The state tests walk a table of cases: default states, a clear,
// the states under test, the program, a draw, then the check. Resetting first keeps one case from
// leaking into the next. The later tests build their own buffers and streams, to show how vertex
// data reaches the shader and which draws are dropped.
bool Near(uint32_t a, uint32_t b)
{
    // Each byte is compared on its own, so a carry cannot hide a wrong channel: 0x80 against 0x7F
    // passes, 0x82 against 0x80 fails.
    for (int shift = 0; shift < 32; shift += 8) {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d > 1 || d < -1)
            return false;
    }
    return true;
}

} // namespace

// Source is what the shader writes and Destination is what the clear leaves, so the blend unit
// alone produces Expected.
TEST_F(GpuDrawTest, BlendStatesCombineSourceAndTarget)
{
    struct Case {
        const char* Name;
        int32_t Blend;
        KGpuBlend Src, Dest;
        KGpuBlendOp Op;
        float Source[4], Destination[4];
        uint32_t Expected;
    };
    // Expected is 0xAARRGGBB. For "alpha over", red is 1 * 0.5 = 0.5 (0x80), blue is 1 * (1 - 0.5)
    // = 0.5 (0x80), and alpha is 0.5 * 0.5 + 1 * 0.5 = 0.75 (0xBF). "Reverse subtract" takes the
    // source from the target: red 0.6 - 0.2 = 0.4 (0x66). "Min" has both factors at Zero and still
    // gives 0x33 for red, because min ignores the factors.
    const Case cases[] = {
        {"off", 0, KGpuBlend::One, KGpuBlend::One, KGpuBlendOp::Add, {0.2f, 0.4f, 0.6f, 0.8f}, {1, 1, 1, 1}, 0xCC336699u},
        {"alpha over", 1, KGpuBlend::SrcAlpha, KGpuBlend::InvSrcAlpha, KGpuBlendOp::Add, {1, 0, 0, 0.5f}, {0, 0, 1, 1},
         0xBF800080u},
        {"additive", 1, KGpuBlend::One, KGpuBlend::One, KGpuBlendOp::Add, {0.2f, 0.4f, 0, 0.2f},
         {0.2f, 0.2f, 0.2f, 0.2f}, 0x66669933u},
        {"reverse subtract", 1, KGpuBlend::One, KGpuBlend::One, KGpuBlendOp::RevSubtract, {0.2f, 0.4f, 0, 0.2f},
         {0.6f, 0.6f, 0.6f, 0.6f}, 0x66663399u},
        {"min", 1, KGpuBlend::Zero, KGpuBlend::Zero, KGpuBlendOp::Min, {0.2f, 0.8f, 0.4f, 1}, {0.6f, 0.6f, 0.6f, 0.6f},
         0x99339966u},
        {"dest colour", 1, KGpuBlend::DestColor, KGpuBlend::Zero, KGpuBlendOp::Add, {1, 0.4f, 0.2f, 1},
         {0.6f, 1, 1, 1}, 0xFF996633u},
    };
    auto program = ColourProgram();
    for (const Case& c : cases) {
        Gpu().SetDefaultStates();
        // The default culls clockwise triangles; turning culling off keeps the winding of the
        // rectangle out of the result.
        Gpu().SetRenderState(KGpuRenderState::Cull, int32_t(KGpuCull::None));
        ClearTo(c.Destination[0], c.Destination[1], c.Destination[2], c.Destination[3]);
        Gpu().SetRenderState(KGpuRenderState::Blend, c.Blend);
        Gpu().SetRenderState(KGpuRenderState::SrcBlend, int32_t(c.Src));
        Gpu().SetRenderState(KGpuRenderState::DestBlend, int32_t(c.Dest));
        Gpu().SetRenderState(KGpuRenderState::BlendOp, int32_t(c.Op));
        Gpu().UseProgram(program.get());
        SetColour(*program, c.Source[0], c.Source[1], c.Source[2], c.Source[3]);
        // Pixel centres lie on whole numbers, so corners at -0.5 and 7.5 cover columns and rows 0
        // to 7, the whole target.
        DrawRect(-0.5f, -0.5f, 7.5f, 7.5f);
        // A tolerance of one step is needed because 0.5 * 255 is 127.5, which may be stored as
        // 0x7F or 0x80.
        EXPECT_TRUE(Near(Pixel(3, 3), c.Expected)) << c.Name << ": " << std::hex << Pixel(3, 3);
    }
    Gpu().SetDefaultStates();
}

// A red quad near the viewer (z 0.2) is drawn first, a green one behind it (0.8) second.
TEST_F(GpuDrawTest, DepthStatesDecideWhichQuadIsSeen)
{
    constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u;
    struct Case {
        const char* Name;
        int32_t Test, Write;
        KGpuCompare Func;
        uint32_t Expected;
    };
    // The clear leaves depth at the far plane, 1. With Less, red passes (0.2 < 1) and stores 0.2,
    // then green fails (0.8 < 0.2). With Greater neither quad beats 1, so the black clear colour
    // stays. Without depth writes the buffer still holds 1 when green comes, so green passes and
    // covers red.
    const Case cases[] = {
        {"default less-or-equal", 1, 1, KGpuCompare::LessEqual, kRed},
        {"always", 1, 1, KGpuCompare::Always, kGreen},
        {"greater: nothing beyond the cleared far plane", 1, 1, KGpuCompare::Greater, 0xFF000000u},
        {"less", 1, 1, KGpuCompare::Less, kRed},
        {"no depth writes", 1, 0, KGpuCompare::LessEqual, kGreen},
        {"no depth test", 0, 1, KGpuCompare::LessEqual, kGreen},
    };
    auto program = ColourProgram();
    for (const Case& c : cases) {
        // Defaults come back before the clear, so that depth writes turned off by an earlier case
        // do not carry over into it.
        Gpu().SetDefaultStates();
        Gpu().SetRenderState(KGpuRenderState::Cull, int32_t(KGpuCull::None));
        ClearTo(0, 0, 0, 1);
        Gpu().SetRenderState(KGpuRenderState::DepthTest, c.Test);
        Gpu().SetRenderState(KGpuRenderState::DepthWrite, c.Write);
        Gpu().SetRenderState(KGpuRenderState::DepthFunc, int32_t(c.Func));
        Gpu().UseProgram(program.get());
        SetColour(*program, 1, 0, 0, 1);
        DrawRect(-0.5f, -0.5f, 7.5f, 7.5f, 0.2f);
        SetColour(*program, 0, 1, 0, 1);
        // Green differs from red only in colour and depth, so the pixel tells whether this second
        // draw passed the depth test.
        DrawRect(-0.5f, -0.5f, 7.5f, 7.5f, 0.8f);
        EXPECT_EQ(Pixel(4, 4), c.Expected) << c.Name;
    }
    Gpu().SetDefaultStates();
}

// Culling goes by the winding seen on the picture: the default culls
// clockwise triangles, as Direct3D's did.
TEST_F(GpuDrawTest, CullingFollowsTheWindingOnThePicture)
{
    struct Case {
        const char* Name;
        KGpuCull Cull;
        bool Clockwise;
        bool Drawn;
    };
    // The cull value names the winding that is dropped, not the one that is kept: Clockwise
    // removes clockwise triangles and leaves counter-clockwise ones.
    const Case cases[] = {
        {"none, clockwise", KGpuCull::None, true, true},
        {"cw, clockwise", KGpuCull::Clockwise, true, false},
        {"cw, counter-clockwise", KGpuCull::Clockwise, false, true},
        {"ccw, clockwise", KGpuCull::CounterClockwise, true, true},
        {"ccw, counter-clockwise", KGpuCull::CounterClockwise, false, false},
    };
    auto program = ColourProgram();
    // Top-left, top-right, bottom-right, bottom-left: clockwise on the picture.
    const float positions[] = {-1, 1, 0.5f, 1, 1, 0.5f, 1, -1, 0.5f, -1, -1, 0.5f};
    const uint16_t clockwise[] = {0, 1, 2, 0, 2, 3};
    // The same two triangles with their last two corners swapped: 0, 1, 2 becomes 0, 2, 1. The
    // area is unchanged, only the winding turns.
    const uint16_t counter[] = {0, 2, 1, 0, 3, 2};
    for (const Case& c : cases) {
        Gpu().SetDefaultStates();
        ClearTo(0, 0, 0, 1);
        Gpu().SetRenderState(KGpuRenderState::Cull, int32_t(c.Cull));
        Gpu().UseProgram(program.get());
        SetColour(*program, 1, 1, 1, 1);
        // The mesh is given with explicit indices so that the case decides the winding. Its size
        // is in bytes, while the last argument counts indices.
        DrawMesh(positions, sizeof positions, nullptr, 0, c.Clockwise ? clockwise : counter, 6);
        EXPECT_EQ(Pixel(4, 4), c.Drawn ? 0xFFFFFFFFu : 0xFF000000u) << c.Name;
    }
    // No cull state is set from here on, so the result rests on the defaults alone.
    Gpu().SetDefaultStates();
    ClearTo(0, 0, 0, 1);
    Gpu().UseProgram(program.get());
    // The program still holds white from the loop, so a black pixel means the quad was culled and
    // not drawn in black.
    DrawMesh(positions, sizeof positions, nullptr, 0, clockwise, 6);
    EXPECT_EQ(Pixel(4, 4), 0xFF000000u) << "default states cull clockwise";
}

// Clears ignore the colour mask and the scissor, and leave both in force.
TEST_F(GpuDrawTest, ColourMaskLimitsDrawsButNotClears)
{
    auto program = ColourProgram();
    Gpu().SetRenderState(KGpuRenderState::Cull, int32_t(KGpuCull::None));
    // Bit 1 lets red through and bit 8 alpha; green and blue are held back from draws.
    Gpu().SetRenderState(KGpuRenderState::ColorWrite, 1 | 8);
    Gpu().SetRenderState(KGpuRenderState::Scissor, 1);
    // Mask and scissor are set before the clear on purpose: had the mask applied, the blue of this
    // clear would not have been written.
    ClearTo(0, 0, 1, 1);
    EXPECT_EQ(Pixel(0, 0), 0xFF0000FFu);
    Gpu().UseProgram(program.get());
    SetColour(*program, 1, 1, 1, 0.5f);
    DrawRect(-0.5f, -0.5f, 7.5f, 7.5f);
    // Red and alpha come from the draw (0xFF, and 0.5 as 0x80), green 0x00 and blue 0xFF remain
    // from the clear. This also shows that the mask is in force again after the clear.
    EXPECT_EQ(Pixel(7, 7), 0x80FF00FFu);
    Gpu().SetDefaultStates();
}

// Colours are Direct3D's B, G, R, A bytes; the shader reads them as r, g, b, a.
TEST_F(GpuDrawTest, ByteColoursArriveAsRgba)
{
    auto program = MakeProgram("#version 330\n"
                               "layout(location = 0) in vec3 position;\n"
                               "layout(location = 4) in vec4 colour;\n"
                               "out vec4 vertexColour;\n"
                               "void main() { vertexColour = colour; gl_Position = vec4(position, 1.0); }\n",
                               "#version 330\n"
                               "in vec4 vertexColour;\n"
                               "out vec4 result;\n"
                               "void main() { result = vertexColour; }\n");
    const float positions[] = {-1, 1, 0.5f, 1, 1, 0.5f, 1, -1, 0.5f, -1, -1, 0.5f};
    // The four vertices share one colour, so interpolation cannot alter it. In memory order blue
    // is 0x10, green 0x20, red 0x30 and alpha 0x40.
    const uint8_t colours[16] = {0x10, 0x20, 0x30, 0x40, 0x10, 0x20, 0x30, 0x40,
                                 0x10, 0x20, 0x30, 0x40, 0x10, 0x20, 0x30, 0x40};
    const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
    auto positionBuffer = Gpu().CreateBuffer(KGpuBufferKind::Vertex, sizeof positions, false, positions);
    auto colourBuffer = Gpu().CreateBuffer(KGpuBufferKind::Vertex, sizeof colours, false, colours);
    auto indexBuffer = Gpu().CreateBuffer(KGpuBufferKind::Index, sizeof indices, false, indices);
    KGpuVertexStream streams[2];
    // The second value of a stream is the attribute location and the third its component count; 0
    // and 4 must match the layout locations in the vertex shader.
    streams[0] = {positionBuffer.get(), 0, 3, KGpuAttribType::Float};
    streams[1] = {colourBuffer.get(), 4, 4, KGpuAttribType::UByte4Norm};
    Gpu().SetRenderState(KGpuRenderState::Cull, int32_t(KGpuCull::None));
    Gpu().UseProgram(program.get());
    Gpu().SetVertexStreams(streams, 2);
    Gpu().SetIndexBuffer(indexBuffer.get());
    Gpu().DrawIndexed(KGpuPrimitive::TriangleList, 0, 6);
    // Read back as bytes B, G, R, A: the same bytes the vertices held.
    EXPECT_EQ(Pixel(2, 2), 0x40302010u);
}

// No draw reads past a buffer: index ranges past the index buffer, indices
// past the shortest stream and vertex ranges past it are all dropped.
TEST_F(GpuDrawTest, DrawsPastABuffersEndAreDropped)
{
    auto program = ColourProgram();
    const float positions[] = {-1, 1, 0.5f, 1, 1, 0.5f, 1, -1, 0.5f, -1, -1, 0.5f};
    // Nine indices over four vertices: the first six are valid, and the last triangle names vertex
    // 4, one past the end.
    const uint16_t indices[] = {0, 1, 2, 0, 2, 3, 0, 1, 4};
    auto positionBuffer = Gpu().CreateBuffer(KGpuBufferKind::Vertex, sizeof positions, false, positions);
    auto indexBuffer = Gpu().CreateBuffer(KGpuBufferKind::Index, sizeof indices, false, indices);
    KGpuVertexStream stream{positionBuffer.get(), 0, 3, KGpuAttribType::Float};
    Gpu().UseProgram(program.get());
    Gpu().SetVertexStreams(&stream, 1);
    Gpu().SetIndexBuffer(indexBuffer.get());
    struct Case {
        const char* Name;
        bool Indexed;
        int32_t First, Count;
        bool Drawn;
    };
    // Ranges are judged by first plus count: 6 + 6 = 12 exceeds nine indices, and 2 + 3 = 5
    // exceeds four vertices. The range 6, 3 fits the index buffer but reaches index 4, so the
    // index values themselves have to be checked too.
    const Case cases[] = {
        {"indexed within", true, 0, 6, true},
        {"index range past the end", true, 6, 6, false},
        {"index past the vertices", true, 6, 3, false},
        {"negative first index", true, -3, 3, false},
        {"vertices within", false, 0, 4, true},
        {"vertex range past the end", false, 2, 3, false},
        {"no vertices", false, 0, 0, false},
    };
    for (const Case& c : cases) {
        // The counter is read afresh for each case, since earlier cases have already raised it.
        const uint64_t before = Gpu().GetDrawCount();
        if (c.Indexed)
            Gpu().DrawIndexed(KGpuPrimitive::TriangleList, c.First, c.Count);
        else
            Gpu().Draw(KGpuPrimitive::TriangleList, c.First, c.Count);
        EXPECT_EQ(Gpu().GetDrawCount(), before + (c.Drawn ? 1 : 0)) << c.Name;
    }
    // Rewriting the last index makes the tail drawable; a write past the end changes nothing.
    const uint16_t fixed = 3;
    // Offsets are in bytes: 16 is the ninth index, turning 0, 1, 4 into 0, 1, 3. Offset 18 is the
    // buffer's size, so the second write falls outside it.
    Gpu().UpdateBuffer(*indexBuffer, 16, &fixed, 2, false);
    Gpu().UpdateBuffer(*indexBuffer, 18, &fixed, 2, false);
    const uint64_t before = Gpu().GetDrawCount();
    // This same range was dropped above; it counts now because the check follows the buffer's
    // current contents.
    Gpu().DrawIndexed(KGpuPrimitive::TriangleList, 6, 3);
    EXPECT_EQ(Gpu().GetDrawCount(), before + 1);
    // A discarding update leaves nothing of the old indices behind.
    const uint16_t bad[3] = {7, 7, 7};
    Gpu().UpdateBuffer(*indexBuffer, 0, bad, 6, true);
    // Index 7 lies past the four vertices, so this draw is dropped. The next one takes indices 3
    // to 8, ends exactly at the ninth, and is the one that raises the count to two.
    Gpu().DrawIndexed(KGpuPrimitive::TriangleList, 0, 3);
    Gpu().DrawIndexed(KGpuPrimitive::TriangleList, 3, 6);
    EXPECT_EQ(Gpu().GetDrawCount(), before + 2);
}

// The streams are specified once and reused; a buffer freed and another made
// in its place must still be read, not a stale binding.
TEST_F(GpuDrawTest, RepeatedStreamsDrawTheSameAndFreedBuffersAreForgotten)
{
    auto program = ColourProgram();
    Gpu().SetRenderState(KGpuRenderState::Cull, int32_t(KGpuCull::None));
    Gpu().UseProgram(program.get());
    SetColour(*program, 1, 1, 1, 1);
    const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
    auto indexBuffer = Gpu().CreateBuffer(KGpuBufferKind::Index, sizeof indices, false, indices);
    for (int round = 0; round < 3; ++round) {
        // Left half, then right half of the target.
        const float l = round % 2 ? 0.0f : -1.0f, r = l + 1.0f;
        const float positions[] = {l, 1, 0.5f, r, 1, 0.5f, r, -1, 0.5f, l, -1, 0.5f};
        // The vertex buffer dies at the end of each round, so the next one may take over its
        // address or GL name. The index buffer lives outside the loop and stays the same.
        auto buffer = Gpu().CreateBuffer(KGpuBufferKind::Vertex, sizeof positions, false, positions);
        KGpuVertexStream stream{buffer.get(), 0, 3, KGpuAttribType::Float};
        ClearTo(0, 0, 0, 1);
        // The second pass hands over identical streams, the case in which the device may reuse its
        // setup; the picture must not change.
        for (int twice = 0; twice < 2; ++twice) {
            Gpu().SetVertexStreams(&stream, 1);
            Gpu().SetIndexBuffer(indexBuffer.get());
            Gpu().DrawIndexed(KGpuPrimitive::TriangleList, 0, 6);
        }
        // The white half swaps sides each round: columns 0 to 3, then 4 to 7, then 0 to 3. A stale
        // binding would paint the half of the round before.
        ExpectRect(Pixels(), 8, round % 2 ? 4 : 0, 0, round % 2 ? 8 : 4, 8, 0xFFFFFFFFu, 0xFF000000u);
    }
}
