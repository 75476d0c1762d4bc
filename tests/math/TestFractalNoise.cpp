/*
 * Checks seeded one-dimensional noise from the bottom up: the permutation and gradient tables that
 * Set builds from a seed, then a single octave through Noise, then the configured octaves combined
 * by Sample. Expected octave sums are worked out from Noise itself under the same seed, so they
 * rely on the single-octave tests holding. Set reseeds the platform's shared random generator, so
 * it affects later draws anywhere in the program.
 */
#include "math/KFractalNoise.h"
#include "platform/KPlatformRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace {

using P = KFractalNoiseParams;

// Sets the mode and variant only; the rest keeps its defaults, so this sums eight octaves.
P GameplayParams()
{
    P p;
    p.Mode = P::ModeSum;
    p.Variant = P::VariantSigned;
    return p;
}

// With a single octave the normalising by total amplitude cancels out, and Sample shows the bare
// effect of the mode and variant.
P OneOctave(int mode, int variant)
{
    P p;
    p.Mode = mode;
    p.Variant = variant;
    p.Octaves = 1;
    return p;
}

// Takes a lattice index already wrapped to 0..255; callers reduce larger or negative coordinates
// themselves.
float Gradient(const KFractalNoise& noise, int lattice) { return noise.Gradients()[noise.Permutation()[lattice]]; }

} // namespace

// Runs without calling Set. Mode and variant are compared as plain numbers, so renumbering the
// constants fails here too.
TEST(MathFractalNoise, DefaultsAreMultifractalSeedZeroEightOctaves)
{
    const KFractalNoise noise;
    const P& p = noise.Params();
    EXPECT_EQ(noise.Seed(), 0u);
    EXPECT_EQ(p.Mode, 1);
    EXPECT_EQ(p.Variant, 0);
    EXPECT_EQ(p.Gain, 2.0f);
    EXPECT_EQ(p.Offset, 0.75f);
    EXPECT_EQ(p.Exponent, 2.0f);
    EXPECT_EQ(p.Persistence, 0.5f);
    EXPECT_EQ(p.Lacunarity, 2.0f);
    EXPECT_EQ(p.Octaves, 8);
    EXPECT_EQ(p.StartOctave, 0);
}

TEST(MathFractalNoise, TablesAreAPermutationAndUnitGradients)
{
    KFractalNoise noise;
    noise.Set(GameplayParams(), 4242);
    int seen[256] = {};
    for (int i = 0; i < 256; ++i)
        ++seen[noise.Permutation()[i]];
    // With 256 entries, each value seen exactly once means none is missing or repeated.
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(seen[i], 1) << "value " << i;

    int positive = 0;
    for (int i = 0; i < 256; ++i) {
        const float g = noise.Gradients()[i];
        ASSERT_TRUE(g == 1.0f || g == -1.0f);
        positive += g > 0.0f;
    }
    // Even odds would give about 128 positives with a standard deviation of 8, so these limits
    // only catch a badly lopsided table.
    EXPECT_GT(positive, 64);
    EXPECT_LT(positive, 192);
}

TEST(MathFractalNoise, SameSeedSameTablesAndSamples)
{
    KFractalNoise a, b, c;
    a.Set(GameplayParams(), 31337);
    KPlatform::Rand(); // whatever ran in between must not matter
    b.Set(GameplayParams(), 31337);
    c.Set(GameplayParams(), 31338);
    EXPECT_EQ(std::memcmp(a.Permutation(), b.Permutation(), 256), 0);
    EXPECT_EQ(std::memcmp(a.Gradients(), b.Gradients(), 256 * sizeof(float)), 0);
    EXPECT_NE(std::memcmp(a.Permutation(), c.Permutation(), 256), 0);
    for (float x = -20.0f; x < 20.0f; x += 0.37f)
        EXPECT_EQ(a.Sample(x), b.Sample(x)) << x;
}

TEST(MathFractalNoise, SeedingRestartsThePlatformGenerator)
{
    // The tables take 512 draws after seeding; the next draw anywhere follows them.
    KPlatform::Srand(99);
    for (int i = 0; i < 512; ++i)
        KPlatform::Rand();
    const int expected = KPlatform::Rand();

    KFractalNoise noise;
    noise.Set(GameplayParams(), 99);
    // Nothing may draw between Set and this call. A Set that took 511 or 513 numbers would leave
    // the generator one step away from the expected draw.
    EXPECT_EQ(KPlatform::Rand(), expected);
}

