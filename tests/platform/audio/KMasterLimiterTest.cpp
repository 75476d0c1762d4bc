// The mixer's master stage: the sum passes untouched while it fits, and is
// brought under the ceiling smoothly, never clipped, when it does not.
#include "platform/audio/KMasterLimiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kChunk = 1024;

// Runs the whole sum through in chunks as the mixer does.
std::vector<int16_t> Limit(KMasterLimiter& limiter, const std::vector<int32_t>& mix)
{
    std::vector<int16_t> out(mix.size());
    const int frames = int(mix.size() / 2);
    for (int at = 0; at < frames; at += kChunk)
        limiter.Process(mix.data() + 2 * at, out.data() + 2 * at, std::min(kChunk, frames - at));
    return out;
}

std::vector<int32_t> Sine(int frames, double amplitude, double hz = 220.0)
{
    std::vector<int32_t> mix(size_t(frames) * 2);
    for (int i = 0; i < frames; ++i)
        mix[2 * size_t(i)] = mix[2 * size_t(i) + 1] =
            int32_t(std::lround(amplitude * std::sin(2.0 * 3.14159265358979 * hz * i / 44100.0)));
    return mix;
}

TEST(MasterLimiterTest, ASumWithinTheCeilingPassesBitForBit)
{
    KMasterLimiter limiter;
    std::vector<int32_t> mix = Sine(44100, 31999.0);
    std::vector<int16_t> out = Limit(limiter, mix);
    for (size_t i = 0; i < mix.size(); ++i)
        ASSERT_EQ(mix[i], out[i]) << i;
    EXPECT_EQ(1.0f, limiter.GetGain());
}

// Many voices at once: up to eight times full scale, with sudden onsets at
// chunk boundaries and inside chunks.
TEST(MasterLimiterTest, ManyVoicesNeverReachFullScale)
{
    struct Case {
        double Amplitude;
        int Onset;
    } cases[] = {{40000.0, 0}, {70000.0, 1024}, {262000.0, 1500}, {33000.0, 63}};
    for (const Case& c : cases) {
        KMasterLimiter limiter;
        std::vector<int32_t> mix(size_t(c.Onset) * 2, 0);
        std::vector<int32_t> loud = Sine(22050, c.Amplitude, 97.0);
        mix.insert(mix.end(), loud.begin(), loud.end());
        std::vector<int16_t> out = Limit(limiter, mix);
        int largest = 0;
        for (int16_t sample : out)
            largest = std::max(largest, std::abs(int(sample)));
        EXPECT_LE(largest, KMasterLimiter::Ceiling) << c.Amplitude;
        EXPECT_GT(largest, KMasterLimiter::Ceiling * 9 / 10) << c.Amplitude << ": loud stays loud";
    }
}

// The gain falls over a block, not at one sample, and comes back smoothly:
// measured on a constant sum, where output / input is the gain itself.
TEST(MasterLimiterTest, TheGainFallsAndRecoversSmoothly)
{
    KMasterLimiter limiter;
    const int frames = 66150;
    std::vector<int32_t> mix(size_t(frames) * 2, 8000);
    for (int i = 600; i < 4000; ++i) // a burst of four times the level, inside the first chunk
        mix[2 * size_t(i)] = mix[2 * size_t(i) + 1] = 64000;
    std::vector<int16_t> out = Limit(limiter, mix);
    double largestStep = 0.0;
    for (int i = 1; i < frames; ++i) {
        const double before = double(out[2 * size_t(i) - 2]) / double(mix[2 * size_t(i) - 2]);
        const double now = double(out[2 * size_t(i)]) / double(mix[2 * size_t(i)]);
        largestStep = std::max(largestStep, std::abs(now - before));
    }
    EXPECT_LT(largestStep, 0.02) << "the gain jumped";
    EXPECT_EQ(8000, out[2 * 50000]) << "the level is back a second later";
    EXPECT_LT(out[2 * 4100], 8000) << "and recovers gradually, not at once";
}

} // namespace
