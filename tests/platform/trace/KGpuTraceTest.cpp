// A frame recorded on the GL device and drawn again by the replay on a device
// of its own: the same picture, from state set before the frame as well as
// the frame's own calls.
#include "platform/KPlatformWindow.h"
#include "platform/trace/KGpuTraceRecorder.h"
#include "platform/trace/KGpuTraceReplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

constexpr int32_t kSide = 16;

// A textured quad whose corners the frame writes before each draw, tinted by
// a uniform set once before the frame and moved by one set in it.
class TracedScene {
public:
    explicit TracedScene(KGpuDevice& device) : Device(device)
    {
        std::string log;
        Program = Device.CreateProgram("#version 330 core\n"
                                       "layout(location = 0) in vec3 position;\n"
                                       "layout(location = 5) in vec2 uv;\n"
                                       "uniform vec4 offset;\n"
                                       "out vec2 texCoord;\n"
                                       "void main() { texCoord = uv; gl_Position = vec4(position + offset.xyz, 1.0); }\n",
                                       "#version 330 core\n"
                                       "uniform sampler2D tex;\n"
                                       "uniform vec4 tint;\n"
                                       "in vec2 texCoord;\n"
                                       "out vec4 result;\n"
                                       "void main() { result = texture(tex, texCoord) * tint; }\n",
                                       log);
        EXPECT_NE(Program, nullptr) << log;
        const uint8_t texels[] = {0, 0, 200, 255, 0, 200, 0, 255, 200, 0, 0, 255, 100, 100, 100, 255};
        const KGpuTextureLevel level{texels, sizeof texels, 2, 2};
        Texture = Device.CreateTexture(KGpuTextureFormat::Bgra8, 2, 2, false, &level, 1, false);
        const float uvs[] = {0, 0, 1, 0, 1, 1, 0, 1};
        const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
        Positions = Device.CreateBuffer(KGpuBufferKind::Vertex, 12 * sizeof(float), true, nullptr);
        Uvs = Device.CreateBuffer(KGpuBufferKind::Vertex, sizeof uvs, false, uvs);
        Indices = Device.CreateBuffer(KGpuBufferKind::Index, sizeof indices, false, indices);
        // Lasting state, set long before the frame: the last tint counts,
        // and the second quad adds onto the first.
        Device.UseProgram(Program.get());
        Device.SetUniformInt(Device.GetUniformLocation(*Program, "tex"), 0);
        const float red[] = {1, 0, 0, 1}, full[] = {1, 1, 0.5f, 1};
        Device.SetUniformFloats(Device.GetUniformLocation(*Program, "tint"), red, 4);
        Device.SetUniformFloats(Device.GetUniformLocation(*Program, "tint"), full, 4);
        Device.SetRenderState(KGpuRenderState::Cull, int32_t(KGpuCull::None));
        Device.SetRenderState(KGpuRenderState::DepthTest, 0);
        Device.SetRenderState(KGpuRenderState::Blend, 1);
        Device.SetRenderState(KGpuRenderState::SrcBlend, int32_t(KGpuBlend::One));
        Device.SetRenderState(KGpuRenderState::DestBlend, int32_t(KGpuBlend::One));
        Device.UseProgram(nullptr);
    }

    void DrawFrame()
    {
        Device.BindTarget(0, Device.GetBackBuffer());
        const float clear[] = {0.0f, 0.0f, 0.25f, 1.0f};
        Device.Clear(true, clear, true, 1.0f, false, 0);
        Device.UseProgram(Program.get());
        Device.BindTexture(0, Texture.get(), KGpuSampler{});
        KGpuVertexStream streams[2];
        streams[0] = {Positions.get(), 0, 3, KGpuAttribType::Float};
        streams[1] = {Uvs.get(), 5, 2, KGpuAttribType::Float};
        Device.SetVertexStreams(streams, 2);
        Device.SetIndexBuffer(Indices.get());
        DrawQuad(-1.0f, 1.0f, 0.0f);
        DrawQuad(-0.5f, 0.5f, 0.25f);
        Device.SwapBuffers();
        Device.IssueFence();
        Device.WaitFence();
    }

private:
    void DrawQuad(float low, float high, float shift)
    {
        const float corners[] = {low, high, 0, high, high, 0, high, low, 0, low, low, 0};
        Device.UpdateBuffer(*Positions, 0, corners, sizeof corners, true);
        const float offset[] = {shift, 0, 0, 0};
        Device.SetUniformFloats(Device.GetUniformLocation(*Program, "offset"), offset, 4);
        Device.DrawIndexed(KGpuPrimitive::TriangleList, 0, 6);
    }

