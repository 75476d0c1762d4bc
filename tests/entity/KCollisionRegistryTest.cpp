// The swept move through the registry: earliest contact first, passing
// objects listed once, blocking ones bending the rest of the move by the
// mover's response mode, and sweeps that end whatever the callbacks answer.
#include "entity/KCollisionBox.h"
#include "tests/entity/CollisionTestSupport.h"
#include "tests/math/KMathTestUtil.h"

#include <cmath>
#include <limits>

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Shows the mover whatever walls it was given.
class Walls : public KCollisionInstance {
public:
    bool GetShapes(KArray<KCollisionShape>& shapes, KCollisionInterface*) override
    {
        for (const KCollisionShape& shape : List)
            shapes.Add(shape);
        return true;
    }
    bool IsEnabled(int) override { return true; }
    void SetHitCallback(HitCallback) override {}
    HitCallback GetHitCallback() const override { return nullptr; }
    void SetBlocksCallback(BlocksCallback callback) override { OnBlocks = callback; }
    BlocksCallback GetBlocksCallback() const override { return OnBlocks; }
    void SetThirdCallback(ThirdCallback) override {}
    ThirdCallback GetThirdCallback() const override { return nullptr; }
    void SetTransformInterface(KTransformInterface*) override {}
    KTransformInterface* GetTransformInterface() const override { return nullptr; }
    void SetResponseMode(int32_t) override {}
    int32_t GetResponseMode() const override { return KResponseSlide; }

    std::vector<KCollisionShape> List;
    BlocksCallback OnBlocks = AlwaysBlocks;
};

class CollisionRegistryTest : public CollisionTest {
protected:
    bool Sweep(Body& mover, KVector3 to)
    {
        End = to;
        return KCollisionRegistry::Instance().Sweep(mover.Spatial->Current.Position, End, mover.Point, Contacts);
    }
    KVector3 End;
    KArray<KCollisionContact> Contacts;
};

TEST_F(CollisionRegistryTest, ObjectsJoinInOrderOnceAndLeaveKeepingTheOrder)
{
    Body& a = Make("a", {}, 1.0f);
    Body& b = Make("b", {}, 1.0f);
    Body& c = Make("c", {}, 1.0f);
    KCollisionRegistry& registry = KCollisionRegistry::Instance();
    registry.Add(b.Point);
    EXPECT_EQ(3, registry.Count());
    b.DeleteCollision();
    EXPECT_EQ(2, registry.Count());
    EXPECT_TRUE(registry.Contains(a.Point));
    EXPECT_TRUE(registry.Contains(c.Point));
    EXPECT_TRUE(a.Point->IsA(KCollisionInterface::StaticTypeId()));
    EXPECT_TRUE(a.Point->IsA(KCollisionInstance::StaticTypeId()));
    EXPECT_FALSE(a.Point->IsA(KCollisionBox::StaticTypeId()));
}

TEST_F(CollisionRegistryTest, APassingObjectIsListedOnceAndTheMoveEndsAtItsTarget)
{
    Body& shot = Make("shot", {0.0f, 0.0f, 0.0f}, 0.03125f);
    Make("fish", {0.5f, 0.0f, 0.0f}, 0.0625f);
    EXPECT_FALSE(Sweep(shot, {1.0f, 0.0f, 0.0f}));
    ASSERT_EQ(2, Contacts.Count());
    EXPECT_EQ(Bodies[1]->Point, Contacts[0].Other);
    EXPECT_NEAR(0.39125f, Contacts[0].Fraction, 1e-6f);
    ExpectNear(Contacts[0].Normal, {-1.0f, 0.0f, 0.0f});
    EXPECT_EQ(nullptr, Contacts[1].Other);
    EXPECT_EQ(kInf, Contacts[1].Fraction);
    ExpectNear(Contacts[1].Point, {1.0f, 0.0f, 0.0f});
    ExpectNear(End, {1.0f, 0.0f, 0.0f});
}

TEST_F(CollisionRegistryTest, NothingOnThePathAnswersTrueWithOnlyTheFinalEntry)
{
    Body& shot = Make("shot", {}, 0.1f);
    Make("aside", {0.5f, 3.0f, 0.0f}, 0.1f);
    EXPECT_TRUE(Sweep(shot, {1.0f, 0.0f, 0.0f}));
    ASSERT_EQ(1, Contacts.Count());
    ExpectNear(Contacts[0].Point, {1.0f, 0.0f, 0.0f});
}

