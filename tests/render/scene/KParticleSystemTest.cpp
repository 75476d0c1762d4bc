// Particle systems: quads where the camera projects their particles, batches
// of 8192, and buffers rebuilt after a device loss.
#include "tests/render/scene/SceneTestSupport.h"

namespace {

// Draws particle systems through the fixture's single pass and judges them by pixels, draw counts
// and the state of their buffers. A test puts a system into the scene group with Show, fills it
// with Add and renders with DrawFrame; PixelAt then projects the same world position through the
// same camera to find the pixel to compare. The systems borrow the fixture's material, so they
// must be gone before TearDown, which holds because each is local to its test.
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFF0000FFu;

class ParticleSystemTest : public SceneDrawTest {
protected:
    void SetUp() override
    {
        // The base writes scene.fxo, the effect file SceneMaterial names, so it has to run before
        // the material is made.
        SceneDrawTest::SetUp();
        Material = std::make_unique<SceneMaterial>("Particles");
    }
    void TearDown() override
    {
        // Freed by hand because a member would otherwise live until the fixture's destructor,
        // after the base has torn the renderer's passes and groups down.
        Material.reset();
        SceneDrawTest::TearDown();
    }
    void Show(KParticleSystem& particles)
    {
        particles.Material = Material.get();
        particles.MoveToGroup(Group);
    }
    // All count copies lie on the same spot, so even a full batch covers a single quad's area of
    // the picture.
    void Add(KParticleSystem& particles, KVector3 position, uint32_t colour, int count = 1)
    {
        KParticle particle;
        particle.Position = position;
        particle.Colour = colour;
        for (int i = 0; i < count; ++i)
            particles.Particles.Add(particle);
    }
    uint64_t DrawsInAFrame()
    {
        // The device's counter keeps running, so one frame's draws are the difference. The pass's
        // clear is not among them: an empty system gives 0.
        const uint64_t before = KRenderer::Instance().GetDevice()->GetDrawCount();
        DrawFrame();
        return KRenderer::Instance().GetDevice()->GetDrawCount() - before;
    }

    std::unique_ptr<SceneMaterial> Material;
};

TEST_F(ParticleSystemTest, AParticleAppearsWhereTheCameraProjectsIt)
{
    TestParticleSystem particles;
    Show(particles);
    const KVector3 left{10.0f, 4.0f, 1.0f}, right{10.0f, -5.0f, -2.0f};
    Add(particles, left, kGreen);
    Add(particles, right, kBlue);
    DrawFrame();
    EXPECT_EQ(kGreen, PixelAt(left));
    EXPECT_EQ(kBlue, PixelAt(right));
    EXPECT_EQ(kClear, PixelAt({10.0f, 0.0f, 0.0f}));
    // Turning the camera moves them on the picture.
    SceneTestCamera().Yaw(0.3f);
    // PixelAt uses the turned camera too, so the expected pixel moves along with the particle.
    // SetUp assigns a new camera, which keeps the turn out of later tests.
    DrawFrame();
    EXPECT_EQ(kGreen, PixelAt(left));
}

TEST_F(ParticleSystemTest, NoParticlesDrawNothing)
{
    TestParticleSystem particles;
    Show(particles);
    EXPECT_EQ(0u, DrawsInAFrame());
}

TEST_F(ParticleSystemTest, EightThousandOneHundredNinetyTwoParticlesTakeOneDrawAndOneMoreTakesTwo)
{
    TestParticleSystem particles;
    Show(particles);
    Add(particles, {10.0f, 4.0f, 1.0f}, kGreen, KParticleSystem::kBatchParticles);
    EXPECT_EQ(1u, DrawsInAFrame());
    // Shows the second spot empty first, so the blue found there later can only come from the
    // 8193rd particle.
    EXPECT_EQ(kClear, PixelAt({10.0f, -5.0f, -2.0f}));
    // The one particle of the second batch is drawn too.
    Add(particles, {10.0f, -5.0f, -2.0f}, kBlue);
    EXPECT_EQ(2u, DrawsInAFrame());
    EXPECT_EQ(kBlue, PixelAt({10.0f, -5.0f, -2.0f}));
    EXPECT_EQ(kGreen, PixelAt({10.0f, 4.0f, 1.0f}));
}

TEST_F(ParticleSystemTest, ADeviceLossReleasesTheBuffersAndResetRebuildsThem)
{
    TestParticleSystem particles;
    Show(particles);
    Add(particles, {10.0f, 4.0f, 1.0f}, kGreen);
    KRenderer& renderer = KRenderer::Instance();
    renderer.SimulateDeviceLoss();
    // The test expects the loss to be reported once a frame has been drawn after it.
    DrawFrame();
    ASSERT_TRUE(renderer.IsDeviceLost());
    bool fullscreen = false;
    // The device cannot come back yet, so this reset leaves it lost, but the system must already
    // have let go of both buffers.
    renderer.Reset(64, 48, false, fullscreen);
    ASSERT_TRUE(renderer.IsDeviceLost());
    EXPECT_EQ(nullptr, particles.StreamSet);
    EXPECT_EQ(nullptr, particles.IndexBuffer);

    renderer.EndDeviceLoss();
    renderer.Reset(64, 48, false, fullscreen);
    ASSERT_FALSE(renderer.IsDeviceLost());
    ASSERT_NE(nullptr, particles.StreamSet);
    ASSERT_NE(nullptr, particles.IndexBuffer);
    // The index buffer is rebuilt for a whole batch, although the system holds one particle. The
    // particle list itself survives the loss, so nothing is added again before drawing.
    EXPECT_EQ(KParticleSystem::kBatchIndices, particles.IndexBuffer->GetIndexCount());
    EXPECT_EQ(1, particles.Particles.Count());
    DrawFrame();
    EXPECT_EQ(kGreen, PixelAt({10.0f, 4.0f, 1.0f}));
}

TEST_F(ParticleSystemTest, ASystemLeavesTheDeviceResourcesAndItsGroupWhenDestroyed)
{
    KRenderer& renderer = KRenderer::Instance();
    // Taken as a baseline, so resources registered by others do not matter. The system counts as
    // one resource, though it owns two buffers.
    const size_t before = renderer.GetDeviceResourceCount();
    {
        TestParticleSystem particles;
        Show(particles);
        EXPECT_EQ(before + 1, renderer.GetDeviceResourceCount());
        EXPECT_EQ(1u, renderer.FindGroup(Group)->Items.size());
    }
    EXPECT_EQ(before, renderer.GetDeviceResourceCount());
    EXPECT_TRUE(renderer.FindGroup(Group)->Items.empty());
}

} // namespace
