// The null GPU device: its books of resources, its record of draws and
// states, the uniforms it reads from program texts, and the misuse it reports
// where the GL backend would refuse the call.
#include "platform/null/KNullGpuDevice.h"

#include "platform/KPlatformWindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Puts the null GPU device through a renderer's calls and reads back what it noted: resource
// books, draw records, uniform values, and the count and text of misuse. The fixture creates a
// window and a device on it, and the tests make resources, bind them and draw. Resources are held
// by unique pointers whose release is noted by the device, so the scope they live in and the order
// they are reset in are part of what is tested. The counters run on through a test, so the tables
// compare values from before and after a call.
const char* const kVertex = "#version 330\n"
                            "layout(location = 0) in vec3 position;\n"
                            "uniform mat4 wvpMat; // the camera\n"
                            "void main() { gl_Position = wvpMat * vec4(position, 1.0); }\n";
// Each declaration tries the uniform reader in its own way: an array of structs, which becomes
// names such as lights[1].power, a precision word, two names in one declaration, an initial value
// with commas inside it, and a uniform that exists only in a comment.
const char* const kFragment = "#version 330\n"
                              "struct Light { vec3 colour; float power; };\n"
                              "uniform Light lights[2];\n"
                              "uniform sampler2D colorSampler;\n"
                              "uniform highp vec4 tint, shade = vec4(1.0, 0.5, 0.0, 1.0);\n"
                              "/* uniform float commentedOut; */\n"
                              "out vec4 result;\n"
                              "void main() { result = tint * texture(colorSampler, vec2(0.0)); }\n";

// Public: the rows of the misuse table reach the fixture from their lambdas.
class NullGpuTest : public ::testing::Test {
public:
    void SetUp() override
    {
        Window = KPlatformWindow::Create("null gpu test", 64, 48, KWindowStyle::Windowed);
        ASSERT_NE(Window, nullptr);
        // The device is created on the window, so the window has to exist first.
        ASSERT_TRUE(Gpu.Create(*Window, 64, 48, false));
        // These defaults turn up in the draw records; a test below expects DepthFunc to be
        // LessEqual without setting it.
        Gpu.SetDefaultStates();
    }

    // The check is an EXPECT because gtest's ASSERT macros cannot be used in a function that
    // returns a value. On failure the caller gets null, and the log is in the test's output.
    std::unique_ptr<KGpuProgram> Program()
    {
        std::string log;
        auto program = Gpu.CreateProgram(kVertex, kFragment, log);
        EXPECT_NE(program, nullptr) << log;
        return program;
    }

    // Three floats a vertex, 12 bytes, so Vertices(10) takes 120 bytes. The contents are all zero,
    // as only sizes and ranges matter here.
    std::unique_ptr<KGpuBuffer> Vertices(int32_t count)
    {
        std::vector<float> data(size_t(count) * 3, 0.0f);
        return Gpu.CreateBuffer(KGpuBufferKind::Vertex, data.size() * sizeof(float), false, data.data());
    }

    // Indices are 16 bits wide, hence two bytes each.
    std::unique_ptr<KGpuBuffer> Indices(std::vector<uint16_t> indices)
    {
        return Gpu.CreateBuffer(KGpuBufferKind::Index, indices.size() * 2, false, indices.data());
    }

    // Only the buffer is set and the other fields keep their defaults. The caller still owns the
    // buffer and must keep it alive through the draws that read it.
    void UseStream(KGpuBuffer& buffer)
    {
        KGpuVertexStream stream;
        stream.Buffer = &buffer;
        Gpu.SetVertexStreams(&stream, 1);
    }

    // Declared before the device, so that it is destroyed after it: members go in reverse order.
    std::unique_ptr<KPlatformWindow> Window;
    // Resources made in a test body are locals and so are released before the device itself.
    KNullGpuDevice Gpu;
};

} // namespace

