// An entity drawn through its render instance: the renderer asks the entity,
// as the instance's delegate, for the instance's parameters.
#include "entity/KEntityList.h"
#include "tests/entity/EntityTestSupport.h"
#include "tests/render/EffectTestSupport.h"

namespace {

// Differs from the glower's green, so one pixel tells whether the instance was drawn.
constexpr uint32_t kClear = 0xFF202020;

// Paints its instance in its own colour and remembers who asked.
class Glower : public Critter {
public:
    Glower(KDrawItem* mesh, KNameId group) : Critter("glower", true, group)
    {
        // The base gets the same group, because its destructor destroys the renderable's instances
        // by that group.
        Instance = Renderable->AddInstance(mesh, this, group);
    }
    bool FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller) override
    {
        static const KFixedName colour("instanceColor");
        // Other parameters go to the base and are not recorded, so Callers holds only requests for
        // the colour.
        if (param.GetName() != colour)
            return KParamSource::FillParameter(param, passName, caller);
        Callers.push_back(caller);
        param.SetVector(Colour.x, Colour.y, Colour.z, Colour.w);
        return true;
    }
    KRenderInstance* Instance = nullptr;
    KVector4 Colour{0.0f, 1.0f, 0.0f, 1.0f};
    std::vector<KParamSource*> Callers;
};

class EntityDrawTest : public EffectTest {
protected:
    void SetUp() override
    {
        EffectTest::SetUp();
        KRenderer& renderer = KRenderer::Instance();
        Target = MakeTarget("Target");
        KRenderPass& pass = *renderer.CreatePass(KName("Pass"));
        renderer.AppendTarget(pass, Target);
        // Clearing each frame keeps an earlier frame's green from showing through when nothing is
        // drawn.
        pass.ClearColorOn = true;
        pass.ClearColor = kClear;
        Group = renderer.CreateGroup(KName("World Objects"));
        renderer.AttachGroup(pass, *Group);
    }
    void TearDown() override
    {
        // Entities is a member and would outlive this function; its entities must destroy their
        // instances while the group still exists.
        Entities.DestroyAll();
        KRenderer::Instance().ClearAllPasses();
        KRenderer::Instance().ClearAllGroups();
        EffectTest::TearDown();
        // Comes after the entities, which are tick targets themselves.
        KTickRegistry::Destroy();
    }
    KRenderTargetDesc* Target = nullptr;
    KRenderGroup* Group = nullptr;
    KEntityList Entities;
};

TEST_F(EntityDrawTest, AnEntityFillsItsInstanceAndHidesAndLeavesWithIt)
{
    // The material and mesh are locals, so the entity using them has to be gone before the test
    // returns.
    TestMaterial material("Params");
    CoverQuad mesh(&material);
    auto* glower = new Glower(&mesh, Group->Name);
    Entities.Add(glower);

    DrawFrame();
    EXPECT_EQ(0xFF00FF00, Pixel(*Target, 10, 10));
    ASSERT_FALSE(glower->Callers.empty());
    EXPECT_EQ(static_cast<KParamSource*>(glower->Instance), glower->Callers.front());

    Entities.SetVisible(false);
    DrawFrame();
    EXPECT_EQ(kClear, Pixel(*Target, 10, 10));

    // Shown again first, so that the last clear frame proves the removal and not the hiding.
    Entities.SetVisible(true);
    glower->Deletion->Marked = true;
    // Destroys the glower, so the checks below look only at the group, the mesh and the target.
    Entities.SweepDeleted();
    EXPECT_TRUE(Group->Items.empty());
    EXPECT_EQ(0, mesh.ReferenceCount);
    DrawFrame();
    EXPECT_EQ(kClear, Pixel(*Target, 10, 10));
}

} // namespace
