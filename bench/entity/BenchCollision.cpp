// The collision work of one game step at the game's scale: 60 fish circling
// toward the player and 8 shots flying through them, every mover swept
// against every registered object (quadratic by design, no partitioning).
// allocs/step shows that a steady step allocates nothing once the shape and
// contact lists have grown. With general_path:1 every object is a subclass of
// the collision point, which the registry sweeps through its shapes as it
// does any object it does not know: the step as it cost before plain points
// had a path of their own, with the same contacts.
#include "bench/support/KAllocCounter.h"
#include "entity/KCollisionComponent.h"
#include "entity/KCollisionPoint.h"
#include "entity/KCollisionRegistry.h"
#include "entity/KEntity.h"
#include "entity/KSpatialComponent.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kFish = 60, kShots = 8;
constexpr float kStep = 1.0f / 60.0f;

class GeneralPoint : public KCollisionPoint {};

class Mover : public KEntity {
public:
    Mover(KVector3 position, KVector3 velocity, float radius, int32_t mode, bool general)
    {
        Spatial = AddComponent<KSpatialComponent>();
        auto* point = general ? new GeneralPoint() : new KCollisionPoint();
        point->Radius = radius;
        point->ResponseMode = mode;
        point->Transform = &Spatial->Transform;
        AddComponent<KCollisionComponent>()->Object = point;
        Spatial->Current.Position = position;
        Spatial->Current.Velocity = velocity;
    }
    ~Mover() override { delete FindComponent<KCollisionComponent>()->Object; }
    KSpatialComponent* Spatial;
};

bool Scored(KCollisionInterface*, const KCollisionContact&) { return false; }
bool BlocksFish(KCollisionInterface* mover) { return mover && mover->IsA(KCollisionPoint::StaticTypeId()); }

} // namespace

static void CollisionStepOfTheGame(benchmark::State& state)
{
    const bool general = state.range(0) != 0;
    KCollisionRegistry::Destroy();
    std::vector<std::unique_ptr<Mover>> movers;
    for (int i = 0; i < kFish; ++i) {
        const float a = 0.1047f * float(i);
        movers.push_back(std::make_unique<Mover>(KVector3{1.0f + 0.15f * float(i), 0.4f * std::cos(a), 0.4f * std::sin(a)},
                                                 KVector3{-0.5f, 0.0f, 0.0f}, 1.0f / 32.0f, 2, general));
        static_cast<KCollisionPoint*>(movers.back()->FindComponent<KCollisionComponent>()->Object)->OnHit = Scored;
    }
    for (int i = 0; i < kShots; ++i) {
        movers.push_back(std::make_unique<Mover>(KVector3{0.0f, 0.05f * float(i), 0.0f}, KVector3{6.0f, 0.0f, 0.0f},
                                                 0.01f, 1, general));
        static_cast<KCollisionPoint*>(movers.back()->FindComponent<KCollisionComponent>()->Object)->OnBlocks =
            BlocksFish;
    }
    // Wraps every mover back into the tube so the scene stays the same.
    auto step = [&movers] {
        for (auto& mover : movers) {
            mover->Spatial->Integrate(kStep);
            KVector3& p = mover->Spatial->Current.Position;
            if (p.x < 0.0f || p.x > 10.0f)
                p.x = p.x < 0.0f ? 10.0f : 0.0f;
        }
    };
    step();
    const uint64_t allocations = KAllocationCount();
    for (auto _ : state) {
        step();
        benchmark::ClobberMemory();
    }
    state.counters["allocs/step"] =
        double(KAllocationCount() - allocations) / double(std::max<int64_t>(state.iterations(), 1));
    state.SetItemsProcessed(state.iterations() * (kFish + kShots));
    movers.clear();
    KCollisionRegistry::Destroy();
}
BENCHMARK(CollisionStepOfTheGame)->ArgName("general_path")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
