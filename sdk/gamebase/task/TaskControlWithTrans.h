// Tasks in layers, so that the picture changes from one set of tasks to another through a
// screen transition. Between transitions the current layer runs and is drawn; tasks for the
// next picture wait in the next layer, leaving tasks in the leave list, and suspensions,
// resumptions and id changes can be recorded for the next transition. While a transition runs
// the old picture (the previous layer) and the new one are captured by the transition driver
// and blended by a level that advances once per update. A task is destroyed by the first
// garbage pass after no layer holds it. A full-screen motion blur is drawn over everything.
#pragma once

#include <cstdint>
#include <vector>

#include "sdk/base/math/Counter.h"
#include "sdk/gamebase/task/Task.h"
#include "sdk/graphics3d/transition/MotionBlur3D.h"
#include "sdk/graphics3d/transition/Transiter3D.h"

namespace VostGameSDK4th::GameBase {

struct TASK_INFO_EX : TASK_INFO {
  // How many layer lists hold the entry (twice in one list counts twice); 0: destroyed by the
  // next garbage pass.
  int32_t layerRefCount;
};

// A change recorded for the next transition; at most one per entry in each change list.
struct TRANS_CHANGE {
  TASK_INFO_EX* entry;
  int32_t suspendDelta;  // +1 per suspension, -1 per resumption
  bool hasNewId;
  int32_t newId;  // the last one recorded
};

class CTaskControlWithTrans : public ITask {
 public:
  using ITrans3DFactory = Base::Graphics::Graphics3D::ITrans3DFactory;
  using ITransiter3D = Base::Graphics::Graphics3D::ITransiter3D;
  using TaskLayer = std::vector<TASK_INFO_EX*>;

  CTaskControlWithTrans();
  // Destroys every task; never from inside one of the control's own walks.
  ~CTaskControlWithTrans() override;
  CTaskControlWithTrans(const CTaskControlWithTrans&) = delete;
  CTaskControlWithTrans& operator=(const CTaskControlWithTrans&) = delete;

  void Initialize() override {}
  void Update() override;
  void Draw() override;
  void Restore() override;
  void Suspend() override { SuspendAllTask(); }
  void Resume() override { ResumeAllTask(); }
  void Finalize() override {}
  void DrawCapture() override;

  void SetTransFactory(ITrans3DFactory* factory);
  // Ends the blur and a running transition and destroys every task at once; never from inside
  // one of the control's own walks.
  virtual void Clear();
  // The add operations fail for null tasks, ids a visible task has, and tasks that cannot be
  // made; a task is initialized at once. Next layer: neither updated nor drawn until the next
  // transition starts.
  virtual bool AddNextTaskByFactory(int32_t kind, int32_t id, ITaskFactory* factory);
  virtual bool AddNextTask(ITask* task, int32_t id, bool owned);
  virtual bool AddTaskByFactory(int32_t kind, int32_t id, ITaskFactory* factory);
  virtual bool AddTask(ITask* task, int32_t id, bool owned);
  // The task leaves at the next transition: it runs until then and is drawn in its old picture.
  virtual void KillTaskAtTrans(ITask* task);
  virtual void KillTaskAtTransById(int32_t id);
  // Out of the current and the next layer now; destroyed once no other layer holds it.
  virtual void KillTask(ITask* task);
  virtual void KillTaskById(int32_t id);
  virtual void KillAllTaskAtTrans();
  virtual void KillAllTask();
  virtual bool IsExistTask(ITask* task);
  virtual bool IsExistTaskById(int32_t id);
  virtual ITask* GetTask(int32_t id);
  virtual bool ChangeTaskIdAtTrans(ITask* task, int32_t newId);
  virtual bool ChangeTaskIdAtTransById(int32_t id, int32_t newId);
  // The new id is not checked; the layers are re-sorted at the next update or draw.
  virtual bool ChangeTaskId(ITask* task, int32_t newId);
  virtual bool ChangeTaskIdById(int32_t id, int32_t newId);
  virtual int32_t GetTaskId(ITask* task);
  virtual bool SuspendTaskAtTrans(ITask* task);
  virtual bool SuspendTaskAtTransById(int32_t id);
  virtual bool SuspendAllTaskAtTrans();
  virtual bool SuspendTask(ITask* task);
  virtual bool SuspendTaskById(int32_t id);
  virtual bool SuspendAllTask();
  virtual bool ResumeTaskAtTrans(ITask* task);
  virtual bool ResumeTaskAtTransById(int32_t id);
  virtual bool ResumeAllTaskAtTrans();
  virtual bool ResumeTask(ITask* task);
  virtual bool ResumeTaskById(int32_t id);
  virtual bool ResumeAllTask();
  // Suspended by its suspension count with the changes recorded for transitions counted in.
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
  // Current layer in its order, then the next layer; INVALID_TASK_ID past the end.
  virtual int32_t GetTaskIdByIndex(int32_t index);
  // Level 0..1024 over `frames` updates; false (and the layers switched at once) when the
  // driver cannot make the transition.
  virtual bool StartTrans(int32_t kind, int32_t frames);
  virtual void EndTrans();
  virtual bool IsTrans();
  // Level 0..255 over `fadeOutFrames` (-1: starts at 255), held `holdFrames`, back to 0 over
  // `fadeInFrames` (-1: ends at the end of the hold). `unused` is ignored.
  virtual bool StartFadeTrans(int32_t kind, int32_t unused, int32_t fadeOutFrames, int32_t holdFrames,
                              int32_t fadeInFrames);
  virtual bool SetMotionBlur(int32_t alpha);
  // The blur's opacity falls to 0 over `frames` updates; 0 or less stops it now.
  virtual void FadeMotionBlur(int32_t frames);
  virtual void StopMotionBlur();
  virtual bool IsMotionBlur();