TEST(MathFractalNoise, OctaveIsZeroOnIntegersAndContinuousAcrossThem)
{
    KFractalNoise noise;
    noise.Set(GameplayParams(), 7);
    // Going to 300 on both sides crosses the wrap at 256. The slope at a lattice point is its
    // gradient, 1 or -1, so 1e-3 away the value is about 1e-3, within the 2e-3 allowed.
    for (int k = -300; k <= 300; ++k) {
        const float x = float(k);
        EXPECT_EQ(noise.Noise(x), 0.0f) << x;
        EXPECT_NEAR(noise.Noise(x - 1e-3f), 0.0f, 2e-3f) << x;
        EXPECT_NEAR(noise.Noise(x + 1e-3f), 0.0f, 2e-3f) << x;
    }
}

TEST(MathFractalNoise, OctaveAtHalfwayIsAQuarterOfTheGradientDifference)
{
    // At f = 0.5 the fade is 0.5, so noise = (g0 - g1) / 4 with g0 the lattice
    // point below x and g1 the one above, both indexed by absolute value.
    KFractalNoise noise;
    noise.Set(GameplayParams(), 2024);
    struct Case {
        float x;
        // Lattice indices after taking the absolute value and wrapping at 256. For -256.5 the
        // points are -257 and -256, which become 1 and 0.
        int below, above;
    } cases[] = {
        {0.5f, 0, 1}, {3.5f, 3, 4}, {255.5f, 255, 0}, {256.5f, 0, 1}, {-0.5f, 1, 0}, {-2.5f, 3, 2}, {-256.5f, 1, 0},
    };
    for (const Case& c : cases) {
        const float expected = 0.25f * (Gradient(noise, c.below) - Gradient(noise, c.above));
        EXPECT_FLOAT_EQ(noise.Noise(c.x), expected) << c.x;
    }
}

// Oddness follows from indexing by absolute value: negating x swaps the two neighbours and flips
// the sign of both offsets. The bound is met halfway between opposite gradients, where (1 - -1) /
// 4 = 0.5. The samples run to about 262, past one full turn of the table.
TEST(MathFractalNoise, OctaveIsOddAndBoundedByAHalf)
{
    KFractalNoise noise;
    noise.Set(GameplayParams(), 555);
    float largest = 0.0f;
    for (int i = 1; i < 20000; ++i) {
        const float x = float(i) * 0.0131f;
        const float n = noise.Noise(x);
        EXPECT_NEAR(noise.Noise(-x), -n, 1e-5f) << x;
        largest = std::max(largest, std::fabs(n));
    }
    EXPECT_LE(largest, 0.5f + 1e-6f);
    EXPECT_GT(largest, 0.3f); // not flat
}

