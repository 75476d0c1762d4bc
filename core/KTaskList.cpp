/*
 * Owns heap-allocated tasks and, in each pass, updates those of one clock, giving a finished task
 * its Finish call before deleting it.
 */
#include "core/KTaskList.h"

namespace {
KTaskList* g_Instance = nullptr;
} // namespace

KTaskList& KTaskList::Instance()
{
    if (!g_Instance)
        g_Instance = new KTaskList();
    return *g_Instance;
}

bool KTaskList::Exists() { return g_Instance != nullptr; }

void KTaskList::Destroy()
{
    delete g_Instance;
    g_Instance = nullptr;
}

KTaskList::~KTaskList() { Clear(); }

void KTaskList::Add(KTask* task)
{
    if (task)
        Tasks.Add(task);
}

void KTaskList::UpdateTasks(KTaskClock clock, float time, float dt)
{
    int i = 0;
    while (i < Tasks.Count()) {
        KTask* task = Tasks[i];
        if (task->GetClock() != clock) {
            ++i;
            continue;
        }
        // A task already finished when its turn comes skips Update but still gets Finish.
        if (!task->IsFinished())
            task->Update(time, dt);
        if (!task->IsFinished()) {
            ++i;
            continue;
        }
        task->Finish();
        // The task may have added tasks while finishing; find it again before removing.
        Tasks.Remove(task);
        delete task;
    }
}

void KTaskList::Clear()
{
    while (!Tasks.IsEmpty()) {
        KTask* task = Tasks[Tasks.Count() - 1];
        // Taken off the list before Finish, so a nested Clear cannot meet it again; tasks added by
        // Finish are cleared by the same loop.
        Tasks.RemoveAt(Tasks.Count() - 1);
        task->Finish();
        delete task;
    }
}
