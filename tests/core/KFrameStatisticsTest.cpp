/*
 * Turns lists of frame times in milliseconds into summary numbers and then into report text,
 * checking both stages. KComputeFrameStatistics accepts unsorted samples, and its result goes to
 * KFormatFrameStatistics; a start-up time is filled in between the two when it is known.
 * KFormatPassTimes is separate and works from named GPU pass records.
 */
#include "core/KFrameStatistics.h"

#include <gtest/gtest.h>

namespace {

// Expands pairs of count and milliseconds: {98, 1.0f}, {2, 5.0f} becomes 98 samples of 1 followed
// by 2 of 5.
std::vector<float> Repeated(std::initializer_list<std::pair<int, float>> runs)
{
    std::vector<float> samples;
    for (auto [count, ms] : runs)
        samples.insert(samples.end(), size_t(count), ms);
    return samples;
}

TEST(FrameStatistics, EvenFramesHaveNoHitches)
{
    std::vector<float> samples;
    // The samples go in from longest to shortest, so the percentiles come out right only if the
    // function sorts. In sorted order, counting from 0, P50 is entry 50, which holds 51; P90 is
    // entry 90 and P99 entry 99.
    for (int i = 100; i >= 1; --i)
        samples.push_back(float(i));
    KFrameStatistics stats = KComputeFrameStatistics(samples);
    EXPECT_EQ(stats.Frames, 100u);
    EXPECT_DOUBLE_EQ(stats.MeanMs, 50.5);
    EXPECT_DOUBLE_EQ(stats.P50Ms, 51.0);
    EXPECT_DOUBLE_EQ(stats.P90Ms, 91.0);
    EXPECT_DOUBLE_EQ(stats.P99Ms, 100.0);
    EXPECT_DOUBLE_EQ(stats.MaxMs, 100.0);
    EXPECT_EQ(stats.OverTwiceMedian, 0u);
}

TEST(FrameStatistics, CountsFramesLongerThanTwiceTheMedian)
{
    struct Case {
        std::vector<float> Samples;
        size_t OverTwiceMedian;
        double P99Ms;
    };
    // In the first case the median is 1, so the two frames of 5 exceed 2. In the third, entry 50
    // of 100 is already 3 and the limit is 6; a median of 1 would have counted 50 hitches.
    const Case cases[] = {
        {Repeated({{98, 1.0f}, {2, 5.0f}}), 2, 5.0},
        {Repeated({{99, 1.0f}, {1, 2.0f}}), 0, 2.0}, // exactly twice is no hitch
        {Repeated({{50, 1.0f}, {50, 3.0f}}), 0, 3.0}, // the median is the upper half's first
        {Repeated({{1, 7.0f}}), 0, 7.0},
    };
    for (const Case& c : cases) {
        KFrameStatistics stats = KComputeFrameStatistics(c.Samples);
        EXPECT_EQ(stats.OverTwiceMedian, c.OverTwiceMedian);
        EXPECT_DOUBLE_EQ(stats.P99Ms, c.P99Ms);
    }
}

TEST(FrameStatistics, FirstLineKeepsTheFormatScriptsRead)
{
    std::string text = KFormatFrameStatistics(KComputeFrameStatistics(Repeated({{10, 2.0f}})));
    EXPECT_EQ(text.substr(0, text.find('\n')), "frames: 10, mean frame: 2.000 ms, p99 frame: 2.000 ms");
    EXPECT_NE(text.find("over twice the median: 0\n"), std::string::npos);
}

TEST(FrameStatistics, StartupLineOnlyWhenKnown)
{
    KFrameStatistics stats = KComputeFrameStatistics(Repeated({{3, 1.0f}}));
    EXPECT_EQ(KFormatFrameStatistics(stats).find("start-up"), std::string::npos);
    stats.StartupMs = 420.4;
    EXPECT_NE(KFormatFrameStatistics(stats).find("start-up: 420 ms from the program's start to the first frame\n"), std::string::npos);
}

// An empty list has no entry to pick and no count to divide by, so it must give zeroes.
TEST(FrameStatistics, NoFramesGiveZeroes)
{
    KFrameStatistics stats = KComputeFrameStatistics({});
    EXPECT_EQ(stats.Frames, 0u);
    EXPECT_EQ(stats.MaxMs, 0.0);
}

// A pass with no timed frames is left out, and if none remains the heading goes too. The order is
// that of the input, not of the times.
TEST(FrameStatistics, PassTimesListTimedPassesInDrawingOrder)
{
    EXPECT_EQ("", KFormatPassTimes({}));
    EXPECT_EQ("", KFormatPassTimes({{"Never Timed", 0.0, 0}}));
    EXPECT_EQ("GPU time of each pass:\n"
              "pass Color Buffer Pass: 12.500 ms (10 frames)\n"
              "pass __KILN_Final_Pass: 0.250 ms (9 frames)\n",
              KFormatPassTimes({{"Color Buffer Pass", 12.5, 10}, {"Off", 0.0, 0}, {"__KILN_Final_Pass", 0.25, 9}}));
}

} // namespace
