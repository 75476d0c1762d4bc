#pragma once
// Frame pacing figures of a timed run (KILN_QUIT_AFTER_FRAMES): what a person
// needs to see stutter, not only the average. Percentiles are the sample at
// index floor(n * p) of the sorted lengths, so p99 of 100 frames is the slowest.
#include <cstddef>
#include <string>
#include <vector>

struct KFrameStatistics {
    size_t Frames = 0;
    double MeanMs = 0.0;
    double P50Ms = 0.0;
    double P90Ms = 0.0;
    double P99Ms = 0.0;
    double MaxMs = 0.0;
    // Frames longer than twice the median: the ones a player sees as a hitch.
    size_t OverTwiceMedian = 0;
    // From the program's start to the end of the first frame; negative when unknown.
    double StartupMs = -1.0;
};

KFrameStatistics KComputeFrameStatistics(std::vector<float> frameMs);
// The first line keeps the format scripts already read ("frames: N, mean
// frame: X ms, p99 frame: Y ms"); the second adds the pacing, a third the
// start-up time when it is known.
std::string KFormatFrameStatistics(const KFrameStatistics& stats);

// One pass's share of the timed frames: its mean GPU-side time over the
// frames it was timed in.
struct KPassTimeLine {
    std::string Name;
    double MeanMs = 0.0;
    int Frames = 0;
};
// "pass <name>: X ms (N frames)" a line, in drawing order, under a heading;
// empty when no pass was timed (no timer queries on the device).
std::string KFormatPassTimes(const std::vector<KPassTimeLine>& passes);
