// Passes and groups drawn into targets and read back.
#include "tests/render/EffectTestSupport.h"

namespace {

// Colours are packed with alpha in the top byte, so 0xFFFF0000 is opaque red. kClear differs from
// the three paint colours: reading it back shows that the clear ran and that nothing was painted
// over it.
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kClear = 0xFF202020;

class RenderPassTest : public EffectTest {
protected:
    // Passes and groups are found by name when they exist already, so two calls with one group
    // name give two passes that draw the same items. Passes run in the order in which they are
    // made here, which the tests with two passes depend on.
    KRenderPass& Pass(const char* name, KRenderTargetDesc* target, const char* group)
    {
        KRenderer& renderer = KRenderer::Instance();
        KRenderPass& pass = *renderer.CreatePass(KName(name));
        // A null target leaves the pass's target list empty. That is not the same as appending a
        // null entry: an empty list leads to the default target, a null entry to the backbuffer.
        if (target)
            renderer.AppendTarget(pass, target);
        pass.ClearColorOn = true;
        pass.ClearColor = kClear;
        renderer.AttachGroup(pass, *renderer.CreateGroup(KName(group)));
        return pass;
    }
    void TearDown() override
    {
        // Passes and groups belong to the renderer singleton and would carry over to the next
        // test. They are cleared before the base class tears down, because clearing still needs
        // the renderer.
        KRenderer::Instance().ClearAllPasses();
        KRenderer::Instance().ClearAllGroups();
        EffectTest::TearDown();
    }
};

// One quad in one group is reached through two passes, so a single frame must record two draws:
// red from the material's default technique, green from the one set for Pass B.
TEST_F(RenderPassTest, AGroupInTwoPassesIsDrawnWithEachPassesTechnique)
{
    auto first = MakeTarget("First");
    auto second = MakeTarget("Second");
    Pass("Pass A", first, "Shared");
    KRenderPass& b = Pass("Pass B", second, "Shared");
    (void)b;
    TestMaterial material("Red");
    // The choice is keyed by the pass name. Pass A has no entry and falls back to "Red".
    material.SetPassTechnique("Pass B", "Green");
    CoverQuad quad(&material);
    KRenderer::Instance().AddItem(&quad, KName("Shared"));
    DrawFrame();
    EXPECT_EQ(kRed, Pixel(*first, 10, 10));
    EXPECT_EQ(kGreen, Pixel(*second, 10, 10));
    EXPECT_EQ(2u, quad.Draws.size());
}

// Values shared by the ten instances must be set once for the whole run and values of an instance
// once per draw, so the expected fill counts are 1 and 10.
TEST_F(RenderPassTest, TenInstancesFillTheRenderableOnceAndEachInstanceOnce)
{
    auto target = MakeTarget("Target");
    Pass("Pass", target, "Swarm");
    TestMaterial material("Params", KVector4{0.0f, 0.0f, 0.0f, 1.0f});
    CoverQuad quad(&material);
    quad.Colour = KVector4{0.0f, 0.0f, 0.5f, 0.0f};
    std::vector<std::unique_ptr<KRenderInstance>> instances;
    InstanceOwner owner;
    owner.Colour = KVector4{0.5f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 10; ++i) {
        instances.push_back(std::make_unique<KRenderInstance>(&quad));
        instances.back()->Delegate = &owner;
        KRenderer::Instance().AddItem(instances.back().get(), KName("Swarm"));
    }
    // Each instance holds one reference on the quad it was built from.
    EXPECT_EQ(10, quad.ReferenceCount);
    // The device's draw count is a running total, so the frame's share is the difference between
    // two readings.
    uint64_t draws = KRenderer::Instance().GetDevice()->GetDrawCount();
    DrawFrame();
    EXPECT_EQ(10u, KRenderer::Instance().GetDevice()->GetDrawCount() - draws);
    EXPECT_EQ(1, quad.Fills["renderableColor"]);
    EXPECT_EQ(1, material.Fills["tint"]);
    EXPECT_EQ(10, owner.Fills["instanceColor"]);
    EXPECT_EQ(10, owner.Fills["lightColor"]);
    // The effect declares this parameter with AutoGen false, so the owner is never asked for it.
    EXPECT_EQ(0, owner.Fills["untouched"]);
    // The tint adds no colour, so red comes from the instance alone and blue from the renderable
    // alone. 0.5 of 255 is 127.5, which may round either way, hence the tolerance of 1 around
    // 0x80.
    uint32_t pixel = Pixel(*target, 5, 5);
    EXPECT_NEAR(0x80, int((pixel >> 16) & 0xFF), 1); // instance red
    EXPECT_NEAR(0x80, int(pixel & 0xFF), 1);         // renderable blue
}

// Four entries cover the ways to be skipped: a hidden instance, an instance of a disabled
// renderable and a disabled item drop out, and only the shown instance is left. The quad records
// which instance it was drawn for, so the test can tell shown from hidden.
TEST_F(RenderPassTest, DisabledItemsRenderablesAndInvisibleInstancesAreSkipped)
{
    auto target = MakeTarget("Target");
    Pass("Pass", target, "Group");
    TestMaterial material("Red");
    CoverQuad visible(&material), disabledRenderable(&material), item(&material);
    KRenderInstance hidden(&visible), shown(&visible), onDisabled(&disabledRenderable);
    hidden.Visible = false;
    disabledRenderable.Enabled = false;
    item.Enabled = false;
    // The element type is spelled out because the list mixes pointers to two classes, from which a
    // plain braced list could not deduce one.
    for (KDrawItem* entry : std::initializer_list<KDrawItem*>{&hidden, &shown, &onDisabled, &item})
        KRenderer::Instance().AddItem(entry, KName("Group"));
    DrawFrame();
    ASSERT_EQ(1u, visible.Draws.size());
    EXPECT_EQ(&shown, visible.Draws[0]);
    EXPECT_TRUE(disabledRenderable.Draws.empty());
    EXPECT_TRUE(item.Draws.empty());
}

// The backbuffer turns red only if both rules hold: Scene has to land in the default target first,
// and Final then has to copy that target to the backbuffer.
TEST_F(RenderPassTest, APassWithoutTargetsDrawsIntoTheDefaultTargetAndANullEntryIntoTheBackbuffer)
{
    auto virtualBackbuffer = MakeTarget("__KILN_Virtual_Backbuffer");
    KRenderer::Instance().SetDefaultTarget(virtualBackbuffer);
    Pass("Scene", nullptr, "SceneGroup");
    KRenderPass& final = Pass("Final", nullptr, "FinalGroup");
    KRenderer::Instance().AppendTarget(final, nullptr);
    TestMaterial red("Red"), textured("Textured");
    CoverQuad scene(&red), copy(&textured);
    // The target is sampled as a texture under its registered name.
    copy.Texture = KName("__KILN_Virtual_Backbuffer");
    KRenderer::Instance().AddItem(&scene, KName("SceneGroup"));
    KRenderer::Instance().AddItem(&copy, KName("FinalGroup"));
    DrawFrame();
    EXPECT_EQ(kRed, Pixel(*virtualBackbuffer, 30, 20));
    std::vector<uint8_t> back(64 * 48 * 4);
    ASSERT_TRUE(KRenderer::Instance().ReadBack(KRenderer::Instance().GetSavedBackBuffer(), KNullName(), back.data(), back.size()));
    // Four bytes per pixel, stored blue, green, red, alpha. Pixel (30, 20) starts at (20 * 64 +
    // 30) * 4 = 5240, so red is byte 5242 and green byte 5241.
    EXPECT_EQ(0xFF, back[(20 * 64 + 30) * 4 + 2]); // red, sampled from the virtual backbuffer
    EXPECT_EQ(0x00, back[(20 * 64 + 30) * 4 + 1]);
    // The default target is a setting of the renderer, not of a pass, so the test undoes it
    // itself.
    KRenderer::Instance().SetDefaultTarget(nullptr);
}

// Both passes have clearing switched on by the helper, and the second one's group is empty. Only a
// clear by the overlay could therefore change the red pixel.
TEST_F(RenderPassTest, AFollowingPassWithTheSameTargetsNeitherClearsNorRebinds)
{
    auto target = MakeTarget("Target");
    Pass("Paint", target, "PaintGroup");
    KRenderPass& overlay = Pass("Overlay", target, "EmptyGroup");
    overlay.ClearColor = kBlue; // would wipe the red if it cleared
    TestMaterial red("Red");
    CoverQuad quad(&red);
    KRenderer::Instance().AddItem(&quad, KName("PaintGroup"));
    DrawFrame();
    EXPECT_EQ(kRed, Pixel(*target, 1, 1));
}

// The quad sits only in the disabled pass's group, so the clear colour must survive and no draw
// may be recorded.
TEST_F(RenderPassTest, TheFirstPassClearsAndADisabledPassIsSkipped)
{
    auto target = MakeTarget("Target");
    KRenderPass& first = Pass("First", target, "G1");
    KRenderPass& off = Pass("Off", target, "G2");
    off.Enabled = false;
    TestMaterial green("Green");
    CoverQuad quad(&green);
    KRenderer::Instance().AddItem(&quad, KName("G2"));
    DrawFrame();
    EXPECT_EQ(kClear, Pixel(*target, 3, 3));
    EXPECT_TRUE(quad.Draws.empty());
    (void)first;
}

// The viewport starts halfway across. The pixel at x = 10 lies outside it yet holds the clear
// colour, so the clear covers the whole target while drawing stays inside the viewport.
TEST_F(RenderPassTest, TheViewportIsTheFractionOfTheTarget)
{
    auto target = MakeTarget("Target");
    KRenderPass& pass = Pass("Half", target, "G");
    pass.ViewportX = 0.5f;
    pass.ViewportWidth = 0.5f;
    TestMaterial red("Red");
    CoverQuad quad(&red);
    KRenderer::Instance().AddItem(&quad, KName("G"));
    DrawFrame();
    EXPECT_EQ(kClear, Pixel(*target, 10, 10));
    EXPECT_EQ(kRed, Pixel(*target, 50, 10));
}

// Names ignore case, so "P" and "p" are one pass. Attaching again returns the same 0, adding an
// item again leaves one entry, and adding to a group that does not exist has no effect on the
// others.
TEST_F(RenderPassTest, CreatingAndAttachingTwiceChangesNothing)
{
    KRenderer& renderer = KRenderer::Instance();
    KRenderPass* pass = renderer.CreatePass(KName("P"));
    EXPECT_EQ(pass, renderer.CreatePass(KName("p")));
    KRenderGroup* group = renderer.CreateGroup(KName("G"));
    EXPECT_EQ(0, renderer.AttachGroup(*pass, *group));
    EXPECT_EQ(0, renderer.AttachGroup(*pass, *group));
    TestMaterial red("Red");
    CoverQuad quad(&red);
    renderer.AddItem(&quad, KName("G"));
    renderer.AddItem(&quad, KName("G"));
    renderer.AddItem(&quad, KName("Nowhere"));
    EXPECT_EQ(1u, group->Items.size());
    renderer.RemoveItem(&quad, KName("G"));
    EXPECT_TRUE(group->Items.empty());
}

TEST_F(RenderPassTest, TimedPassesReportTheirGpuTimeOnceEachAndOnlyWhenAsked)
{
    auto target = MakeTarget("Target");
    Pass("Drawn", target, "Quads");
    KRenderPass& off = Pass("Switched Off", target, "Quads");
    off.Enabled = false;
    TestMaterial material("Red");
    CoverQuad quad(&material);
    KRenderer& renderer = KRenderer::Instance();
    renderer.AddItem(&quad, KName("Quads"));

    // Times arrive one frame late, so two frames are needed here: after a single one an empty list
    // would prove nothing.
    DrawFrame();
    DrawFrame();
    EXPECT_TRUE(renderer.GetPassTimes().empty()) << "no timers unless asked for";

    renderer.SetPassTiming(true);
    for (int frame = 0; frame < 3; ++frame)
        DrawFrame();
    // Each frame reads the one before it: three frames give two results.
    ASSERT_EQ(2u, renderer.GetPassTimes().size());
    const KRenderer::PassTime& drawn = renderer.GetPassTimes()[0];
    EXPECT_EQ(2, drawn.Frames);
    EXPECT_GE(drawn.LastMs, 0.0f);
    EXPECT_GE(drawn.TotalMs, 0.0);
    // The disabled pass still has its place in the list, so times can be matched to passes by
    // index, but its count stays at 0.
    EXPECT_EQ(0, renderer.GetPassTimes()[1].Frames);

    // Switched off, a pass keeps its last time and counts no more frames.
    renderer.GetPasses()[0]->Enabled = false;
    // The first of these frames still collects the result of the third timed frame and raises the
    // count from 2 to 3. The second finds nothing new.
    DrawFrame();
    DrawFrame();
    EXPECT_EQ(3, renderer.GetPassTimes()[0].Frames);
    renderer.SetPassTiming(false);
}

} // namespace
