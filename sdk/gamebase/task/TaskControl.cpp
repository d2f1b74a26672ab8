#include "sdk/gamebase/task/TaskControl.h"

#include <algorithm>
#include <functional>

namespace VostGameSDK4th::GameBase {
namespace {

bool IsLive(const TASK_INFO* entry) { return !entry->killed; }

bool Runs(const TASK_INFO* entry) { return IsLive(entry) && entry->suspendCount == 0; }

// Marked first, so a Finalize that kills the task again does not finalize it twice.
void MarkKilled(TASK_INFO* entry) {
  if (!IsLive(entry)) return;
  entry->killed = true;
  entry->task->Finalize();
}

// What the per-task operations do to an entry; true when they acted.
bool Raise(TASK_INFO& entry) {
  RaiseSuspendCount(entry);
  return true;
}
bool Detach(TASK_INFO& entry) {
  entry.owned = false;
  return true;
}
auto Pause(bool pause) {
  return [pause](TASK_INFO& entry) {
    entry.pause = pause;
    return true;
  };
}
auto Hide(bool hide) {
  return [hide](TASK_INFO& entry) {
    entry.hide = hide;
    return true;
  };
}
bool IsSuspended(TASK_INFO& entry) { return entry.suspendCount != 0; }
bool IsOwned(TASK_INFO& entry) { return entry.owned; }

}  // namespace

CTaskControl::CTaskControl() : m_WalkDepth(0), m_IsSorted(true) {}

CTaskControl::~CTaskControl() { KillAllTask(); }

template <class Visit>
void CTaskControl::_ForEachLive(Visit visit) {
  ++m_WalkDepth;
  for (TASK_INFO* entry : m_TaskList) {
    if (IsLive(entry)) visit(*entry);
  }
  // Indexed: a visit may enter tasks, which join this list.
  for (size_t i = 0; i < m_PendingList.size(); ++i) {
    if (IsLive(m_PendingList[i])) visit(*m_PendingList[i]);
  }
  --m_WalkDepth;
}

void CTaskControl::Update() {
  _ApplyPending();
  ++m_WalkDepth;
  // The main list keeps its size while a walk runs: entries only get marked.
  for (TASK_INFO* entry : m_TaskList) {
    if (Runs(entry) && !entry->pause) entry->task->Update();
  }
  --m_WalkDepth;
  _ApplyPending();
}

void CTaskControl::Draw() { _DrawWalk(&ITask::Draw); }

void CTaskControl::DrawCapture() { _DrawWalk(&ITask::DrawCapture); }

void CTaskControl::_DrawWalk(void (ITask::*draw)()) {
  _ApplyPending();
  ++m_WalkDepth;
  for (auto it = m_TaskList.rbegin(); it != m_TaskList.rend(); ++it) {
    if (Runs(*it) && !(*it)->hide) ((*it)->task->*draw)();
  }
  --m_WalkDepth;
  _ApplyPending();
}

void CTaskControl::Restore() {
  _ForEachLive([](TASK_INFO& entry) { entry.task->Restore(); });
  _ApplyPending();
}

bool CTaskControl::AddTaskByFactory(int32_t kind, int32_t id, ITaskFactory* factory) {
  if (IsExistTaskById(id)) return false;
  return _Enter(NewTaskEntryByFactory<TASK_INFO>(factory, kind, id));
}

bool CTaskControl::AddTask(ITask* task, int32_t id, bool owned) {
  if (!task || IsExistTaskById(id)) return false;
  return _Enter(NewTaskEntry<TASK_INFO>(task, nullptr, id, owned));
}

bool CTaskControl::_Enter(TASK_INFO* entry) {
  if (!entry) return false;
  m_EntriesByTask.emplace(entry->task, entry);
  if (m_WalkDepth > 0) {
    m_PendingList.push_back(entry);
  } else {
    m_TaskList.push_back(entry);
    _SortTaskList(m_TaskList.size() - 1);
  }
  entry->task->Initialize();
  return true;
}

void CTaskControl::KillTask(ITask* task) {
  if (TASK_INFO* entry = _Find(task)) _Kill(entry);
}

void CTaskControl::KillTaskById(int32_t id) {
  if (TASK_INFO* entry = _Find(id)) _Kill(entry);
}

// With no walk running the entry goes at once.
void CTaskControl::_Kill(TASK_INFO* entry) {
  ++m_WalkDepth;
  MarkKilled(entry);
  --m_WalkDepth;
  _ApplyPending();
}

void CTaskControl::KillAllTask() {
  _ApplyPending();
  ++m_WalkDepth;
  // Tasks entered by a Finalize during this call stay.
  const size_t pendingBefore = m_PendingList.size();
  for (TASK_INFO* entry : m_TaskList) MarkKilled(entry);
  for (size_t i = 0; i < pendingBefore; ++i) MarkKilled(m_PendingList[i]);
  --m_WalkDepth;
  _ApplyPending();
}

bool CTaskControl::IsExistTask(ITask* task) { return _Find(task) != nullptr; }

bool CTaskControl::IsExistTaskById(int32_t id) { return _Find(id) != nullptr; }

ITask* CTaskControl::GetTask(int32_t id) {
  TASK_INFO* entry = _Find(id);
  return entry ? entry->task : nullptr;
}

bool CTaskControl::ChangeTaskId(ITask* task, int32_t newId) {
  TASK_INFO* entry = _Find(task);
  return entry && ChangeTaskIdById(entry->id, newId);
}

bool CTaskControl::ChangeTaskIdById(int32_t id, int32_t newId) {
  if (IsExistTaskById(newId)) return false;
  TASK_INFO* entry = _Find(id);
  if (!entry) return false;
  entry->id = newId;
  m_IsSorted = false;
  if (m_WalkDepth == 0) _SortTaskList(0);
  return true;
}

int32_t CTaskControl::GetTaskId(ITask* task) {
  TASK_INFO* entry = _Find(task);
  return entry ? entry->id : 0;
}

// The pointer and id forms of one operation: found or not, and what it does to the entry.
template <class Key, class Act>
bool CTaskControl::_ActOn(Key key, Act act) {
  TASK_INFO* entry = _Find(key);
  return entry && act(*entry);
}

bool CTaskControl::SuspendTask(ITask* task) { return _ActOn(task, Raise); }
bool CTaskControl::SuspendTaskById(int32_t id) { return _ActOn(id, Raise); }
bool CTaskControl::ResumeTask(ITask* task) { return _ActOn(task, LowerSuspendCount); }
bool CTaskControl::ResumeTaskById(int32_t id) { return _ActOn(id, LowerSuspendCount); }
bool CTaskControl::IsSuspendTask(ITask* task) { return _ActOn(task, IsSuspended); }
bool CTaskControl::IsSuspendTaskById(int32_t id) { return _ActOn(id, IsSuspended); }
bool CTaskControl::SetPauseTask(ITask* task, bool pause) { return _ActOn(task, Pause(pause)); }
bool CTaskControl::SetPauseTaskById(int32_t id, bool pause) { return _ActOn(id, Pause(pause)); }
bool CTaskControl::SetHideTask(ITask* task, bool hide) { return _ActOn(task, Hide(hide)); }
bool CTaskControl::SetHideTaskById(int32_t id, bool hide) { return _ActOn(id, Hide(hide)); }
bool CTaskControl::IsPauseTask(ITask* task) { return _ActOn(task, IsPaused); }
bool CTaskControl::IsPauseTaskById(int32_t id) { return _ActOn(id, IsPaused); }
bool CTaskControl::IsHideTask(ITask* task) { return _ActOn(task, IsHidden); }
bool CTaskControl::IsHideTaskById(int32_t id) { return _ActOn(id, IsHidden); }
bool CTaskControl::DetachTask(ITask* task) { return _ActOn(task, Detach); }
bool CTaskControl::DetachTaskById(int32_t id) { return _ActOn(id, Detach); }
bool CTaskControl::IsOwnedTask(ITask* task) { return _ActOn(task, IsOwned); }
bool CTaskControl::IsOwnedTaskById(int32_t id) { return _ActOn(id, IsOwned); }

bool CTaskControl::SuspendAllTask() {
  _ForEachLive(RaiseSuspendCount);
  return true;
}

bool CTaskControl::ResumeAllTask() {
  _ForEachLive(LowerSuspendCount);
  return true;
}

bool CTaskControl::SetPauseAllTask(bool pause) {
  _ForEachLive(Pause(pause));
  return true;
}

bool CTaskControl::SetHideAllTask(bool hide) {
  _ForEachLive(Hide(hide));
  return true;
}

bool CTaskControl::IsEmpty() { return GetTaskCount() == 0; }

int32_t CTaskControl::GetTaskCount() {
  auto live = [](const std::vector<TASK_INFO*>& list) { return std::ranges::count_if(list, IsLive); };
  return int32_t(live(m_TaskList) + live(m_PendingList));
}

int32_t CTaskControl::GetTaskIdByIndex(int32_t index) {
  if (index < 0) return INVALID_TASK_ID;
  for (const auto* list : {&m_TaskList, &m_PendingList}) {
    for (TASK_INFO* entry : *list) {
      if (IsLive(entry) && index-- == 0) return entry->id;
    }
  }
  return INVALID_TASK_ID;
}

TASK_INFO* CTaskControl::_Find(int32_t id) {
  auto firstLive = [id](auto first, auto last) -> TASK_INFO* {
    auto found = std::find_if(first, last, [id](const TASK_INFO* e) { return e->id == id && IsLive(e); });
    return found == last ? nullptr : *found;
  };
  TASK_INFO* entry;
  if (m_IsSorted) {
    // Equal ids sit together in a sorted list: search only their run. (The iterator form: the
    // ranges one does not compile with clang 14 and libstdc++ 12, which the fuzz build uses.)
    struct IdDescending {
      bool operator()(const TASK_INFO* e, int value) const { return e->id > value; }
      bool operator()(int value, const TASK_INFO* e) const { return value > e->id; }
    };
    auto run = std::equal_range(m_TaskList.begin(), m_TaskList.end(), id, IdDescending{});
    entry = firstLive(run.first, run.second);
  } else {
    entry = firstLive(m_TaskList.begin(), m_TaskList.end());
  }
  return entry ? entry : firstLive(m_PendingList.begin(), m_PendingList.end());
}

TASK_INFO* CTaskControl::_Find(ITask* task) {
  TASK_INFO* found = nullptr;
  auto [first, last] = m_EntriesByTask.equal_range(task);
  for (auto it = first; it != last; ++it) {
    if (!IsLive(it->second)) continue;
    if (found) return _FirstLiveInListOrder(task);  // entered twice: the list order decides
    found = it->second;
  }
  return found;
}

TASK_INFO* CTaskControl::_FirstLiveInListOrder(ITask* task) {
  for (const auto* list : {&m_TaskList, &m_PendingList}) {
    for (TASK_INFO* entry : *list) {
      if (entry->task == task && IsLive(entry)) return entry;
    }
  }
  return nullptr;
}

void CTaskControl::_ApplyPending() {
  if (m_WalkDepth > 0) return;
  m_WalkDepth = 1;
  // Before the pending entries: the part of the list already in order.
  const size_t ordered = m_IsSorted ? size_t(std::ranges::count_if(m_TaskList, IsLive)) : 0;
  m_TaskList.insert(m_TaskList.end(), m_PendingList.begin(), m_PendingList.end());
  m_PendingList.clear();
  // Killed entries are already finalized; only their release is left, made once they are
  // out of the list, in case a task's destructor calls back into the control.
  std::vector<TASK_INFO*> killed;
  std::erase_if(m_TaskList, [&killed](TASK_INFO* entry) {
    if (IsLive(entry)) return false;
    killed.push_back(entry);
    return true;
  });
  for (TASK_INFO* entry : killed) {
    _ForgetTask(entry);
    DestroyTaskEntry(entry);
  }
  m_WalkDepth = 0;
  _SortTaskList(ordered);
}

// Stable, so equal ids keep the order they were entered in: the entries after the first
// `ordered` ones are sorted and merged in behind the ones with equal ids.
void CTaskControl::_SortTaskList(size_t ordered) {
  if (!m_IsSorted) ordered = 0;
  const auto middle = m_TaskList.begin() + std::ptrdiff_t(ordered);
  std::ranges::stable_sort(middle, m_TaskList.end(), std::greater<>(), IdOf);
  std::ranges::inplace_merge(m_TaskList.begin(), middle, m_TaskList.end(), std::greater<>(), IdOf);
  m_IsSorted = true;
}

void CTaskControl::_ForgetTask(TASK_INFO* entry) {
  auto [first, last] = m_EntriesByTask.equal_range(entry->task);
  for (auto it = first; it != last; ++it) {
    if (it->second == entry) {
      m_EntriesByTask.erase(it);
      return;
    }
  }
}

}  // namespace VostGameSDK4th::GameBase
