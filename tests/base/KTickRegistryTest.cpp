/*
 * Checks the order in which the tick registry calls its targets and how long they stay registered.
 * Targets enter the lists of their mask when constructed and leave them when destroyed; a pass
 * makes them append to one shared log, which the tests compare whole. The fixture replaces the
 * registry and empties the log before each test.
 */
#include "base/KTickRegistry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_Calls;

class Recorder : public KTickTarget {
public:
    // The base constructor receives only the mask, so the priority is set after it has run.
    Recorder(const char* name, uint8_t mask, int priority) : KTickTarget(mask), Name(name) { SetPriority(priority); }
    void Update(float, int kind) override { g_Calls.push_back(Name + ".Update" + std::to_string(kind)); }
    void PostUpdate(float, int) override { g_Calls.push_back(Name + ".Post"); }
    std::string Name;
};

// Creates another target the first time it is updated, as a spawning entity does.
class Spawner : public Recorder {
public:
    using Recorder::Recorder;
    void Update(float dt, int kind) override
    {
        Recorder::Update(dt, kind);
        // Creates one child only; without the check each further update would replace it.
        if (!Child)
            Child = std::make_unique<Recorder>("child", KTickGameStep, 5);
    }
    std::unique_ptr<Recorder> Child;
};

class TickRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KTickRegistry::Destroy();
        g_Calls.clear();
    }
    // Targets local to a test body are destroyed before this runs, so they unregister while the
    // registry still exists.
    void TearDown() override { KTickRegistry::Destroy(); }
};

TEST_F(TickRegistryTest, RunsUpdatesInPriorityOrderThenPostUpdates)
{
    // Late is created first but has priority 3 against -1, so creation order cannot produce the
    // expected result. The third target is in another list and must not appear.
    Recorder late("late", KTickGameStep, 3), early("early", KTickGameStep, -1), other("frame", KTickFrame, 0);
    KTickRegistry::Instance().RunPass(KTickGameStep, 0.1f);
    std::vector<std::string> expected = {"early.Update2", "late.Update2", "early.Post", "late.Post"};
    EXPECT_EQ(expected, g_Calls);
}

TEST_F(TickRegistryTest, ATargetIsInEveryListOfItsMaskUntilDestroyed)
{
    {
        Recorder both("both", KTickGameStep | KTickFrame, 0);
        EXPECT_EQ(1, KTickRegistry::Instance().Count(KTickGameStep));
        EXPECT_EQ(1, KTickRegistry::Instance().Count(KTickFrame));
        EXPECT_EQ(0, KTickRegistry::Instance().Count(KTickEngineFrame));
    }
    EXPECT_EQ(0, KTickRegistry::Instance().Count(KTickGameStep));
    EXPECT_EQ(0, KTickRegistry::Instance().Count(KTickFrame));
}

TEST_F(TickRegistryTest, ATargetCreatedDuringAPassIsReachedInThatPass)
{
    Spawner spawner("spawner", KTickGameStep, 0);
    KTickRegistry::Instance().RunPass(KTickGameStep, 0.1f);
    // The child's priority of 5 puts it behind the spawner at 0, so the running pass still has it
    // ahead.
    std::vector<std::string> expected = {"spawner.Update2", "child.Update2", "spawner.Post", "child.Post"};
    EXPECT_EQ(expected, g_Calls);
}

TEST_F(TickRegistryTest, UnregisterRemovesOnlyTheFirstOccurrence)
{
    Recorder target("t", KTickEngineFrame, 0);
    // The constructor registered the target already, so this makes two entries, and one Unregister
    // must leave one.
    KTickRegistry::Instance().Register(KTickEngineFrame, &target); // registered twice
    KTickRegistry::Instance().Unregister(KTickEngineFrame, &target);
    EXPECT_EQ(1, KTickRegistry::Instance().Count(KTickEngineFrame));
}

} // namespace
