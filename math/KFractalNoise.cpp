/*
 * Computes one-dimensional gradient noise summed over octaves, repeatable from a seed.
 * Construction and Set seed the platform generator and build both tables; Sample then only reads
 * them, passing the noise of each octave through OctaveSignal. The permutation must be drawn
 * before the gradients, since both come from one sequence. Seeding restarts the generator for its
 * other users too.
 */
#include "math/KFractalNoise.h"

#include "math/KScalar.h"
#include "platform/KPlatformRandom.h"

#include <cmath>
#include <cstdlib>
#include <utility>

KFractalNoise::KFractalNoise() { Initialize(); }

void KFractalNoise::Set(const KFractalNoiseParams& params, uint32_t seed)
{
    Parameters = params;
    SeedValue = seed;
    Initialize();
}

void KFractalNoise::Initialize()
{
    KPlatform::Srand(SeedValue);
    BuildPermutation();
    BuildGradients();
}

void KFractalNoise::BuildPermutation()
{
    for (int i = 0; i < TableSize; ++i)
        PermutationTable[i] = uint8_t(i);
    // Swapping keeps each value in the table exactly once, whatever is drawn. A draw of 16384
    // gives 128.
    for (int i = 0; i < TableSize; ++i) {
        // (r + 0.5) / 128 for r in 0..32767 stays below 256.
        const int j = int((float(KPlatform::Rand()) + 0.5f) * 256.0f / 32768.0f);
        std::swap(PermutationTable[i], PermutationTable[j]);
    }
}

void KFractalNoise::BuildGradients()
{
    for (float& gradient : GradientTable)
        gradient = (KPlatform::Rand() % 2 == 0) ? 1.0f : -1.0f;
}

float KFractalNoise::Noise(float x) const
{
    // From 2^23 on every float is a whole number, where the noise is exactly 0;
    // answering early keeps the lattice index inside int range. Infinity and NaN
    // come out as NaN, as the arithmetic would give them.
    if (!(std::fabs(x) < 8388608.0f))
        return x - x;

    const int truncated = int(x);
    // Rounds down: 2.5 gives i 2 and f 0.5, -2.5 gives i -3 and f 0.5. Zero and negative whole
    // numbers get f 1 instead of 0, where the blend below still yields 0.
    const int i = x > 0.0f ? truncated : truncated - 1;
    const float f = x - float(i);
    const float g0 = GradientTable[PermutationTable[std::abs(i) % TableSize]];
    const float g1 = GradientTable[PermutationTable[std::abs(i + 1) % TableSize]];
    const float d = g0 * f;
    // The fade runs from 0 to 1 with flat ends; at f 0.5 it is 0.125 * 4 = 0.5. With both
    // gradients 1 the result there is 0.5 + 0.5 * (-0.5 - 0.5) = 0.
    const float fade = f * f * f * (f * (6.0f * f - 15.0f) + 10.0f);
    return d + fade * (g1 * (f - 1.0f) - d);
}

float KFractalNoise::StartFrequency() const
{
    // lacunarity^start by repeated squaring; a negative start divides.
    const int start = Parameters.StartOctave;
    // Negated as unsigned, so the lowest int does not overflow. With lacunarity 2, a start of 5
    // multiplies 2 by 16 for 32, and -3 gives 1/8.
    unsigned int power = start < 0 ? 0u - unsigned(start) : unsigned(start);
    float base = Parameters.Lacunarity;
    float frequency = 1.0f;
    while (power != 0) {
        if (power & 1u)
            frequency *= base;
        base *= base;
        power >>= 1;
    }
    return start < 0 ? 1.0f / frequency : frequency;
}

// Needs at least one octave, which Sample checks first; with none the total would be 0.
// Persistence 0.5 over three octaves totals 0.875, so the amplitudes are about 0.571, 0.286 and
// 0.143.
float KFractalNoise::FirstAmplitude() const
{
    // Normalised so the amplitudes of all octaves add up to 1.
    float total = 0.0f;
    float term = 1.0f;
    for (int k = 1; k <= Parameters.Octaves; ++k) {
        term *= Parameters.Persistence;
        total += term;
    }
    return Parameters.Persistence / total;
}

float KFractalNoise::OctaveSignal(float n, float previousSignal) const
{
    const KFractalNoiseParams& p = Parameters;
    const int variant = p.Variant;
    if (p.Mode == KFractalNoiseParams::ModeSum) {
        if (variant == KFractalNoiseParams::VariantSigned)
            return n;
        if (variant == KFractalNoiseParams::VariantRidged)
            return 1.0f - std::fabs(n);
        if (variant == KFractalNoiseParams::VariantBillow)
            return std::fabs(n);
        return previousSignal;
    }
    if (p.Mode == KFractalNoiseParams::ModeMultifractal) {
        // The previous octave scales this one. Gain 2 and a previous signal of 0.3 give weight
        // 0.6; ridged with offset 1, n 0.25 and exponent 2 then gives 0.5625 * 0.6 = 0.3375.
        const float weight = KClamp(p.Gain * previousSignal, 0.0f, 1.0f);
        float signal = previousSignal;
        if (variant == KFractalNoiseParams::VariantSigned)
            signal = n + p.Offset;
        else if (variant == KFractalNoiseParams::VariantRidged)
            signal = p.Offset - std::fabs(n);
        else if (variant == KFractalNoiseParams::VariantBillow)
            signal = std::fabs(n) + p.Offset;
        return std::pow(signal, p.Exponent) * weight;
    }
    return previousSignal;
}

float KFractalNoise::Sample(float x) const
{
    if (Parameters.Octaves <= 0)
        return 0.0f;
    float frequency = StartFrequency();
    float amplitude = FirstAmplitude();
    // Starting at 1 makes the first multifractal weight the gain itself, clamped to 0..1.
    float signal = 1.0f;
    float result = 0.0f;
    for (int octave = 0; octave < Parameters.Octaves; ++octave) {
        signal = OctaveSignal(Noise(frequency * x), signal);
        result += amplitude * signal;
        frequency *= Parameters.Lacunarity;
        amplitude *= Parameters.Persistence;
    }
    return result;
}
