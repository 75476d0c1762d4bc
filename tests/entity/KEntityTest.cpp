// Components on an entity: added once per type, found by IsA, owned and
// deleted in the order added.
#include "entity/KControllerComponent.h"
#include "tests/entity/EntityTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Checks how an entity finds, refuses, ticks and deletes its components, using Critters and bare
// entities that live on the stack. The logged component classes write to the shared log from their
// destructors, which makes the order of teardown visible. Tests that look at destruction put the
// entity in an inner scope, so that it is gone before the log or the tick counts are read.
class LoggedController : public KControllerComponent {
    KILN_TYPE_RECORD(LoggedController, KControllerComponent, KComponent, KRTTIBase)
    ~LoggedController() override
    {
        // A sibling lookup while the entity is being torn down must not meet a dead component.
        EntityLog().push_back(Owner->FindComponent<KSpatialComponent>() ? "controller: spatial alive"
                                                                        : "controller: spatial gone");
    }
};

class LoggedSpatial : public KSpatialComponent {
    KILN_TYPE_RECORD(LoggedSpatial, KSpatialComponent, KComponent, KRTTIBase)
    ~LoggedSpatial() override { EntityLog().push_back("spatial deleted"); }
};

class EntityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Starts the registry from nothing, so the tick counts below are those of the test's own
        // entities.
        KTickRegistry::Destroy();
        EntityLog().clear();
    }
    void TearDown() override { KTickRegistry::Destroy(); }
};

TEST_F(EntityTest, AskingForAnyComponentFindsTheFirstOneAdded)
{
    Critter critter("c");
    // Any component IsA KComponent, so the search stops at the first one, which in a Critter is
    // the renderable.
    EXPECT_EQ(critter.Renderable, critter.FindComponent<KComponent>());
    EXPECT_EQ(critter.Spatial, critter.FindComponent<KSpatialComponent>());
    EXPECT_EQ(critter.Deletion, critter.FindComponent<KDeleteComponent>());
    EXPECT_EQ(&critter, critter.Spatial->Owner);
}

TEST_F(EntityTest, ASecondComponentOfATypeIsRefusedAndNothingIsAdded)
{
    Critter critter("c");
    int count = critter.GetComponentCount();
    EXPECT_EQ(nullptr, critter.AddComponent<KSpatialComponent>());
    // Refused for the same reason: an existing component already answers to KComponent.
    EXPECT_EQ(nullptr, critter.AddComponent<KComponent>());
    EXPECT_EQ(count, critter.GetComponentCount());
}

TEST_F(EntityTest, ASubclassCountsAsItsBaseForFindingAndAdding)
{
    KEntity entity;
    EXPECT_EQ(nullptr, entity.FindComponent<KControllerComponent>());
    LoggedSpatial* spatial = entity.AddComponent<LoggedSpatial>();
    ASSERT_NE(nullptr, spatial);
    EXPECT_EQ(spatial, entity.FindComponent<KSpatialComponent>());
    // The LoggedSpatial already answers to KSpatialComponent, so adding the base class counts as a
    // duplicate.
    EXPECT_EQ(nullptr, entity.AddComponent<KSpatialComponent>());
    LoggedController* controller = entity.AddComponent<LoggedController>();
    EXPECT_EQ(controller, entity.FindComponent<KControllerComponent>());
    EXPECT_EQ(nullptr, entity.FindComponent<KCameraComponent>());
}

// The spatial component was added first and dies first. When the controller's destructor then
// searches through Owner, the search must return null and not a pointer to the deleted sibling.
TEST_F(EntityTest, ComponentsAreDeletedWithTheEntityInTheOrderAdded)
{
    {
        KEntity entity;
        entity.AddComponent<LoggedSpatial>();
        entity.AddComponent<LoggedController>();
    }
    std::vector<std::string> expected = {"spatial deleted", "controller: spatial gone"};
    EXPECT_EQ(expected, EntityLog());
}

TEST_F(EntityTest, AnEntityIsTickedOnTheStepAndTheFrameUntilItIsDestroyed)
{
    {
        Critter critter("c");
        EXPECT_EQ(1, KTickRegistry::Instance().Count(KTickGameStep));
        EXPECT_EQ(1, KTickRegistry::Instance().Count(KTickFrame));
        EXPECT_EQ(0, KTickRegistry::Instance().Count(KTickEngineFrame));
    }
    EXPECT_EQ(0, KTickRegistry::Instance().Count(KTickGameStep));
    EXPECT_EQ(0, KTickRegistry::Instance().Count(KTickFrame));
}

// The player is registered third and gets its priority after registration, yet must lead both
// passes. Only the first log entry is checked, because the order among equal priorities is not
// fixed.
TEST_F(EntityTest, ThePriorityMinusOneEntityIsUpdatedFirstWhateverTheRegistrationOrder)
{
    Critter a("a"), b("b"), player("player"), c("c");
    player.SetPriority(-1);
    for (int kind : {int(KTickGameStep), int(KTickFrame)}) {
        // Each pass is judged alone: four critters, one line each.
        EntityLog().clear();
        KTickRegistry::Instance().RunPass(kind, 1.0f / 60.0f);
        ASSERT_EQ(4u, EntityLog().size());
        EXPECT_EQ("player.Update" + std::to_string(kind), EntityLog()[0]);
    }
}

} // namespace