TEST_F(NullGpuTest, KeepsBooksOfEveryResourceKindWithItsBytes)
{
    // This is a reference, so the figures read below follow the device as resources come and go.
    const KNullResourceBooks& books = Gpu.GetBooks();
    // The back buffer and its own depth buffer.
    EXPECT_EQ(books.Live[size_t(KNullResourceKind::Target)], 1);
    EXPECT_EQ(books.LiveBytes[size_t(KNullResourceKind::Target)], 64u * 48u * 4u);
    EXPECT_EQ(books.Live[size_t(KNullResourceKind::DepthBuffer)], 1);
    // Copied by value, to be compared after the counter has moved on.
    const uint64_t created = books.Created;
    {
        // 8 x 4 half floats with a chain: 8x4, 4x2, 2x1, 1x1 at 8 bytes a texel.
        auto target = Gpu.CreateTarget(8, 4, KGpuFormat::Rgba16F, true, true);
        auto depth = Gpu.CreateDepthBuffer(16, 16);
        std::vector<uint8_t> pixels(4 * 4 * 4);
        const KGpuTextureLevel level{pixels.data(), pixels.size(), 4, 4};
        // One level is given and the last argument asks for the rest of the chain: 4x4, 2x2 and
        // 1x1, which makes three levels.
        auto texture = Gpu.CreateTexture(KGpuTextureFormat::Bgra8, 4, 4, false, &level, 1, true);
        auto buffer = Vertices(10);
        auto program = Program();
        auto staging = Gpu.CreateReadBuffer();
        ASSERT_TRUE(target && depth && texture && buffer && program && staging);
        // The new target adds 43 texels * 8 bytes = 344 to the back buffer's 64 * 48 * 4 = 12288.
        EXPECT_EQ(books.LiveBytes[size_t(KNullResourceKind::Target)], 64u * 48u * 4u + (32u + 8u + 2u + 1u) * 8u);
        EXPECT_EQ(books.Live[size_t(KNullResourceKind::DepthBuffer)], 3); // back buffer's, target's, shared
        // 16 + 4 + 1 = 21 texels at 4 bytes each make 84.
        EXPECT_EQ(books.LiveBytes[size_t(KNullResourceKind::Texture)], (16u + 4u + 1u) * 4u);
        EXPECT_EQ(texture->Levels, 3);
        EXPECT_EQ(books.LiveBytes[size_t(KNullResourceKind::Buffer)], 120u);
        EXPECT_EQ(books.Live[size_t(KNullResourceKind::Program)], 1);
        EXPECT_EQ(books.Live[size_t(KNullResourceKind::ReadBuffer)], 1);
        // Six objects were asked for, but the target brings a depth buffer of its own and so
        // counts as two.
        EXPECT_EQ(books.Created, created + 7);
    }
    // The two not destroyed are the back buffer and its depth buffer.
    EXPECT_EQ(books.Destroyed, books.Created - 2);
    // Targets and depth buffers are left out of this list, because the back buffer keeps one of
    // each alive.
    for (KNullResourceKind kind : {KNullResourceKind::Texture, KNullResourceKind::Buffer, KNullResourceKind::Program,
                                   KNullResourceKind::ReadBuffer}) {
        EXPECT_EQ(books.Live[size_t(kind)], 0);
        EXPECT_EQ(books.LiveBytes[size_t(kind)], 0u);
    }
}

TEST_F(NullGpuTest, RefusesTexturesGlRefuses)
{
    std::vector<uint8_t> pixels(64);
    struct Case {
        const char* Name;
        KGpuTextureFormat Format;
        int32_t Width, Height;
        bool Cube;
        size_t Size;
        int32_t Levels;
        bool Made;
    };
    // A 4 x 4 level at 4 bytes a texel needs 64 bytes, so 63 is one short. Its chain has three
    // levels, so four are too many. DXT1 packs a block of 4 x 4 texels into 8 bytes, which makes
    // the fifth row whole. 16385 is one above 16384.
    const Case cases[] = {
        {"whole level", KGpuTextureFormat::Bgra8, 4, 4, false, 64, 1, true},
        {"data short of the level", KGpuTextureFormat::Bgra8, 4, 4, false, 63, 1, false},
        {"more levels than the chain has", KGpuTextureFormat::Bgra8, 4, 4, false, 64, 4, false},
        {"cube that is not square", KGpuTextureFormat::Bgra8, 4, 2, true, 64, 1, false},
        {"DXT1 block", KGpuTextureFormat::Dxt1, 4, 4, false, 8, 1, true},
        {"past the largest size", KGpuTextureFormat::R16F, 16385, 1, false, 64, 1, false},
    };
    for (const Case& c : cases) {
        // A cube needs its levels for six faces, so the list is six times as long; the max keeps
        // at least one entry per face.
        std::vector<KGpuTextureLevel> levels(size_t(c.Cube ? 6 : 1) * size_t(std::max(c.Levels, 1)),
                                             KGpuTextureLevel{pixels.data(), c.Size, 0, 0});
        auto texture = Gpu.CreateTexture(c.Format, c.Width, c.Height, c.Cube, levels.data(), c.Levels, false);
        EXPECT_EQ(texture != nullptr, c.Made) << c.Name;
    }
    // A texture that cannot be made comes back as null and is not counted as misuse, unlike the
    // bad calls in the misuse table below.
    EXPECT_EQ(Gpu.GetMisuseCount(), 0u);
}

