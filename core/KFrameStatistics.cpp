/*
 * Reduces a run's frame lengths to pacing figures and turns those, and the times of single passes,
 * into report text. One ascending sort serves the percentiles, the maximum and the hitch count.
 */
#include "core/KFrameStatistics.h"

#include "base/KText.h"

#include <algorithm>

namespace {

// Needs a sorted, non-empty list, since size() - 1 would wrap on an empty one. The cap keeps a
// fraction of 1.0 inside the list. Four samples at 0.50 give index 2, the upper of the middle two.
double Percentile(const std::vector<float>& sorted, double fraction)
{
    size_t index = std::min(sorted.size() - 1, size_t(double(sorted.size()) * fraction));
    return double(sorted[index]);
}

} // namespace

KFrameStatistics KComputeFrameStatistics(std::vector<float> frameMs)
{
    KFrameStatistics stats;
    if (frameMs.empty())
        return stats;
    std::sort(frameMs.begin(), frameMs.end());
    double sum = 0.0;
    for (float ms : frameMs)
        sum += ms;
    stats.Frames = frameMs.size();
    stats.MeanMs = sum / double(frameMs.size());
    stats.P50Ms = Percentile(frameMs, 0.50);
    stats.P90Ms = Percentile(frameMs, 0.90);
    stats.P99Ms = Percentile(frameMs, 0.99);
    stats.MaxMs = double(frameMs.back());
    double hitch = 2.0 * stats.P50Ms;
    // The comparison is strict: for 10, 10, 10, 20, 21 the median is 10 and only 21 counts, not
    // the 20 that is exactly twice it.
    stats.OverTwiceMedian = size_t(frameMs.end() - std::upper_bound(frameMs.begin(), frameMs.end(), float(hitch)));
    return stats;
}

std::string KFormatPassTimes(const std::vector<KPassTimeLine>& passes)
{
    std::string text;
    for (const KPassTimeLine& pass : passes)
        if (pass.Frames > 0)
            text += KFormatString("pass %s: %.3f ms (%d frames)\n", pass.Name.c_str(), pass.MeanMs, pass.Frames);
    return text.empty() ? text : "GPU time of each pass:\n" + text;
}

std::string KFormatFrameStatistics(const KFrameStatistics& stats)
{
    std::string text = KFormatString("frames: %zu, mean frame: %.3f ms, p99 frame: %.3f ms\n"
                         "p50: %.3f ms, p90: %.3f ms, p99: %.3f ms, max: %.3f ms, over twice the median: %zu\n",
                         stats.Frames, stats.MeanMs, stats.P99Ms, stats.P50Ms, stats.P90Ms, stats.P99Ms, stats.MaxMs,
                         stats.OverTwiceMedian);
    if (stats.StartupMs >= 0.0)
        text += KFormatString("start-up: %.0f ms from the program's start to the first frame\n", stats.StartupMs);
    return text;
}
