// Matrix products and noise sampling: the per-entity and per-frame math of the
// render fills and the camera shake.
#include "math/KMath.h"

#include <benchmark/benchmark.h>

namespace {

// Times one product of a rotation and a perspective matrix. Both are built before the loop, so
// their setup is not counted.
void BM_MatrixMultiply(benchmark::State& state)
{
    KMatrix a, b, result;
    KQuaternion q = KQuaternionFromAxisAngle({1, 2, 3}, 0.7f);
    KMatrixRotationQuaternion(a, q);
    KMatrixPerspective(b, 1.0f, 1.5f, 0.1f, 100.0f, 1.5f);
    for (auto _ : state) {
        // The operands escape each round so the product cannot be hoisted.
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        benchmark::DoNotOptimize(KMatrixMultiply(result, a, b));
        // Makes the compiler treat escaped memory as read here, so each round's stores must be
        // carried out.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MatrixMultiply);

// What one entity's "wvpMat" fill costs: S * R(q) * T * view-projection.
void BM_WorldViewProjection(benchmark::State& state)
{
    KMatrix view, projection, viewProjection;
    KMatrixLookAt(view, {0, 0, 5}, {0, 0, 0}, {0, 1, 0});
    KMatrixPerspective(projection, 1.0f, 1.5f, 0.1f, 100.0f, 1.5f);
    // Built once outside the loop, so only the work repeated for each entity is timed.
    KMatrixMultiply(viewProjection, view, projection);
    KQuaternion orientation = KQuaternionFromAxisAngle({0, 1, 1}, 0.3f);
    for (auto _ : state) {
        benchmark::DoNotOptimize(orientation);
        benchmark::DoNotOptimize(viewProjection);
        KMatrix scale, rotation, translation, wvp;
        KMatrixScaling(scale, {1.0f, 2.0f, 1.0f});
        KMatrixRotationQuaternion(rotation, orientation);
        KMatrixTranslation(translation, {3.0f, 4.0f, -5.0f});
        // With row vectors the leftmost factor applies first, so this order scales, rotates, then
        // moves. Were the translation put before the scale, its y of 4 would be doubled to 8.
        KMatrixMultiply(wvp, scale, rotation);
        KMatrixMultiplyInPlace(wvp, translation);
        KMatrixMultiplyInPlace(wvp, viewProjection);
        benchmark::DoNotOptimize(wvp);
    }
}
BENCHMARK(BM_WorldViewProjection);

void BM_MatrixInverse(benchmark::State& state)
{
    KMatrix m, inverse;
    KMatrixPerspective(m, 1.0f, 1.5f, 0.1f, 100.0f, 1.5f);
    for (auto _ : state) {
        benchmark::DoNotOptimize(m);
        benchmark::DoNotOptimize(KMatrixInverse(inverse, m));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MatrixInverse);

void BM_QuaternionSlerp(benchmark::State& state)
{
    // The two quaternions' dot product is about 0.82 (cos 0.1 times cos 0.6), so the ends are
    // neither nearly equal nor in opposite hemispheres.
    const KQuaternion a = KQuaternionFromAxisAngle({1, 0, 0}, 0.2f);
    const KQuaternion b = KQuaternionFromAxisAngle({0, 1, 0}, 1.2f);
    float t = 0.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(KQuaternionSlerp(t, a, b));
        // Sweeps t from 0 to about 1 and starts over, so the figure averages some 1000 blend
        // positions instead of one.
        t = t < 1.0f ? t + 0.001f : 0.0f;
    }
}
BENCHMARK(BM_QuaternionSlerp);

void BM_NoiseOctave(benchmark::State& state)
{
    KFractalNoise noise;
    float x = 0.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(noise.Noise(x));
        // About 58 steps cover one unit of x, so successive samples lie close together.
        x += 0.0173f;
    }
}
BENCHMARK(BM_NoiseOctave);

// Argument: the mode. 0 is what the camera shake runs twice a frame.
void BM_NoiseSample8Octaves(benchmark::State& state)
{
    // Only Mode is overridden; the octave count comes from the defaults.
    KFractalNoiseParams params;
    params.Mode = int(state.range(0));
    KFractalNoise noise;
    noise.Set(params, 1234);
    float x = 0.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(noise.Sample(x));
        x += 0.0173f;
    }
}
BENCHMARK(BM_NoiseSample8Octaves)->Arg(0)->Arg(1);

} // namespace