TEST(MathFractalNoise, OctaveSumCombinesOctavesAsConfigured)
{
    KFractalNoise noise;
    noise.Set(GameplayParams(), 1);
    // The reference octave. It must use the same seed as the instances configured in the loop
    // below, or the tables would differ.
    auto n = [&noise](float x) { return noise.Noise(x); };

    struct Case {
        const char* name;
        P params;
        std::function<float(float)> expected;
    };
    P two = GameplayParams();
    two.Octaves = 2;
    // The start octave sets the first frequency as a power of two: 2 samples at 4x, and -1 at
    // 0.5x.
    P startTwo = OneOctave(P::ModeSum, P::VariantSigned);
    startTwo.StartOctave = 2;
    P startMinusOne = OneOctave(P::ModeSum, P::VariantSigned);
    startMinusOne.StartOctave = -1;
    P multiTwo = OneOctave(P::ModeMultifractal, P::VariantSigned);
    multiTwo.Octaves = 2;
    P unknownMode = GameplayParams();
    unknownMode.Mode = 7;

    const Case cases[] = {
        {"one octave is the noise", OneOctave(P::ModeSum, P::VariantSigned), n},
        {"ridged", OneOctave(P::ModeSum, P::VariantRidged), [&](float x) { return 1.0f - std::fabs(n(x)); }},
        {"billow", OneOctave(P::ModeSum, P::VariantBillow), [&](float x) { return std::fabs(n(x)); }},
        // Amplitudes 0.5 and 0.25 over a total of 0.75.
        {"two octaves", two, [&](float x) { return n(x) * 2.0f / 3.0f + n(2.0f * x) / 3.0f; }},
        {"start octave 2", startTwo, [&](float x) { return n(4.0f * x); }},
        {"start octave -1", startMinusOne, [&](float x) { return n(0.5f * x); }},
        {"multifractal", OneOctave(P::ModeMultifractal, P::VariantSigned),
         [&](float x) { return (n(x) + 0.75f) * (n(x) + 0.75f); }},
        {"multifractal ridged", OneOctave(P::ModeMultifractal, P::VariantRidged),
         [&](float x) { return (0.75f - std::fabs(n(x))) * (0.75f - std::fabs(n(x))); }},
        {"multifractal billow", OneOctave(P::ModeMultifractal, P::VariantBillow),
         [&](float x) { return (std::fabs(n(x)) + 0.75f) * (std::fabs(n(x)) + 0.75f); }},
        {"multifractal weights the second octave by the first", multiTwo,
         [&](float x) {
             const float s1 = (n(x) + 0.75f) * (n(x) + 0.75f);
             // The second octave is weighted by gain 2 times the first signal, clamped to 0..1.
             // With n(x) = -0.5 and n(2x) = 0, s1 is 0.0625, w2 is 0.125, s2 is 0.0703 and the
             // result about 0.065.
             const float w2 = std::min(std::max(2.0f * s1, 0.0f), 1.0f);
             const float s2 = (n(2.0f * x) + 0.75f) * (n(2.0f * x) + 0.75f) * w2;
             return s1 * 2.0f / 3.0f + s2 / 3.0f;
         }},
        // The signal stays 1, so the normalised amplitudes add up to 1.
        {"unknown mode", unknownMode, [](float) { return 1.0f; }},
    };
    for (const Case& c : cases) {
        KFractalNoise configured;
        configured.Set(c.params, 1);
        for (float x : {-3.7f, -0.4f, 0.0f, 0.31f, 1.5f, 2.9f, 17.25f})
            EXPECT_NEAR(configured.Sample(x), c.expected(x), 1e-5f) << c.name << " at " << x;
    }
}

TEST(MathFractalNoise, NoOctavesGiveZero)
{
    // No octaves means no amplitude to normalise by, so the result has to be exactly 0 and not
    // 0/0. A negative count is treated as none.
    for (int octaves : {0, -3}) {
        P p = GameplayParams();
        p.Octaves = octaves;
        KFractalNoise noise;
        noise.Set(p, 5);
        EXPECT_EQ(noise.Sample(0.37f), 0.0f);
        EXPECT_EQ(noise.Sample(-12.5f), 0.0f);
    }
}

TEST(MathFractalNoise, GameplaySumStaysWithinAHalf)
{
    KFractalNoise noise;
    noise.Set(GameplayParams(), 8086);
    float largest = 0.0f;
    for (int i = 0; i < 20000; ++i) {
        const float s = noise.Sample(float(i) * 0.0071f - 50.0f);
        // A normalised sum is a weighted average of octaves, each within 0.5, so it can't exceed
        // that either. ASSERT stops at the first excess instead of reporting thousands.
        ASSERT_LE(std::fabs(s), 0.5f + 1e-5f);
        largest = std::max(largest, std::fabs(s));
    }
    EXPECT_GT(largest, 0.1f);
}

TEST(MathFractalNoise, FarCoordinatesAreSafe)
{
    // Beyond 2^23 every float is whole, where the noise is exactly 0; no lattice
    // index may overflow on the way (the sanitizer build checks that).
    KFractalNoise noise;
    noise.Set(GameplayParams(), 3);
    // The eighth octave multiplies x by 128, which still leaves the largest of these finite.
    for (float x : {8388608.0f, -8388609.0f, 1e10f, -3e30f, 1e30f})
        EXPECT_EQ(noise.Sample(x), 0.0f) << x;
    // The largest float with a fraction: its neighbours 8388607 and 8388608 wrap to 255 and 0.
    EXPECT_EQ(noise.Noise(8388607.5f), 0.25f * (Gradient(noise, 8388607 % 256) - Gradient(noise, 0)));
    EXPECT_TRUE(std::isnan(noise.Noise(INFINITY)));
    EXPECT_TRUE(std::isnan(noise.Sample(NAN)));
}
