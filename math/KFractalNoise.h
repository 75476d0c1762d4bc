#pragma once
// Seeded one-dimensional fractal noise: a sum of octaves of gradient noise,
// used by gameplay for smooth random motion (the camera shake).
//
// - Tables come from the platform generator: Initialize() reseeds it with the
//   generator's seed (KPlatform::Srand), so creating or reseeding a generator
//   also changes what later KPlatform::Rand() calls elsewhere return. Two
//   generators with the same seed build identical tables.
// - One octave is 0 at every integer coordinate, continuous, and odd:
//   noise(-x) = -noise(x), because lattice indices are taken by absolute value.
// - Sampling never changes the generator, so it is safe from any thread once
//   built; building is not (it draws from the shared generator).
#include <cstdint>

struct KFractalNoiseParams {
    static constexpr int ModeSum = 0;          // plain octave sum
    static constexpr int ModeMultifractal = 1; // each octave weighted by the one before
    static constexpr int VariantSigned = 0;    // n
    static constexpr int VariantRidged = 1;    // 1 - |n|
    static constexpr int VariantBillow = 2;    // |n|

    int Mode = ModeMultifractal;
    int Variant = VariantSigned;
    float Gain = 2.0f;     // multifractal only
    float Offset = 0.75f;  // multifractal only
    float Exponent = 2.0f; // multifractal only
    float Persistence = 0.5f; // amplitude ratio between octaves
    float Lacunarity = 2.0f;  // frequency ratio between octaves
    int Octaves = 8;
    int StartOctave = 0;
};

class KFractalNoise {
public:
    static constexpr int TableSize = 256;

    // Default parameters, seed 0, tables built at once.
    KFractalNoise();
    virtual ~KFractalNoise() = default;

    // Takes new parameters and seed, then rebuilds the tables.
    void Set(const KFractalNoiseParams& params, uint32_t seed);

    // Reseeds the platform generator with the seed and rebuilds the tables: the
    // permutation first, then the gradients, from one run of draws.
    virtual void Initialize();

    // The octave sum at x; 0 when there are no octaves.
    float Sample(float x) const;
    // One octave of gradient noise at x.
    float Noise(float x) const;

    uint32_t Seed() const { return SeedValue; }
    const KFractalNoiseParams& Params() const { return Parameters; }
    const uint8_t* Permutation() const { return PermutationTable; }
    const float* Gradients() const { return GradientTable; }

protected:
    void BuildPermutation();
    void BuildGradients();

private:
    float StartFrequency() const;
    float FirstAmplitude() const;
    float OctaveSignal(float n, float previousSignal) const;

    uint32_t SeedValue = 0;
    KFractalNoiseParams Parameters;
    uint8_t PermutationTable[TableSize] = {};
    float GradientTable[TableSize] = {};
};
