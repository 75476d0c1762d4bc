// Scene objects: stepped and interpolated like an entity, their matrices of
// this frame and the last, their group, and where they are drawn.
#include "render/effects/KShader.h"
#include "render/effects/KShaderParam.h"
#include "tests/math/KMathTestUtil.h"
#include "tests/render/scene/SceneTestSupport.h"

namespace {

// Steps scene objects by hand through PostUpdate and checks their states, the matrices they hand
// to shader parameters, their group membership and the pixels they cover. A call with
// KTickGameStep moves Current and keeps the old state in Previous; one with KTickFrame blends the
// two by App.TickAlpha into Interpolated, from which the object is drawn. TickAlpha must therefore
// be set before the frame call. CapturedParam stands in for a real shader parameter, so a matrix
// can be read without drawing.
constexpr float kStep = 1.0f / 60.0f;

// Holds the shader in a base class because bases are built in the order they are listed:
// CapturedParam names this one first, so the shader exists when KShaderParamMatrix receives it.
struct CaptureShader {
    KShader Capture{KName("Capture")};
};

// Keeps the matrix a fill sets.
class CapturedParam : private CaptureShader, public KShaderParamMatrix {
public:
    explicit CapturedParam(const char* name) : KShaderParamMatrix(Capture, KName(name), name) {}
    void SetMatrix(const KMatrix& value) override
    {
        Value = value;
        Set = true;
    }
    KMatrix Value;
    // Tells a fill that set nothing from one that set an identity matrix. It is not cleared again,
    // so it says something only up to the first set.
    bool Set = false;
};

void ExpectMatrixNear(const KMatrix& actual, const KMatrix& expected)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(expected.m[r][c], actual.m[r][c], 1e-5f) << r << "," << c;
}

class SceneObjectTest : public SceneDrawTest {};

TEST_F(SceneObjectTest, AStepMovesByVelocityAndTheFrameDrawsBetweenStepsByTickAlpha)
{
    TestSceneObject object;
    // 6 units a second over a 60th of a second is 0.1 per step.
    object.Current.Velocity = {6.0f, 0.0f, 0.0f};
    object.PostUpdate(kStep, KTickGameStep);
    ExpectNear(object.Current.Position, {0.1f, 0.0f, 0.0f});
    ExpectNear(object.Previous.Position, {0.0f, 0.0f, 0.0f});
    // A quarter of the way from 0 to 0.1 is 0.025. The frame call that follows has a time of zero
    // and moves nothing.
    App.TickAlpha = 0.25f;
    object.PostUpdate(0.0f, KTickFrame);
    ExpectNear(object.Interpolated.Position, {0.025f, 0.0f, 0.0f});
    object.PostUpdate(kStep, KTickGameStep);
    // After the second step the object lies between 0.1 and 0.2, so half way is 0.15. The 0.025 of
    // the frame before must have moved to PreviousInterpolated.
    App.TickAlpha = 0.5f;
    object.PostUpdate(0.0f, KTickFrame);
    ExpectNear(object.Interpolated.Position, {0.15f, 0.0f, 0.0f});
    ExpectNear(object.PreviousInterpolated.Position, {0.025f, 0.0f, 0.0f});
}

TEST_F(SceneObjectTest, OldWvpIsIdentityAfterSetupAndThePreviousFramesMatrixAfter)
{
    SceneMaterial material("Solid");
    TestSceneObject object;
    object.Current.Position = {5.0f, 0.0f, 0.0f};
    object.Setup(&material, Group);

    CapturedParam old("oldwvpMat");
    // No frame has gone by since Setup, so there is no earlier matrix to give; the parameter is
    // still filled, with the identity.
    ASSERT_TRUE(object.FillParameter(old, KNullName(), nullptr));
    ExpectMatrixNear(old.Value, KMatrix{});

    // With an alpha of 1 the frame takes Current's position, 5, whatever Previous holds.
    App.TickAlpha = 1.0f;
    object.PostUpdate(0.0f, KTickFrame);
    CapturedParam wvp("wvpMat");
    ASSERT_TRUE(object.FillParameter(wvp, KNullName(), nullptr));
    object.Current.Position = {7.0f, 0.0f, 0.0f};
    // Step and frame in one call: the object moves on to 7, and what wvpMat gave before this call
    // must now come out as oldwvpMat. Had the fill below set nothing, old would still hold the
    // identity and the comparison would fail.
    object.PostUpdate(kStep, KTickGameStep | KTickFrame);
    ASSERT_TRUE(object.FillParameter(old, KNullName(), nullptr));
    ExpectMatrixNear(old.Value, wvp.Value);
}