struct ModeCase {
    int32_t Mode;
    KVector3 End;
};

TEST_F(CollisionRegistryTest, ABlockingObjectBendsTheRestOfTheMoveByTheMoversMode)
{
    // A move of (1, -1) into a floor at y = 0 facing +y, 0.5 below the start.
    KCollisionRegistry::Instance().SkinDistance = 0.0f;
    const ModeCase cases[] = {
        {KResponseStop, {0.5f, 0.0f, 0.0f}},
        {KResponseSlide, {1.0f, 0.0f, 0.0f}},
        {KResponseBounce, {1.0f, 0.5f, 0.0f}},
        // Any other mode keeps pressing on and wedges where it first touched.
        {7, {0.5f, 0.0f, 0.0f}},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.Mode);
        Bodies.clear();
        Body& mover = Make("mover", {0.0f, 0.5f, 0.0f}, 0.0f, c.Mode);
        Walls floor;
        floor.List = {KCollisionShape::WallSegment({5.0f, 0.0f, 0.0f}, {-5.0f, 0.0f, 0.0f})};
        EXPECT_FALSE(Sweep(mover, {1.0f, -0.5f, 0.0f}));
        ExpectNear(End, c.End);
        ASSERT_GE(Contacts.Count(), 2);
        EXPECT_EQ(&floor, Contacts[0].Other);
        ExpectNear(Contacts[0].Point, {0.5f, 0.0f, 0.0f});
    }
}

TEST_F(CollisionRegistryTest, TheSkinKeepsAStoppedMoverOffTheSurface)
{
    KCollisionRegistry::Instance().SkinDistance = 0.015f;
    Body& mover = Make("mover", {0.0f, 0.0f, 0.0f}, 0.0f, KResponseStop);
    Walls wall;
    wall.List = {KCollisionShape::WallSegment({1.0f, 1.0f, 0.0f}, {1.0f, -1.0f, 0.0f})};
    Sweep(mover, {2.0f, 0.0f, 0.0f});
    ExpectNear(End, {0.985f, 0.0f, 0.0f});
    // Pressing on from there gains nothing.
    mover.Spatial->Current.Position = End;
    Sweep(mover, {1.5f, 0.0f, 0.0f});
    ExpectNear(End, {0.985f, 0.0f, 0.0f});
}

TEST_F(CollisionRegistryTest, TheFifthBlockingContactWedgesTheMoverThere)
{
    KCollisionRegistry::Instance().SkinDistance = 0.0f;
    Body& mover = Make("mover", {0.5f, 0.0f, 0.0f}, 0.0f, KResponseBounce);
    // A corridor between x = 0 (facing +x) and x = 1 (facing -x).
    Walls corridor;
    corridor.List = {KCollisionShape::WallSegment({0.0f, -9.0f, 0.0f}, {0.0f, 9.0f, 0.0f}),
                     KCollisionShape::WallSegment({1.0f, 9.0f, 0.0f}, {1.0f, -9.0f, 0.0f})};
    Sweep(mover, {10.5f, 0.0f, 0.0f});
    // Bounces at x = 1, 0, 1, 0, and the fifth wall contact ends it at x = 1.
    ASSERT_EQ(6, Contacts.Count());
    ExpectNear(End, {1.0f, 0.0f, 0.0f});
}

TEST_F(CollisionRegistryTest, OfTwoObjectsMetAtOnceTheEarlierRegisteredIsReported)
{
    Body& mover = Make("mover", {0.0f, 0.0f, 0.0f}, 0.1f);
    Body& first = Make("first", {0.5f, 0.0f, 0.0f}, 0.1f);
    Body& second = Make("second", {0.5f, 0.0f, 0.0f}, 0.1f);
    first.Point->OnBlocks = AlwaysBlocks;
    second.Point->OnBlocks = AlwaysBlocks;
    Sweep(mover, {1.0f, 0.0f, 0.0f});
    ASSERT_GE(Contacts.Count(), 2);
    EXPECT_EQ(first.Point, Contacts[0].Other);
}

TEST_F(CollisionRegistryTest, AFastMoverStillMeetsAThinTargetItWouldJumpOver)
{
    Body& shot = Make("shot", {0.0f, 0.0f, 0.0f}, 0.01f);
    Body& target = Make("target", {5.0f, 0.004f, 0.0f}, 0.001f);
    EXPECT_FALSE(Sweep(shot, {100.0f, 0.0f, 0.0f}));
    ASSERT_EQ(2, Contacts.Count());
    EXPECT_EQ(target.Point, Contacts[0].Other);
}

