/*
 * Follows tasks through KTaskList, which owns what is added to it and deletes it. An update runs
 * the tasks of one clock; a task that calls SetFinished gets Finish and is then deleted during the
 * same walk. The test tasks write each step to a shared log, so the tests can compare the exact
 * order.
 */
#include "core/KTaskList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Kept outside the tasks so that entries written by their destructors can still be read.
std::vector<std::string> g_Log;

// Finishes itself in the update that brings Left to 0; a count of 1 ends it on its first update.
class CountdownTask : public KTask {
public:
    CountdownTask(const char* name, KTaskClock clock, int updates) : KTask(clock), Name(name), Left(updates) {}
    ~CountdownTask() override { g_Log.push_back(Name + ".deleted"); }
    void Update(float, float) override
    {
        g_Log.push_back(Name + ".update");
        if (--Left <= 0)
            SetFinished();
    }
    void Finish() override { g_Log.push_back(Name + ".finish"); }
    std::string Name;
    int Left;
};

class TaskListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Destroyed before the log is cleared, so that deletions logged by leftover tasks do not
        // reach the test.
        KTaskList::Destroy();
        g_Log.clear();
    }
    void TearDown() override { KTaskList::Destroy(); }
};

// Task "a" is removed in the middle of the walk, and "b" must still get its update in the same
// call.
TEST_F(TaskListTest, AFinishedTaskIsFinishedDeletedAndTheWalkGoesOn)
{
    KTaskList& list = KTaskList::Instance();
    list.Add(new CountdownTask("a", KTaskClock::Frame, 1));
    list.Add(new CountdownTask("b", KTaskClock::Frame, 2));
    list.UpdateFrameTasks(0.0f, 0.016f);
    std::vector<std::string> expected = {"a.update", "a.finish", "a.deleted", "b.update"};
    EXPECT_EQ(expected, g_Log);
    EXPECT_EQ(1, list.Count());
}

TEST_F(TaskListTest, EachClockUpdatesOnlyItsOwnTasks)
{
    KTaskList& list = KTaskList::Instance();
    list.Add(new CountdownTask("frame", KTaskClock::Frame, 5));
    list.Add(new CountdownTask("game", KTaskClock::Game, 5));
    list.UpdateTickTasks(1.0f, 0.1f);
    std::vector<std::string> expected = {"game.update"};
    EXPECT_EQ(expected, g_Log);
}

TEST_F(TaskListTest, ClearFinishesAndDeletesEveryTask)
{
    KTaskList& list = KTaskList::Instance();
    list.Add(new CountdownTask("a", KTaskClock::Frame, 5));
    list.Add(new CountdownTask("b", KTaskClock::Game, 5));
    list.Clear();
    EXPECT_EQ(0, list.Count());
    // Two tasks with a finish and a deletion each make 4 entries; neither is updated, though both
    // had 5 updates left.
    EXPECT_EQ(4u, g_Log.size());
    EXPECT_EQ(1, std::count(g_Log.begin(), g_Log.end(), "a.finish"));
    EXPECT_EQ(1, std::count(g_Log.begin(), g_Log.end(), "b.deleted"));
}

} // namespace