TEST_F(NullGpuTest, RecordsTheLastDrawsWithTheirProgramTargetAndStates)
{
    auto program = Program();
    auto vertices = Vertices(4);
    auto indices = Indices({0, 1, 2, 2, 1, 3});
    UseStream(*vertices);
    Gpu.SetIndexBuffer(indices.get());
    Gpu.UseProgram(program.get());
    Gpu.BindTarget(0, Gpu.GetBackBuffer());
    Gpu.SetRenderState(KGpuRenderState::Blend, 1);
    // Three draws more than the record holds, and the indexed one after them, push out the four
    // oldest.
    for (int i = 0; i < KNullGpuDevice::kRecordedDraws + 3; ++i)
        Gpu.Draw(KGpuPrimitive::PointList, 0, 1);
    Gpu.DrawIndexed(KGpuPrimitive::TriangleList, 3, 3);

    // The counter takes in every draw made, while the list below holds only the newest ones.
    EXPECT_EQ(Gpu.GetDrawCount(), uint64_t(KNullGpuDevice::kRecordedDraws + 4));
    const std::vector<KNullDrawRecord> draws = Gpu.GetRecentDraws();
    ASSERT_EQ(draws.size(), size_t(KNullGpuDevice::kRecordedDraws));
    // The list runs from oldest to newest, so the indexed draw is at the back and a point draw is
    // still at the front.
    const KNullDrawRecord& last = draws.back();
    EXPECT_TRUE(last.Indexed);
    EXPECT_EQ(last.First, 3);
    EXPECT_EQ(last.Count, 3);
    EXPECT_EQ(last.Program, program.get());
    EXPECT_EQ(last.Target, Gpu.GetBackBuffer());
    EXPECT_EQ(last.States[size_t(KGpuRenderState::Blend)], 1);
    // Never set in this test: the value comes from the defaults, so a record holds the whole set
    // of states and not just the changed ones.
    EXPECT_EQ(last.States[size_t(KGpuRenderState::DepthFunc)], int32_t(KGpuCompare::LessEqual));
    EXPECT_EQ(draws.front().Primitive, KGpuPrimitive::PointList);
    EXPECT_EQ(Gpu.GetMisuseCount(), 0u);
}

