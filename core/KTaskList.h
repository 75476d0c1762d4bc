#pragma once
// The task list: owned, short-lived jobs (fades, delayed actions) updated on the
// frame clock or the game clock. A task that reports finished is given Finish,
// deleted and removed; the walk continues with the task that took its place.
#include "base/KArray.h"

enum class KTaskClock : int { Frame = 0, Game = 1 };

class KTask {
public:
    explicit KTask(KTaskClock clock) : Clock(clock) {}
    virtual ~KTask() = default;
    virtual void Update(float time, float dt) = 0;
    virtual void Finish() {}

    KTaskClock GetClock() const { return Clock; }
    bool IsFinished() const { return Finished; }

protected:
    void SetFinished() { Finished = true; }

private:
    KTaskClock Clock;
    bool Finished = false;
};

class KTaskList {
public:
    static KTaskList& Instance();
    static bool Exists();
    static void Destroy();
    ~KTaskList();

    // Takes ownership.
    void Add(KTask* task);
    void UpdateFrameTasks(float time, float dt) { UpdateTasks(KTaskClock::Frame, time, dt); }
    void UpdateTickTasks(float time, float dt) { UpdateTasks(KTaskClock::Game, time, dt); }
    // Finishes and deletes every task.
    void Clear();
    int Count() const { return Tasks.Count(); }

private:
    void UpdateTasks(KTaskClock clock, float time, float dt);
    KArray<KTask*> Tasks;
};
