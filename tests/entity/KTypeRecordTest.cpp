// Type records: identifiers made from class names, IsA through the listed
// ancestors and nothing else.
#include "entity/KBasingComponent.h"
#include "entity/KControllerComponent.h"
#include "entity/KJumpComponent.h"
#include "tests/entity/EntityTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Asks objects for their type through IsA, GetTypeId and StaticTypeId and compares the answers
// with interned names. The ancestors a class answers to are those listed in its KILN_TYPE_RECORD,
// as in this controller, which names its whole chain up to KRTTIBase. The tests go on to reach an
// object through a base pointer and to rebuild the name table beneath the identifiers.
class TestController : public KControllerComponent {
    KILN_TYPE_RECORD(TestController, KControllerComponent, KComponent, KRTTIBase)
};

// Entities and components share KRTTIBase but neither answers to the other's class, and sibling
// components do not answer to each other.
TEST(TypeRecordTest, IsAAnswersForTheClassAndItsListedAncestorsOnly)
{
    KSpatialComponent spatial;
    TestController controller;
    KEntity entity;
    struct Case {
        const KRTTIBase* Object;
        KTypeId Type;
        bool Expected;
    } cases[] = {
        {&spatial, KSpatialComponent::StaticTypeId(), true},
        {&spatial, KComponent::StaticTypeId(), true},
        {&spatial, KRTTIBase::StaticTypeId(), true},
        {&spatial, KCameraComponent::StaticTypeId(), false},
        {&spatial, KEntity::StaticTypeId(), false},
        {&controller, TestController::StaticTypeId(), true},
        {&controller, KControllerComponent::StaticTypeId(), true},
        {&controller, KComponent::StaticTypeId(), true},
        {&controller, KRTTIBase::StaticTypeId(), true},
        {&controller, KDeleteComponent::StaticTypeId(), false},
        {&entity, KEntity::StaticTypeId(), true},
        {&entity, KRTTIBase::StaticTypeId(), true},
        {&entity, KComponent::StaticTypeId(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.Expected, c.Object->IsA(c.Type))
            << KNameText(c.Object->GetTypeId()) << " IsA " << KNameText(c.Type);
}

TEST(TypeRecordTest, TheIdIsTheInternedClassNameIgnoringCase)
{
    KRenderableComponent renderable;
    EXPECT_EQ(KName("KRenderableComponent"), renderable.GetTypeId());
    EXPECT_EQ(KName("krenderablecomponent"), KRenderableComponent::StaticTypeId());
    EXPECT_EQ(KName("KJumpComponent"), KJumpComponent::StaticTypeId());
    EXPECT_EQ(KName("KBasingComponent"), KBasingComponent::StaticTypeId());
    EXPECT_NE(KComponent::StaticTypeId(), KEntity::StaticTypeId());
}

// The static type here is KEntity, so the answer must come from the object itself through a
// virtual call.
TEST(TypeRecordTest, AnObjectReachedThroughABaseAnswersWithItsOwnClass)
{
    std::unique_ptr<KEntity> critter = std::make_unique<Critter>("c");
    EXPECT_EQ(KName("Critter"), critter->GetTypeId());
    EXPECT_TRUE(critter->IsA(KEntity::StaticTypeId()));
}

TEST(TypeRecordTest, IdsFollowTheNameTableWhenItIsCreatedAgain)
{
    // Asks for the identifier once before the table goes, so that one remembered from the old
    // table would be caught afterwards.
    ASSERT_EQ(KName("KEntity"), KEntity::StaticTypeId());
    KNameTable::Destroy();
    KEntity entity;
    EXPECT_EQ(KName("KEntity"), entity.GetTypeId());
    // Identifiers are valid only for the table that made them; the class and its ancestor list
    // must both resolve against the new one.
    EXPECT_TRUE(entity.IsA(KName("kentity")));
}

} // namespace