    KGpuDevice& Device;
    std::unique_ptr<KGpuProgram> Program;
    std::unique_ptr<KGpuTexture> Texture;
    std::unique_ptr<KGpuBuffer> Positions, Uvs, Indices;
};

// The trace of the scene's third frame, taken through a recorder round a GL
// device; empty when there is no GL.
KGpuTrace RecordScene(bool drawAfterTheFrame = false)
{
    auto window = KPlatformWindow::Create("traced", kSide, kSide, KWindowStyle::Windowed);
    if (!window)
        return {};
    KGpuTraceRecorder recorder(KCreateGlDevice());
    if (!recorder.Create(*window, kSide, kSide, false))
        return {};
    recorder.SetDefaultStates();
    KGpuTrace trace;
    {
        TracedScene scene(recorder);
        scene.DrawFrame();
        scene.DrawFrame();
        recorder.Arm();
        scene.DrawFrame();
        if (drawAfterTheFrame)
            scene.DrawFrame();
        EXPECT_TRUE(recorder.HasTrace());
        trace = recorder.GetTrace();
    }
    return trace;
}

size_t DistinctPixels(const std::vector<uint8_t>& picture)
{
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 4 <= picture.size(); i += 4)
        colours.insert(uint32_t(picture[i]) | uint32_t(picture[i + 1]) << 8 | uint32_t(picture[i + 2]) << 16);
    return colours.size();
}

} // namespace

TEST(GpuTrace, TheReplayDrawsTheRecordedPictureFromStateSetBeforeTheFrame)
{
    const KGpuTrace trace = RecordScene();
    if (trace.Frame.empty())
        GTEST_SKIP() << "no GL device";
    EXPECT_EQ(kSide, trace.Width);
    ASSERT_EQ(size_t(kSide * kSide * 4), trace.Picture.size());
    // Background, four texels, their sums where the quads overlap.
    EXPECT_GE(DistinctPixels(trace.Picture), 6u);
    KGpuTraceReplay replay(trace);
    ASSERT_TRUE(replay.IsReady());
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(trace.Picture, replay.DrawFrameReadingPicture()) << "frame " << frame;
}

TEST(GpuTrace, TheFrameEndsWithItsFenceAndLaterCallsStayOut)
{
    const KGpuTrace trace = RecordScene(true);
    if (trace.Frame.empty())
        GTEST_SKIP() << "no GL device";
    const auto count = [&](KGpuTraceOp op) {
        return std::count_if(trace.Frame.begin(), trace.Frame.end(), [&](const KGpuTraceCall& c) { return c.Op == op; });
    };
    EXPECT_EQ(2, count(KGpuTraceOp::DrawIndexed));
    EXPECT_EQ(1, count(KGpuTraceOp::SwapBuffers));
    EXPECT_EQ(KGpuTraceOp::WaitFence, trace.Frame.back().Op);
    // Two writes of the corners in the frame; the first buffer contents are
    // what the frame before it left.
    EXPECT_EQ(2u, trace.BufferWrites.size());
}

TEST(GpuTrace, AnEmptyTraceIsNotReplayed)
{
    KGpuTrace trace;
    KGpuTraceReplay replay(trace);
    EXPECT_FALSE(replay.IsReady());
}