TEST_F(CollisionRegistryTest, NaNOrInfiniteMovesMeetNothingAndNaNObjectsCannotBeHit)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Body& mover = Make("mover", {0.0f, 0.0f, 0.0f}, 0.1f);
    Body& lost = Make("lost", {0.5f, 0.0f, 0.0f}, 0.1f);
    lost.Point->OnBlocks = AlwaysBlocks;
    lost.Spatial->Current.Position = {nan, 0.0f, 0.0f};
    EXPECT_TRUE(Sweep(mover, {1.0f, 0.0f, 0.0f}));
    ExpectNear(End, {1.0f, 0.0f, 0.0f});

    lost.Spatial->Current.Position = {0.5f, 0.0f, 0.0f};
    for (KVector3 to : {KVector3{nan, 0.0f, 0.0f}, KVector3{kInf, 0.0f, 0.0f}, KVector3{1.0f, -kInf, 0.0f}}) {
        EXPECT_TRUE(Sweep(mover, to));
        EXPECT_EQ(1, Contacts.Count());
    }
    mover.Spatial->Current.Position = {nan, nan, nan};
    EXPECT_TRUE(Sweep(mover, {1.0f, 0.0f, 0.0f}));
}

// Blocks one moment and not the next: without a bound the sweep would list
// the same object for ever.
bool g_Fickle = false;
bool FickleBlocks(KCollisionInterface*) { return g_Fickle = !g_Fickle; }

TEST_F(CollisionRegistryTest, ASweepEndsWhateverTheBlocksCallbackAnswers)
{
    // A mode that keeps the rest of the move presses on into the object.
    Body& mover = Make("mover", {0.0f, 0.0f, 0.0f}, 0.1f, 7);
    Body& fickle = Make("fickle", {0.5f, 0.0f, 0.0f}, 0.1f);
    fickle.Point->OnBlocks = FickleBlocks;
    // Not blocking when met, blocking when asked whether to skip it next pass.
    g_Fickle = true;
    Sweep(mover, {1.0f, 0.0f, 0.0f});
    EXPECT_EQ(KCollisionRegistry::kMaxContacts + 1, Contacts.Count());
}

// Deletes every other body's collision object while the sweep asks it.
std::vector<Body*> g_Doomed;
bool DeleteOthersWhenAsked(KCollisionInterface*)
{
    for (Body* body : g_Doomed)
        body->DeleteCollision();
    g_Doomed.clear();
    return true;
}

TEST_F(CollisionRegistryTest, ObjectsDeletedByACallbackDuringTheSweepAreNeverReachedAgain)
{
    Body& mover = Make("mover", {0.0f, 0.0f, 0.0f}, 0.1f);
    Body& killer = Make("killer", {0.5f, 0.0f, 0.0f}, 0.1f);
    Body& nearer = Make("nearer", {0.3f, 0.0f, 0.0f}, 0.05f);
    Body& later = Make("later", {0.9f, 0.0f, 0.0f}, 0.1f);
    killer.Point->OnBlocks = DeleteOthersWhenAsked;
    g_Doomed = {&nearer, &later, &mover};
    // nearer is met first, the killer's blocks question (asked of a listed
    // object on the next pass) deletes nearer, the mover and later.
    Sweep(mover, {2.0f, 0.0f, 0.0f});
    EXPECT_EQ(1, KCollisionRegistry::Instance().Count());
    for (const KCollisionContact& contact : Contacts)
        EXPECT_TRUE(contact.Other == nullptr || contact.Other == killer.Point);
    EXPECT_EQ(nullptr, Contacts[0].Other);
}

TEST_F(CollisionRegistryTest, ABoxShowsItsFacesGrownByTheMoversRadius)
{
    KCollisionRegistry::Instance().SkinDistance = 0.0f;
    Body& mover = Make("mover", {-2.0f, 0.0f, 0.0f}, 0.25f, KResponseStop);
    KSpatialComponent boxSpatial;
    KCollisionBox box;
    box.Transform = &boxSpatial.Transform;
    box.HalfWidth = box.HalfHeight = 0.5f;
    box.OnBlocks = AlwaysBlocks;
    Sweep(mover, {0.0f, 0.0f, 0.0f});
    ExpectNear(End, {-0.75f, 0.0f, 0.0f});
    ASSERT_EQ(2, Contacts.Count());
    ExpectNear(Contacts[0].Normal, {-1.0f, 0.0f, 0.0f});
}

} // namespace
