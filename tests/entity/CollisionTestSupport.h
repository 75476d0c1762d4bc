/*
 * Bodies and the registry work through pointers: a point reads its place through its spatial
 * component's transform, and a callback handed only a collision object follows that transform back
 * to the entity. The log and the registry both outlive a single test. The fixture therefore resets
 * them before each test, and afterwards destroys the bodies ahead of the registry.
 */
#pragma once
// Bodies for the collision tests: an entity with a spatial component and a
// collision point (or any collision object) attached to it, torn down the way
// game entities are (collision object first). Hit and contact callbacks write
// to a shared log.
#include "entity/KCollisionComponent.h"
#include "entity/KCollisionPoint.h"
#include "entity/KCollisionRegistry.h"
#include "entity/KEntity.h"
#include "entity/KSpatialComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct CollisionLog {
    std::vector<std::string> Lines;
    static CollisionLog& Get()
    {
        static CollisionLog log;
        return log;
    }
};

class Body : public KEntity {
public:
    Body(const char* name, KVector3 position, float radius, int32_t mode = KResponseSlide) : Name(name)
    {
        Spatial = AddComponent<KSpatialComponent>();
        Collision = AddComponent<KCollisionComponent>();
        Point = new KCollisionPoint();
        Point->Radius = radius;
        Point->ResponseMode = mode;
        Point->Transform = &Spatial->Transform;
        Collision->Object = Point;
        Spatial->Current.Position = position;
    }
    // Runs before the base destructor, so the components are still there while the point goes.
    ~Body() override { DeleteCollision(); }

    void DeleteCollision()
    {
        delete Collision->Object;
        Collision->Object = nullptr;
        Point = nullptr;
    }

    static Body* Of(KCollisionInterface* object)
    {
        KTransformInterface* transform = object ? object->GetTransformInterface() : nullptr;
        // The cast holds only when the transform's owner is a Body; an object without a transform
        // gives null.
        return transform ? static_cast<Body*>(transform->GetOwner()->Owner) : nullptr;
    }

    std::string Name;
    KSpatialComponent* Spatial = nullptr;
    KCollisionComponent* Collision = nullptr;
    KCollisionPoint* Point = nullptr;
};

// A mover "shot" meeting "fish" logs "fish hit by shot". Both must belong to a Body.
inline bool LogHit(KCollisionInterface* mover, const KCollisionContact& contact)
{
    CollisionLog::Get().Lines.push_back(Body::Of(contact.Other)->Name + " hit by " + Body::Of(mover)->Name);
    return true;
}
inline bool AlwaysBlocks(KCollisionInterface*) { return true; }

class CollisionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KCollisionRegistry::Destroy();
        CollisionLog::Get().Lines.clear();
    }
    void TearDown() override
    {
        // A deleted point leaves the registry, so the bodies go while it still exists.
        Bodies.clear();
        KCollisionRegistry::Destroy();
    }
    Body& Make(const char* name, KVector3 position, float radius, int32_t mode = KResponseSlide)
    {
        // Held by pointer, so references returned earlier stay valid when the vector grows.
        Bodies.push_back(std::make_unique<Body>(name, position, radius, mode));
        return *Bodies.back();
    }
    static const std::vector<std::string>& Log() { return CollisionLog::Get().Lines; }

    std::vector<std::unique_ptr<Body>> Bodies;
};
