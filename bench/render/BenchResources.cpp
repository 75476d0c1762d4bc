// Load-time costs of the CPU side of textures and meshes: building the tube and
// sphere meshes (tangent frames included) and decoding a compressed texture in
// software, the reference path tests and screenshots compare against.
#include "render/formats/KDxtDecoder.h"
#include "render/resources/KMeshBuilders.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void BM_BuildSphere(benchmark::State& state)
{
    int slices = static_cast<int>(state.range(0));
    KMeshData mesh;
    for (auto _ : state) {
        KBuildSphere(slices, slices / 2, 1.0f, mesh);
        benchmark::DoNotOptimize(mesh.Streams.data());
    }
    state.counters["vertices"] = mesh.VertexCount;
}
BENCHMARK(BM_BuildSphere)->Arg(32)->Arg(128);

void BM_BuildTorus(benchmark::State& state)
{
    KMeshData mesh;
    for (auto _ : state) {
        KBuildTorus(64, 32, 0.61f, 1.0f, mesh);
        benchmark::DoNotOptimize(mesh.Streams.data());
    }
}
BENCHMARK(BM_BuildTorus);

void BM_DecodeDxt5(benchmark::State& state)
{
    const int side = 256;
    std::vector<uint8_t> blocks(KDxtLevelSize(KDxtFormat::Dxt5, side, side));
    for (size_t i = 0; i < blocks.size(); ++i)
        blocks[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
    std::vector<uint8_t> rgba;
    for (auto _ : state) {
        KDecodeDxtLevel(KDxtFormat::Dxt5, blocks.data(), blocks.size(), side, side, rgba);
        benchmark::DoNotOptimize(rgba.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * side * side * 4);
}
BENCHMARK(BM_DecodeDxt5);

} // namespace
