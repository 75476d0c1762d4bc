#include "platform/audio/KMasterLimiter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr float kAttackFactor = 2.0f; // the gain at most halves from one block to the next
// A reduction this small (under 0.01 dB) is let go, so the sum passes bit for
// bit again instead of approaching it forever.
constexpr float kNegligibleReduction = 0.001f;

float ReleaseKeep()
{
    // The share of the remaining reduction kept after one block.
    static const float keep =
        float(std::exp(-double(KMasterLimiter::BlockFrames) / (KMasterLimiter::ReleaseSeconds * 44100.0)));
    return keep;
}

} // namespace

// Needed[b]: the largest gain that keeps block b within the ceiling.
// Boundary[k]: the gain at block k's first frame (Boundary[blocks] ends the
// chunk). Forward: never above what either neighbouring block needs, and
// rising no faster than the release. Backward: falling no faster than the
// attack, by starting to fall earlier.
void KMasterLimiter::PlanGains(const int32_t* mix, int frames, int blocks)
{
    for (int b = 0; b < blocks; ++b) {
        const int first = b * BlockFrames;
        const int last = std::min(frames, first + BlockFrames);
        int32_t peak = 0;
        for (int i = first * 2; i < last * 2; ++i)
            peak = std::max(peak, std::abs(mix[i]));
        Needed[b] = peak > Ceiling ? float(Ceiling) / float(peak) : 1.0f;
    }
    Boundary[0] = std::min(Gain, Needed[0]);
    for (int k = 1; k <= blocks; ++k) {
        float released = 1.0f - (1.0f - Boundary[k - 1]) * ReleaseKeep();
        if (1.0f - released < kNegligibleReduction)
            released = 1.0f;
        float limit = std::min(released, Needed[k - 1]);
        if (k < blocks)
            limit = std::min(limit, Needed[k]);
        Boundary[k] = limit;
    }
    for (int k = blocks - 1; k >= 1; --k)
        Boundary[k] = std::min(Boundary[k], Boundary[k + 1] * kAttackFactor);
}

void KMasterLimiter::Process(const int32_t* mix, int16_t* out, int frames)
{
    frames = std::clamp(frames, 0, MaxFrames);
    const int blocks = (frames + BlockFrames - 1) / BlockFrames;
    PlanGains(mix, frames, blocks);
    for (int b = 0; b < blocks; ++b) {
        const int first = b * BlockFrames;
        const int last = std::min(frames, first + BlockFrames);
        const float from = Boundary[b];
        const float step = (Boundary[b + 1] - from) / float(BlockFrames);
        if (from == 1.0f && step == 0.0f) {
            for (int i = first * 2; i < last * 2; ++i)
                out[i] = int16_t(std::clamp(mix[i], -Ceiling, Ceiling));
            continue;
        }
        for (int i = first; i < last; ++i) {
            const float gain = from + step * float(i - first);
            for (int c = 0; c < 2; ++c) {
                const float value = std::nearbyint(float(mix[2 * i + c]) * gain);
                out[2 * i + c] = int16_t(std::clamp(value, float(-Ceiling), float(Ceiling)));
            }
        }
    }
    if (blocks > 0)
        Gain = Boundary[blocks];
}
