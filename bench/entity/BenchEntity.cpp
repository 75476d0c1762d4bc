// The entity work of one game step and one frame: 1000 entities integrated
// and interpolated, and a sweep that finds nothing to delete.
#include "entity/KDeleteComponent.h"
#include "entity/KEntity.h"
#include "entity/KEntityList.h"
#include "entity/KRenderableComponent.h"
#include "entity/KSpatialComponent.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kEntities = 1000;

// Shot-like entities: renderable, spatial and delete components, no drawing.
// Their spatial components, as the game's entities keep typed pointers to them.
std::vector<KSpatialComponent*> MakeSwarm(KEntityList& list)
{
    std::vector<KSpatialComponent*> spatials;
    for (int i = 0; i < kEntities; ++i) {
        auto* entity = new KEntity();
        entity->AddComponent<KRenderableComponent>();
        auto* spatial = entity->AddComponent<KSpatialComponent>();
        entity->AddComponent<KDeleteComponent>();
        spatial->Current.Velocity = {float(i % 7), 1.0f, -float(i % 3)};
        spatial->Current.Acceleration = {0.0f, 0.0f, -9.8f};
        list.Add(entity);
        spatials.push_back(spatial);
    }
    return spatials;
}

void BM_IntegrateAndInterpolateOneStep(benchmark::State& state)
{
    KEntityList list;
    std::vector<KSpatialComponent*> spatials = MakeSwarm(list);
    for (auto _ : state) {
        for (KSpatialComponent* spatial : spatials)
            spatial->Integrate(1.0f / 60.0f);
        for (KSpatialComponent* spatial : spatials)
            spatial->Interpolate(0.5f);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_IntegrateAndInterpolateOneStep)->Unit(benchmark::kMicrosecond);

void BM_SweepWithNothingMarked(benchmark::State& state)
{
    KEntityList list;
    MakeSwarm(list);
    for (auto _ : state) {
        list.SweepDeleted();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_SweepWithNothingMarked)->Unit(benchmark::kMicrosecond);

} // namespace