  // Captures and draws the transitions through another driver from now on (null: the
  // control's own); the control does not own it.
  void SetTransiter(ITransiter3D* transiter);

 private:
  TASK_INFO_EX* _NewTask(ITask* task, int32_t id, bool owned);
  TASK_INFO_EX* _NewTaskByFactory(ITaskFactory* factory, int32_t kind, int32_t id);
  TASK_INFO_EX* _Initialized(TASK_INFO_EX* entry);
  bool _AddTo(TaskLayer& layer, TASK_INFO_EX* entry);
  void _CollectGarbage();
  void _DestroyAllTask();
  void _Destroy(const std::vector<TASK_INFO_EX*>& entries);
  bool _IsLeaving(const TASK_INFO_EX* entry) const;
  TaskLayer _Visible() const;
  template <class Key>
  TASK_INFO_EX* _FindVisible(Key key);
  template <class Key, class Act>
  bool _ForEachVisibleMatch(Key key, Act act);
  template <class Act>
  bool _ForEachVisible(Act act);
  template <class Key>
  void _KillAtTrans(Key key);
  template <class Key>
  void _Kill(Key key);
  TRANS_CHANGE& _PendingRecord(TASK_INFO_EX* entry);
  void _RecordSuspend(TASK_INFO_EX& entry);
  void _RecordResume(TASK_INFO_EX& entry);
  void _RecordIdChange(TASK_INFO_EX& entry, int32_t newId);
  int32_t _RecordedDelta(const TASK_INFO_EX* entry) const;
  template <class Key, class Test>
  bool _Is(Key key, Test test);
  bool _IsSuspended(const TASK_INFO_EX& entry) const;
  void _SwitchLayers();
  bool _CreateTransition(int32_t kind);
  void _StepLevel();
  void _SortLayers();
  bool _RunsThisFrame(const TASK_INFO_EX* entry) const;
  void _DrawLayer(const TaskLayer& layer, void (ITask::*draw)());
  void _DrawNewPicture();
  void _DrawTransition();

  int32_t m_FadeState;  // -1 none, 0 plain transition, 1 fading out, 2 holding, 3 fading in
  int32_t m_FadeOutFrames;
  int32_t m_HoldFrames;
  int32_t m_FadeInFrames;
  std::vector<TASK_INFO_EX*> m_AllTask;  // owns the entries, in creation order
  TaskLayer m_PrevLayer;                 // the old picture of a running transition
  TaskLayer m_CurrentLayer;
  TaskLayer m_NextLayer;
  TaskLayer m_LeaveList;
  std::vector<TRANS_CHANGE> m_PendingChange;  // for the next transition
  std::vector<TRANS_CHANGE> m_TransChange;    // of the running one, applied when it ends
  Base::Graphics::Graphics3D::CTransiter3D m_Transiter;
  bool m_IsTrans;
  Base::Math::CLinearCounter m_Level;
  Base::Graphics::Graphics3D::CMotionBlur3D m_MotionBlur;
  ITransiter3D* m_Driver;  // m_Transiter unless a caller chose another
};

}  // namespace VostGameSDK4th::GameBase