TEST_F(NullGpuTest, ReadsUniformsFromTheProgramTextsAndKeepsTheirValues)
{
    auto program = Program();
    Gpu.UseProgram(program.get());
    struct Case {
        const char* Name;
        bool Found;
    };
    // lights has two elements, so index 2 is past its end. A vertex input and a fragment output
    // are declared in the texts too, but they are not uniforms.
    const Case cases[] = {
        {"wvpMat", true},        {"lights[0].colour", true}, {"lights[1].power", true}, {"lights[2].power", false},
        {"colorSampler", true},  {"tint", true},             {"shade", true},           {"commentedOut", false},
        {"position", false},     {"result", false},
    };
    // A location of zero or more means found.
    for (const Case& c : cases)
        EXPECT_EQ(Gpu.GetUniformLocation(*program, c.Name) >= 0, c.Found) << c.Name;

    const float tint[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    Gpu.SetUniformFloats(Gpu.GetUniformLocation(*program, "tint"), tint, 4);
    Gpu.SetUniformInt(Gpu.GetUniformLocation(*program, "colorSampler"), 3);
    const KNullUniform* written = KNullGpuDevice::FindUniform(*program, "tint");
    ASSERT_NE(written, nullptr);
    EXPECT_TRUE(written->Written);
    // The third of the four floats written, which shows that the values are kept in order.
    EXPECT_EQ(written->Values[2], 0.75f);
    EXPECT_EQ(KNullGpuDevice::FindUniform(*program, "colorSampler")->Int, 3);
    EXPECT_FALSE(KNullGpuDevice::FindUniform(*program, "wvpMat")->Written);
    // Location -1 is a uniform GL dropped: setting it is no error.
    Gpu.SetUniformFloats(-1, tint, 4);
    EXPECT_EQ(Gpu.GetMisuseCount(), 0u);
}

TEST_F(NullGpuTest, RefusesAProgramWithoutAMain)
{
    std::string log;
    // "mainly" begins with "main", so a plain search for those letters would accept this text. The
    // fragment shader is the good one, and the log has to name the vertex stage as the one that
    // failed.
    EXPECT_EQ(Gpu.CreateProgram("#version 330\nvoid mainly() {}\n", kFragment, log), nullptr);
    EXPECT_NE(log.find("vertex shader"), std::string::npos);
}

// Each row misuses the device once, as GL would refuse: the call changes
// nothing, counts once and leaves its message.
TEST_F(NullGpuTest, ReportsWhatGlWouldReject)
{
    struct Case {
        const char* Name;
        // The fixture comes in as an argument because the lambdas capture nothing.
        std::function<void(NullGpuTest&)> Misuse;
        const char* Message;
        // True only for rows whose refused call is itself a draw, which must then also show in
        // DroppedDraws.
        bool DropsADraw;
    };
    const Case cases[] = {
        {"draw with no program", [](NullGpuTest& t) { t.Gpu.Draw(KGpuPrimitive::TriangleList, 0, 3); },
         "a draw with no program in use", true},
        {"indexed draw with no program",
         [](NullGpuTest& t) { t.Gpu.DrawIndexed(KGpuPrimitive::TriangleList, 0, 3); },
         "an indexed draw with no program in use", true},
        {"texture past the unit count",
         [](NullGpuTest& t) { t.Gpu.BindTexture(t.Gpu.GetTextureUnitCount(), nullptr, KGpuSampler()); },
         "a texture bound to a unit past the device's count", false},
        {"target texture at a negative unit",
         [](NullGpuTest& t) { t.Gpu.BindTargetTexture(-1, t.Gpu.GetBackBuffer(), KGpuSampler()); },
         "a target bound to a unit past the device's count", false},
        {"target past the slot count", [](NullGpuTest& t) { t.Gpu.BindTarget(8, t.Gpu.GetBackBuffer()); },
         "a target bound to a slot past the device's count", false},
        {"texture used after release",
         [](NullGpuTest& t) {
             std::vector<uint8_t> pixels(4);
             const KGpuTextureLevel level{pixels.data(), 4, 1, 1};
             // The unique pointer is a temporary and dies at the end of this statement, so only
             // the old address is left. The device has to recognise it as released without reading
             // through it. The next three rows are built in the same way.
             KGpuTexture* released = t.Gpu.CreateTexture(KGpuTextureFormat::Bgra8, 1, 1, false, &level, 1, false).get();
             t.Gpu.BindTexture(0, released, KGpuSampler());
         },
         "a released texture bound", false},
        {"program used after release",
         [](NullGpuTest& t) {
             KGpuProgram* released = t.Program().get();
             t.Gpu.UseProgram(released);
         },
         "a released program put in use", false},
        {"target used after release",
         [](NullGpuTest& t) {
             KGpuTarget* released = t.Gpu.CreateTarget(4, 4, KGpuFormat::Rgba8, false, false).get();
             t.Gpu.BindTarget(0, released);
         },
         "a released target bound for drawing", false},
        {"buffer used after release",
         [](NullGpuTest& t) {
             KGpuVertexStream stream;
             // The buffer is already gone when the stream is handed over in the next line.
             stream.Buffer = t.Vertices(3).get();
             t.Gpu.SetVertexStreams(&stream, 1);
         },
         "a released buffer given as a vertex stream", false},
        {"uniform with no program",
         [](NullGpuTest& t) {
             const float one = 1.0f;
             t.Gpu.SetUniformFloats(0, &one, 1);
         },
         "a float uniform set with no program in use", false},
        {"uniform of another size",
         [](NullGpuTest& t) {
             auto program = t.Program();
             t.Gpu.UseProgram(program.get());
             // tint is a vec4 and takes four floats, so three do not fit it.
             const float three[3] = {};
             t.Gpu.SetUniformFloats(t.Gpu.GetUniformLocation(*program, "tint"), three, 3);
             // Takes the program out of use before the local that owns it is destroyed.
             t.Gpu.UseProgram(nullptr);
         },
         "floats written to a uniform of another size", false},
    };
    for (const Case& c : cases) {
        // Both counters run on from row to row, so each row is judged by the difference it makes.
        const uint64_t misuse = Gpu.GetMisuseCount();
        const uint64_t dropped = Gpu.GetCounts().DroppedDraws;
        c.Misuse(*this);
        EXPECT_EQ(Gpu.GetMisuseCount(), misuse + 1) << c.Name;
        EXPECT_EQ(Gpu.GetLastMisuse(), c.Message) << c.Name;
        EXPECT_EQ(Gpu.GetCounts().DroppedDraws, dropped + (c.DropsADraw ? 1 : 0)) << c.Name;
    }
    // Neither of the refused draws may be counted as made.
    EXPECT_EQ(Gpu.GetDrawCount(), 0u);
}

TEST_F(NullGpuTest, DropsDrawsThatReadPastTheirBuffers)
{
    auto program = Program();
    auto vertices = Vertices(3);
    auto indices = Indices({0, 1, 2, 3});
    Gpu.UseProgram(program.get());
    UseStream(*vertices);
    Gpu.SetIndexBuffer(indices.get());
    struct Case {
        const char* Name;
        bool Indexed;
        int32_t First, Count;
        bool Drawn;
    };
    // The stream holds vertices 0 to 2 and the index buffer four entries. Three vertices from 1
    // reach vertex 3, which is not there. Indices 1 to 3 lie inside their buffer, but the last one
    // names vertex 3. Three indices from 2 would end at 5, past the four.
    const Case cases[] = {
        {"every vertex", false, 0, 3, true},
        {"one vertex past the stream", false, 1, 3, false},
        {"indices in range", true, 0, 3, true},
        {"an index past the stream", true, 1, 3, false},
        {"past the index buffer", true, 2, 3, false},
    };
    for (const Case& c : cases) {
        const uint64_t draws = Gpu.GetDrawCount();
        if (c.Indexed)
            Gpu.DrawIndexed(KGpuPrimitive::TriangleList, c.First, c.Count);
        else
            Gpu.Draw(KGpuPrimitive::TriangleList, c.First, c.Count);
        EXPECT_EQ(Gpu.GetDrawCount(), draws + (c.Drawn ? 1 : 0)) << c.Name;
    }
    // A range just drawn, rewritten to reach past the stream: checked again.
    const uint64_t draws = Gpu.GetDrawCount();
    // This draw is good and its range now counts as checked, which sets up the case after the
    // rewrite.
    Gpu.DrawIndexed(KGpuPrimitive::TriangleList, 0, 3);
    // Only the last index is bad: 7 is far past the three vertices.
    const uint16_t far[3] = {0, 1, 7};
    Gpu.UpdateBuffer(*indices, 0, far, sizeof far, false);
    Gpu.DrawIndexed(KGpuPrimitive::TriangleList, 0, 3);
    // Only the first of the two draws counts. A check result kept from before the update would let
    // the second through as well.
    EXPECT_EQ(Gpu.GetDrawCount(), draws + 1);
}

TEST_F(NullGpuTest, ForgetsWhatIsReleasedWhileBound)
{
    auto program = Program();
    auto target = Gpu.CreateTarget(4, 4, KGpuFormat::Rgba8, false, false);
    Gpu.UseProgram(program.get());
    Gpu.BindTarget(1, target.get());
    // The same target is now held in two places, draw slot 1 and texture unit 2, and its release
    // has to clear both.
    Gpu.BindTargetTexture(2, target.get(), KGpuSampler());
    // Without being told of the release, the device would go on holding a pointer to freed memory.
    target.reset();
    program.reset();
    EXPECT_EQ(Gpu.GetBoundTarget(1), nullptr);
    EXPECT_EQ(Gpu.GetBoundTexture(2), nullptr);
    EXPECT_EQ(Gpu.GetCurrentProgram(), nullptr);
    // Releasing something while it is bound is allowed; binding it after its release is the
    // misuse.
    EXPECT_EQ(Gpu.GetMisuseCount(), 0u);
}

TEST_F(NullGpuTest, LosesAndResetsAsTheGlDeviceDoes)
{
    Gpu.ForceLostForTesting(true);
    EXPECT_EQ(Gpu.TestState(), KGpuState::Lost);
    // While the device is lost a fence wait fails, and Reset is refused as well.
    EXPECT_FALSE(Gpu.WaitFence());
    EXPECT_FALSE(Gpu.Reset(32, 32, false));
    Gpu.ForceLostForTesting(false);
    // The end of the loss does not bring the device straight back. It goes from Lost to NotReset,
    // and only a Reset that succeeds makes it Ok.
    EXPECT_EQ(Gpu.TestState(), KGpuState::NotReset);
    ASSERT_TRUE(Gpu.Reset(32, 16, false));
    EXPECT_EQ(Gpu.TestState(), KGpuState::Ok);
    // The back buffer takes the size given to Reset, 32 and no longer 64.
    EXPECT_EQ(Gpu.GetBackBuffer()->Width, 32);
    // The new back buffer replaces the old one; a count of 2 would mean that the old one was never
    // released.
    EXPECT_EQ(Gpu.GetBooks().Live[size_t(KNullResourceKind::Target)], 1);
}
