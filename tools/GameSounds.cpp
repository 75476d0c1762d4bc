/*
 * Builds each sound effect as a function of time and returns it as a WAV file in memory. A
 * generator hands a lambda to RenderEffect, which calls it once per sample and converts the
 * results. Pitched parts work in cycles of phase, and PluckEnvelope shapes their loudness. The
 * noisy effects keep filter state between samples, so they depend on being called in time order.
 */
#include "tools/GameSounds.h"

#include "tools/SoundSynth.h"

#include <cmath>

using namespace SoundSynth;

namespace {

// Runs the voice over seconds of mono samples; the voice takes t in seconds.
template <typename Voice>
std::vector<uint8_t> RenderEffect(double seconds, Voice voice)
{
    std::vector<int16_t> samples(size_t(seconds * SampleRate));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = ToSample(voice(double(i) / SampleRate));
    return WriteWav(samples, 1, SampleRate);
}

// Phase of a sweep from f0 to f1 over length seconds (exponential glide).
double SweepCycles(double t, double f0, double f1, double length)
{
    // The phase is the integral of f0 * exp(k * t); multiplying the momentary frequency by t would
    // bend the pitch away from the glide. f0 and f1 must be positive and differ, since k = 0
    // divides by zero. From 880 to 1320 over 0.09 s, k is about 4.5 and the sweep takes about 97.7
    // cycles.
    double k = std::log(f1 / f0) / length;
    return f0 * (std::exp(k * t) - 1.0) / k;
}

// White noise through a one-pole low-pass, in -1..1.
struct NoiseSource {
    ContentRandom& Random;
    double State = 0.0;
    double Next(double smoothing)
    {
        double white = double(Random.NextFloat()) * 2.0 - 1.0;
        // Moves a fraction of the way to the new value: a smaller fraction gives a deeper but also
        // quieter noise.
        State += (white - State) * smoothing;
        return State;
    }
};

} // namespace

bool GenerateMenuBlip(ContentRandom&, std::vector<uint8_t>& bytes, std::string&)
{
    bytes = RenderEffect(0.09, [](double t) {
        return 0.5 * PluckEnvelope(t, 0.004, 0.09) * Sine(SweepCycles(t, 880.0, 1320.0, 0.09));
    });
    return true;
}

bool GenerateLazarZap(ContentRandom&, std::vector<uint8_t>& bytes, std::string&)
{
    bytes = RenderEffect(0.35, [](double t) {
        double cycles = SweepCycles(t, 1900.0, 180.0, 0.35);
        return 0.35 * PluckEnvelope(t, 0.003, 0.35) * (0.6 * Square(cycles) + 0.4 * Sine(cycles * 2.0));
    });
    return true;
}

bool GenerateYesOmgCheer(ContentRandom& random, std::vector<uint8_t>& bytes, std::string&)
{
    NoiseSource crowd{random};
    const double notes[] = {523.25, 659.25, 783.99, 1046.5};
    bytes = RenderEffect(1.1, [&](double t) {
        double swell = PluckEnvelope(t, 0.25, 1.1);
        double voices = crowd.Next(0.2) * 0.45 * swell * (0.8 + 0.2 * Sine(t * 7.0));
        for (int i = 0; i < 4; ++i) {
            // Notes enter at 0, 0.12, 0.24 and 0.36 s, each shortened by its delay, so all end
            // together at 1.1 s.
            double start = 0.12 * i;
            voices += 0.18 * PluckEnvelope(t - start, 0.01, 1.1 - start) * Triangle(notes[i] * (t - start));
        }
        return voices;
    });
    return true;
}

bool GenerateBoomExplosion(ContentRandom& random, std::vector<uint8_t>& bytes, std::string&)
{
    NoiseSource rumble{random};
    bytes = RenderEffect(1.3, [&](double t) {
        double decay = std::exp(-3.2 * t) * PluckEnvelope(t, 0.002, 1.3);
        double thump = Sine(SweepCycles(t, 90.0, 28.0, 1.3)) * std::exp(-5.0 * t);
        return 0.9 * decay * (0.65 * rumble.Next(0.08) * 3.0 + 0.5 * thump);
    });
    return true;
}

bool GenerateCoinChime(ContentRandom&, std::vector<uint8_t>& bytes, std::string&)
{
    bytes = RenderEffect(0.45, [](double t) {
        double first = PluckEnvelope(t, 0.002, 0.09) * Square(987.77 * t);
        // Starts 10 ms before the first note ends, and 0.08 + 0.37 fills the 0.45 s exactly.
        double second = PluckEnvelope(t - 0.08, 0.002, 0.37) * Square(1318.51 * (t - 0.08));
        return 0.25 * (first + second);
    });
    return true;
}

bool GenerateWitherTone(ContentRandom&, std::vector<uint8_t>& bytes, std::string&)
{
    bytes = RenderEffect(1.2, [](double t) {
        double vibrato = 0.004 * Sine(6.0 * t);
        // Vibrato shifts the phase, by up to 0.004 * 820 = 3.28 cycles either way, six times a
        // second.
        double cycles = SweepCycles(t, 820.0, 110.0, 1.2) + vibrato * 820.0;
        return 0.4 * PluckEnvelope(t, 0.01, 1.2) * (0.7 * Triangle(cycles) + 0.3 * Sine(cycles * 0.5));
    });
    return true;
}
