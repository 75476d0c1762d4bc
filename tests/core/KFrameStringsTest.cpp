/*
 * FormatTemp returns a pointer that the caller does not free: KFrameStrings keeps the text through
 * one Flush and releases it at the second. That delay lets another thread finish reading a string
 * while the main thread flushes. The tests destroy the shared instance before and after
 * themselves, so live counts start from nothing.
 */
#include "core/KFrameStrings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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
    // Long enough to show that the text is not cut to a small fixed buffer.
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

// A string is freed by the second flush after it was formatted, so the worker has at least one 200
// microsecond sleep in which to read it.
TEST_F(FrameStringsTest, OtherThreadsFormatWhileTheMainThreadFlushes)
{
    std::atomic<bool> stop{false};
    std::atomic<int> mismatches{0};
    std::thread worker([&] {
        for (int i = 0; i < 20000 && !stop; ++i) {
            const char* text = FormatTemp("worker %d", i);
            if (std::string(text) != "worker " + std::to_string(i))
                ++mismatches;
        }
    });
    // Frames of 200 microseconds: far shorter than a real frame, far longer
    // than formatting and reading one string.
    for (int frame = 0; frame < 500; ++frame) {
        KFrameStrings::Instance().Flush();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    stop = true;
    // The join comes before the result is read and before TearDown destroys the instance the
    // worker uses.
    worker.join();
    EXPECT_EQ(0, mismatches.load());
}

} // namespace
