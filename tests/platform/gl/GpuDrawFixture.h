#pragma once
// Drawing through the GPU device into a small Rgba8 target, read back as
// 32-bit A8R8G8B8 values (0xAARRGGBB). Quads are given in the engine's
// Direct3D-style pixel coordinates: pixel centres on whole numbers, y down,
// so a pixel's edges lie at its index -0.5 and +0.5.
#include "tests/render/RendererTestFixture.h"

#include <string>
#include <vector>

class GpuDrawTest : public RendererTest {
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        MakeTarget(8, 8);
        // The quads below are clockwise on the picture, which the default states cull.
        Gpu().SetRenderState(KGpuRenderState::Cull, int32_t(KGpuCull::None));
    }

    void TearDown() override
    {
        if (Target.Target)
            KRenderer::Instance().ReleaseRenderTarget(Target, false);
        RendererTest::TearDown();
    }

    KGpuDevice& Gpu() { return *KRenderer::Instance().GetDevice(); }

    void MakeTarget(int32_t width, int32_t height, int32_t formatKind = KFormatA8R8G8B8)
    {
        if (Target.Target)
            KRenderer::Instance().ReleaseRenderTarget(Target, false);
        Target.Width = width;
        Target.Height = height;
        Target.FormatKind = formatKind;
        ASSERT_TRUE(KRenderer::Instance().CreateRenderTarget(Target, false, KNullName()));
        KRenderer::Instance().BindTarget(Target, 0);
        ClearTo(0.0f, 0.0f, 0.0f, 0.0f);
    }

    void ClearTo(float r, float g, float b, float a)
    {
        const float rgba[4] = {r, g, b, a};
        KRenderer::Instance().Clear(rgba, true);
    }

    std::vector<uint32_t> Pixels()
    {
        std::vector<uint32_t> pixels(size_t(Target.Width) * size_t(Target.Height));
        EXPECT_TRUE(KRenderer::Instance().ReadBack(Target.Target.get(), KNullName(), pixels.data(), pixels.size() * 4));
        return pixels;
    }

    uint32_t Pixel(int32_t x, int32_t y) { return Pixels()[size_t(y) * size_t(Target.Width) + size_t(x)]; }

    std::unique_ptr<KGpuProgram> MakeProgram(const std::string& vertex, const std::string& fragment)
    {
        std::string log;
        auto program = Gpu().CreateProgram(vertex, fragment, log);
        EXPECT_NE(program, nullptr) << log;
        return program;
    }

    // Position at location 0 and texture coordinate at location 5, as the streams' usage hints say.
    std::unique_ptr<KGpuProgram> TextureProgram(const char* sampler = "sampler2D", const char* lookup = "texCoord")
    {
        return MakeProgram(
            "#version 330\n"
            "layout(location = 0) in vec3 position;\n"
            "layout(location = 5) in vec2 uv;\n"
            "out vec2 texCoord;\n"
            "void main() { texCoord = uv; gl_Position = vec4(position, 1.0); }\n",
            std::string("#version 330\n"
                        "uniform ") +
                sampler + " tex;\n"
                          "uniform vec3 direction;\n"
                          "in vec2 texCoord;\n"
                          "out vec4 result;\n"
                          "void main() { result = texture(tex, " +
                lookup + "); }\n");
    }

    std::unique_ptr<KGpuProgram> ColourProgram()
    {
        return MakeProgram("#version 330\n"
                           "layout(location = 0) in vec3 position;\n"
                           "void main() { gl_Position = vec4(position, 1.0); }\n",
                           "#version 330\n"
                           "uniform vec4 colour;\n"
                           "out vec4 result;\n"
                           "void main() { result = colour; }\n");
    }

    // Clip coordinates of a Direct3D-style pixel position in the current target.
    float ClipX(float x) const { return 2.0f * x / float(Target.Width) - 1.0f; }
    float ClipY(float y) const { return 1.0f - 2.0f * y / float(Target.Height); }

    // A rectangle from (left, top) to (right, bottom) in pixels at depth z,
    // its texture coordinates from (u0, v0) to (u1, v1), drawn as two
    // triangles that are clockwise on the picture.
    void DrawRect(float left, float top, float right, float bottom, float z = 0.5f, float u0 = 0.0f, float v0 = 0.0f,
                  float u1 = 1.0f, float v1 = 1.0f)
    {
        const float positions[] = {ClipX(left),  ClipY(top),    z, ClipX(right), ClipY(top),    z,
                                   ClipX(right), ClipY(bottom), z, ClipX(left),  ClipY(bottom), z};
        const float uvs[] = {u0, v0, u1, v0, u1, v1, u0, v1};
        const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
        DrawMesh(positions, sizeof positions, uvs, sizeof uvs, indices, 6);
    }

    void DrawMesh(const float* positions, size_t positionBytes, const float* uvs, size_t uvBytes,
                  const uint16_t* indices, int32_t indexCount)
    {
        Buffers.push_back(Gpu().CreateBuffer(KGpuBufferKind::Vertex, positionBytes, false, positions));
        KGpuVertexStream streams[2];
        streams[0].Buffer = Buffers.back().get();
        streams[0].Location = 0;
        streams[0].Components = 3;
        int32_t count = 1;
        if (uvs) {
            Buffers.push_back(Gpu().CreateBuffer(KGpuBufferKind::Vertex, uvBytes, false, uvs));
            streams[1].Buffer = Buffers.back().get();
            streams[1].Location = 5;
            streams[1].Components = 2;
            count = 2;
        }
        Buffers.push_back(
            Gpu().CreateBuffer(KGpuBufferKind::Index, size_t(indexCount) * 2, false, indices));
        Gpu().SetVertexStreams(streams, count);
        Gpu().SetIndexBuffer(Buffers.back().get());
        Gpu().DrawIndexed(KGpuPrimitive::TriangleList, 0, indexCount);
    }

    void SetColour(KGpuProgram& program, float r, float g, float b, float a)
    {
        const float rgba[4] = {r, g, b, a};
        Gpu().SetUniformFloats(Gpu().GetUniformLocation(program, "colour"), rgba, 4);
    }

    KRenderTargetDesc Target;
    // Kept until the test ends: a draw may still read them.
    std::vector<std::unique_ptr<KGpuBuffer>> Buffers;
};

// The pixels of a width x height picture that lie inside [x0, x1) x [y0, y1) are inside, the rest outside.
inline void ExpectRect(const std::vector<uint32_t>& pixels, int32_t width, int32_t x0, int32_t y0, int32_t x1,
                       int32_t y1, uint32_t inside, uint32_t outside)
{
    for (size_t i = 0; i < pixels.size(); ++i) {
        const int32_t x = int32_t(i % size_t(width)), y = int32_t(i / size_t(width));
        const bool in = x >= x0 && x < x1 && y >= y0 && y < y1;
        EXPECT_EQ(pixels[i], in ? inside : outside) << "pixel " << x << ", " << y;
    }
}
