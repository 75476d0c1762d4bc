#pragma once
// The counters every "against its floor" benchmark prints: the pooled mean
// and p99 of each side and their ratios. A benchmark with a second floor
// names its counters with a prefix ("bare_floor_mean_ms", "bare_mean_ratio").
#include "core/KFrameStatistics.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

inline void KReportAgainstFloor(benchmark::State& state, const std::string& side, std::vector<float> sideMs,
                                std::vector<float> floorMs, const std::string& prefix = "")
{
    if (sideMs.empty() || floorMs.empty()) {
        state.SkipWithError("no GL device");
        return;
    }
    const KFrameStatistics measured = KComputeFrameStatistics(std::move(sideMs));
    const KFrameStatistics floor = KComputeFrameStatistics(std::move(floorMs));
    state.counters[side + "_mean_ms"] = measured.MeanMs;
    state.counters[side + "_p99_ms"] = measured.P99Ms;
    state.counters[prefix + "floor_mean_ms"] = floor.MeanMs;
    state.counters[prefix + "floor_p99_ms"] = floor.P99Ms;
    state.counters[prefix + "mean_ratio"] = measured.MeanMs / floor.MeanMs;
    state.counters[prefix + "p99_ratio"] = measured.P99Ms / floor.P99Ms;
}
