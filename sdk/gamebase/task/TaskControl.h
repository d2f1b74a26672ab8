// The plain task list: tasks keyed by a unique id, updated from the highest id down and drawn
// from the lowest up (the highest on top). A task may add, kill, suspend or re-id tasks of the
// control that is walking it, itself included: while a walk runs, entries are only marked and
// new ones wait in a pending list until the walk ends.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "sdk/gamebase/task/Task.h"

namespace VostGameSDK4th::GameBase {

class CTaskControl : public ITask {
 public:
  CTaskControl();
  // Kills every task; never from inside one of the control's own walks.
  ~CTaskControl() override;
  CTaskControl(const CTaskControl&) = delete;
  CTaskControl& operator=(const CTaskControl&) = delete;

  void Initialize() override {}
  void Update() override;
  void Draw() override;
  void Restore() override;
  void Suspend() override { SuspendAllTask(); }
  void Resume() override { ResumeAllTask(); }
  void Finalize() override {}
  void DrawCapture() override;

  virtual void Clear() { KillAllTask(); }
  // The task is made at once and initialized; false when the id is taken (the factory is
  // then not asked) or no task can be made.
  virtual bool AddTaskByFactory(int32_t kind, int32_t id, ITaskFactory* factory);
  // False for a null task or a taken id; `owned`: the control deletes the task when it goes.
  virtual bool AddTask(ITask* task, int32_t id, bool owned);
  // Finalize runs at once; inside a walk the task is released when the walk ends.
  virtual void KillTask(ITask* task);
  virtual void KillTaskById(int32_t id);
  virtual void KillAllTask();
  virtual bool IsExistTask(ITask* task);
  virtual bool IsExistTaskById(int32_t id);
  virtual ITask* GetTask(int32_t id);
  virtual bool ChangeTaskId(ITask* task, int32_t newId);
  // False when the new id is in use (the old one included); inside a walk the order changes
  // when the walk ends.
  virtual bool ChangeTaskIdById(int32_t id, int32_t newId);
  // 0 when no task of the control is `task`.
  virtual int32_t GetTaskId(ITask* task);
  virtual bool SuspendTask(ITask* task);
  virtual bool SuspendTaskById(int32_t id);
  virtual bool SuspendAllTask();
  virtual bool ResumeTask(ITask* task);
  // False when the task is not suspended.
  virtual bool ResumeTaskById(int32_t id);
  virtual bool ResumeAllTask();
  virtual bool IsSuspendTask(ITask* task);
  virtual bool IsSuspendTaskById(int32_t id);
  virtual bool SetPauseTask(ITask* task, bool pause);
  virtual bool SetPauseTaskById(int32_t id, bool pause);
  virtual bool SetPauseAllTask(bool pause);
  virtual bool SetHideTask(ITask* task, bool hide);
  virtual bool SetHideTaskById(int32_t id, bool hide);
  virtual bool SetHideAllTask(bool hide);
  virtual bool IsPauseTask(ITask* task);
  virtual bool IsPauseTaskById(int32_t id);
  virtual bool IsHideTask(ITask* task);
  virtual bool IsHideTaskById(int32_t id);
  virtual bool IsEmpty();
  virtual int32_t GetTaskCount();
  // Main list in id order, then the tasks entered during a walk; INVALID_TASK_ID past the end.
  virtual int32_t GetTaskIdByIndex(int32_t index);
  virtual bool DetachTask(ITask* task);
  // The control will no longer release the task.
  virtual bool DetachTaskById(int32_t id);
  virtual bool IsOwnedTask(ITask* task);
  virtual bool IsOwnedTaskById(int32_t id);

 private:
  // The first live entry with the id, or holding the task: main list first, then pending.
  TASK_INFO* _Find(int32_t id);
  TASK_INFO* _Find(ITask* task);
  template <class Key, class Act>
  bool _ActOn(Key key, Act act);
  TASK_INFO* _FirstLiveInListOrder(ITask* task);
  void _ForgetTask(TASK_INFO* entry);
  void _DrawWalk(void (ITask::*draw)());
  bool _Enter(TASK_INFO* entry);
  void _Kill(TASK_INFO* entry);
  // Runs `visit` on every live entry, main list first, then the pending list.
  template <class Visit>
  void _ForEachLive(Visit visit);
  void _ApplyPending();
  void _SortTaskList(size_t ordered);

  std::vector<TASK_INFO*> m_TaskList;     // descending ids whenever no walk runs
  std::vector<TASK_INFO*> m_PendingList;  // entered during a walk, in entry order
  int32_t m_WalkDepth;
  // False while an id changed inside a walk has left the main list out of order.
  bool m_IsSorted;
  // Every entry of both lists by its task, so that a task finds its own entry without a scan.
  std::unordered_multimap<ITask*, TASK_INFO*> m_EntriesByTask;
};

}  // namespace VostGameSDK4th::GameBase