TEST_F(SceneObjectTest, WorldMatIsSetOnlyWithACamera)
{
    TestSceneObject object;
    object.Current.Scale = {2.0f, 2.0f, 2.0f};
    object.PostUpdate(0.0f, KTickGameStep | KTickFrame);
    CapturedParam world("worldMat");
    object.WithCamera = false;
    // Without a camera the name still counts as handled, hence true, but no matrix is set. False
    // is kept for names the object does not know, as at the end of the test.
    EXPECT_TRUE(object.FillParameter(world, KNullName(), nullptr));
    EXPECT_FALSE(world.Set);
    object.WithCamera = true;
    EXPECT_TRUE(object.FillParameter(world, KNullName(), nullptr));
    EXPECT_FLOAT_EQ(2.0f, world.Value.m[0][0]);
    CapturedParam other("somethingElse");
    EXPECT_FALSE(object.FillParameter(other, KNullName(), nullptr));
}

TEST_F(SceneObjectTest, MovingToTheNullGroupLeavesTheGroupButKeepsItsName)
{
    KRenderer& renderer = KRenderer::Instance();
    KRenderGroup& first = *renderer.FindGroup(Group);
    KRenderGroup& second = *renderer.CreateGroup(KName("Second Group"));
    {
        TestSceneObject object;
        object.MoveToGroup(Group);
        EXPECT_EQ(1u, first.Items.size());
        // The null name means leaving the current group without joining another. GroupName keeps
        // the last real group, so it does not tell whether the object is in one.
        object.MoveToGroup(KNullName());
        EXPECT_TRUE(first.Items.empty());
        EXPECT_EQ(Group, object.GroupName);
        object.MoveToGroup(second.Name);
        EXPECT_EQ(1u, second.Items.size());
        EXPECT_TRUE(first.Items.empty());
    }
    // The object's destructor has to take it out of its group, or the group would keep a dangling
    // pointer.
    EXPECT_TRUE(second.Items.empty());
}

TEST_F(SceneObjectTest, ItIsDrawnWhereItsInterpolatedStateLies)
{
    SceneMaterial material("Solid");
    TestSceneObject object;
    // A square facing the camera, one unit across.
    const float corners[] = {0, -0.5f, -0.5f, 0, 0.5f, -0.5f, 0, -0.5f, 0.5f, 0, 0.5f, 0.5f};
    const uint16_t indices[] = {0, 1, 2, 1, 3, 2};
    // 12 is the size in bytes of one vertex, three floats. Four such vertices and six indices make
    // the square's two triangles.
    KStreamDesc stream{corners, 12, 0, false};
    object.StreamSet = KStreamSet::Create(&stream, 1, 4);
    object.IndexBuffer = KIndexBuffer::Create(6, indices);
    object.Current.Position = {10.0f, 3.0f, 0.0f};
    object.Setup(&material, Group);
    // 360 units a second for one step is 6 units, from y = 3 to y = -3. Half way between them is
    // 0, so the square must show there and at neither end of the step.
    object.Current.Velocity = {0.0f, -6.0f * 60.0f, 0.0f};
    object.PostUpdate(kStep, KTickGameStep);
    App.TickAlpha = 0.5f;
    object.PostUpdate(0.0f, KTickFrame);
    DrawFrame();
    EXPECT_EQ(0xFFFF0000u, PixelAt({10.0f, 0.0f, 0.0f}));
    EXPECT_EQ(kClear, PixelAt({10.0f, 3.0f, 0.0f}));
    EXPECT_EQ(kClear, PixelAt({10.0f, -3.0f, 0.0f}));
}

} // namespace
