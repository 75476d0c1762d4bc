#pragma once
// KMasterLimiter: the mixer's master stage, from the voices' 32-bit sum to
// 16-bit output without clipping.
//
// The sum passes unchanged (bit for bit) while every sample stays within the
// ceiling, so music alone keeps its level. Where a block of the sum would pass
// the ceiling, a gain brings it under: the gain is continuous, a straight line
// within each block of BlockFrames from its value at the block's start to its
// value at the next block's start, and both ends are at most what the block
// needs, so no sample of the block passes the ceiling. Within a chunk the
// gain looks ahead: it starts falling up to a few blocks before a loud block
// (at most halving per block), and recovers with a time constant of
// ReleaseSeconds once the sum is quieter again.
//
// There is no delay line: output frame n is computed from input frame n, as
// before the stage existed. The one cost of that is the first block of a
// chunk, which the previous chunk could not see coming: if it needs less gain
// than the previous chunk ended on, the gain steps down at the chunk's first
// frame (the samples still never pass the ceiling).
//
// Used by the mixing side only (one thread at a time).
#include <cstdint>

class KMasterLimiter {
public:
    // About -0.2 dB below full scale: the largest sample the output ever holds.
    static constexpr int32_t Ceiling = 32000;
    static constexpr int BlockFrames = 64;
    static constexpr double ReleaseSeconds = 0.1;
    // The most frames one call takes.
    static constexpr int MaxFrames = 4096;

    // mix: frames interleaved stereo sums; out: frames interleaved stereo.
    void Process(const int32_t* mix, int16_t* out, int frames);
    // The gain at the end of the last chunk (1 when the stage is idle).
    float GetGain() const { return Gain; }

private:
    static constexpr int MaxBlocks = MaxFrames / BlockFrames;
    void PlanGains(const int32_t* mix, int frames, int blocks);

    float Gain = 1.0f;
    float Needed[MaxBlocks] = {};
    float Boundary[MaxBlocks + 1] = {};
};
