/*
 * Releases a task by the way it was made and nests its suspensions: after two raises only the
 * second lower calls Resume, and a further one returns false.
 */
#include "sdk/gamebase/task/Task.h"

namespace VostGameSDK4th::GameBase {

void DestroyTaskEntry(TASK_INFO* entry) {
  if (entry->owned) {
    if (entry->factory) {
      entry->factory->Release(entry->task);
    } else {
      delete entry->task;
    }
  }
  MemoryFree(entry);
}

void RaiseSuspendCount(TASK_INFO& entry) {
  if (++entry.suspendCount == 1) entry.task->Suspend();
}

bool LowerSuspendCount(TASK_INFO& entry) {
  if (entry.suspendCount <= 0) return false;
  if (--entry.suspendCount == 0) entry.task->Resume();
  return true;
}

}  // namespace VostGameSDK4th::GameBase
