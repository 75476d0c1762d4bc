#include "base/KFrameStrings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <string>
#include <thread>

namespace {

class FrameStringsTest : public ::testing::Test {
protected:
    void SetUp() override { KFrameStrings::Destroy(); }
    void TearDown() override { KFrameStrings::Destroy(); }
};

TEST_F(FrameStringsTest, FormatsLikePrintfAtAnyLength)
{
    EXPECT_STREQ("1.05.0042", FormatTemp("%d.%02d.%04d", 1, 5, 42));
    std::string big(5000, 'q');
    EXPECT_EQ(big, FormatTemp("%s", big.c_str()));
    EXPECT_STREQ("", FormatTemp("%s", ""));
}

TEST_F(FrameStringsTest, AStringOutlivesTheNextFlushAndIsFreedByTheOneAfter)
{
    const char* text = FormatTemp("frame %d", 1);
    KFrameStrings::Instance().Flush();
    EXPECT_STREQ("frame 1", text); // formatted before the flush, still valid
    EXPECT_EQ(1u, KFrameStrings::Instance().LiveCount());
    KFrameStrings::Instance().Flush();
    EXPECT_EQ(0u, KFrameStrings::Instance().LiveCount());
}

TEST_F(FrameStringsTest, AStringFormattedOnAnotherThreadSurvivesAFlushThatRacesIt)
{
    // Each round: the worker formats, the main thread flushes (the frame
    // boundary arriving at the worst moment), then the worker reads its string.
    constexpr int kRounds = 200;
    std::barrier<> step(2);
    std::atomic<int> mismatches{0};
    std::thread worker([&] {
        for (int i = 0; i < kRounds; ++i) {
            const char* text = FormatTemp("worker %d", i);
            step.arrive_and_wait();
            step.arrive_and_wait();
            if (std::string(text) != "worker " + std::to_string(i))
                ++mismatches;
        }
    });
    for (int i = 0; i < kRounds; ++i) {
        step.arrive_and_wait();
        KFrameStrings::Instance().Flush();
        step.arrive_and_wait();
    }
    worker.join();
    EXPECT_EQ(0, mismatches.load());
}

} // namespace

TEST_F(FrameStringsTest, FormattingOnAnotherThreadDuringTheTeardownTouchesNoFreedPool)
{
    // The teardown frees the pool while a worker formats; the worker's string
    // must land in a live pool (under ASan, a freed one is a report).
    constexpr int kRounds = 2000;
    std::atomic<bool> stop{false};
    std::atomic<int> formatted{0};
    std::thread worker([&] {
        while (!stop.load(std::memory_order_acquire)) {
            FormatTemp("worker %d", formatted.load());
            formatted.fetch_add(1);
        }
    });
    while (formatted.load() == 0)
        std::this_thread::yield();
    // Teardowns until the worker has formatted kRounds more strings among them
    // (bounded: a stalled worker ends the loop too).
    const int start = formatted.load();
    for (int i = 0; i < 100 * kRounds && formatted.load() - start < kRounds; ++i) {
        KFrameStrings::Instance().Flush();
        KFrameStrings::Destroy();
    }
    stop.store(true, std::memory_order_release);
    worker.join();
    EXPECT_GT(formatted.load(), 0);
}
