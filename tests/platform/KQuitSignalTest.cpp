// Quit signals: the first asks the program to quit through its ordinary path;
// one that is not taken in time, or a second, ends the process at once. Each
// case runs in a child process of its own (a death test).
#include "platform/KPlatform.h"
#include "platform/KPlatformEvents.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

namespace {

class QuitSignalDeathTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(QuitSignalDeathTest, ASecondSignalEndsTheProcessAtOnce)
{
    EXPECT_EXIT(
        {
            KPlatform::Init();
            KPlatform::ResetQuitSignals();
            raise(SIGTERM);
            std::this_thread::sleep_for(std::chrono::seconds(1));
            raise(SIGINT);
            std::this_thread::sleep_for(std::chrono::seconds(30));
            std::exit(0);
        },
        ::testing::ExitedWithCode(128 + SIGINT), "a second quit signal");
}

// timeout(1) signals the program and its process group: one request that
// arrives twice at once. It quits through the ordinary path like one signal.
TEST_F(QuitSignalDeathTest, TheSameSignalDeliveredTwiceAtOnceCountsOnce)
{
    EXPECT_EXIT(
        {
            KPlatform::Init();
            KPlatform::ResetQuitSignals();
            raise(SIGTERM);
            raise(SIGTERM);
            KEvent event;
            bool quit = false;
            auto events = KCreateSdlEventQueue();
            while (events->Poll(event))
                quit = quit || event.Type == KEventType::Quit;
            std::exit(quit ? 7 : 1);
        },
        ::testing::ExitedWithCode(7), "");
}

// Loading (or anything stuck) never takes the signal: the grace runs out.
TEST_F(QuitSignalDeathTest, ASignalNotTakenInTimeEndsTheProcess)
{
    EXPECT_EXIT(
        {
            KPlatform::Init();
            KPlatform::ResetQuitSignals();
            raise(SIGTERM);
            std::this_thread::sleep_for(std::chrono::seconds(KPlatform::QuitGraceSeconds + 20));
            std::exit(0);
        },
        ::testing::ExitedWithCode(128 + SIGTERM), "not taken in time");
}

// Taken by the event queue, the signal becomes a quit event, and the grace
// no longer runs: the ordinary quit path has all the time it needs.
TEST_F(QuitSignalDeathTest, ASignalTakenByTheEventQueueLeavesTheQuitToTheProgram)
{
    EXPECT_EXIT(
        {
            KPlatform::Init();
            KPlatform::ResetQuitSignals();
            raise(SIGTERM);
            KEvent event;
            bool quit = false;
            auto events = KCreateSdlEventQueue();
            while (events->Poll(event))
                quit = quit || event.Type == KEventType::Quit;
            std::this_thread::sleep_for(std::chrono::seconds(KPlatform::QuitGraceSeconds + 1));
            std::exit(quit ? 7 : 1);
        },
        ::testing::ExitedWithCode(7), "");
}

} // namespace
