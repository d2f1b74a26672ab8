/*
 * Runs a set of tasks and changes from one set to the next behind a two-picture transition. Added
 * tasks enter the current or the next layer, and starting a transition turns the old current layer
 * into the previous one and builds a new current layer from the staying and entering tasks.
 * Entries are shared between layers through layerRefCount, and those with no holder left are
 * finalized and freed by _CollectGarbage at the start and end of Update, Draw and DrawCapture.
 * Changes asked for "AtTrans" wait in m_PendingChange, move to m_TransChange when a transition
 * starts and are written to the entries by EndTrans.
 */
#include "sdk/gamebase/task/TaskControlWithTrans.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "sdk/graphics3d/D3DDevice.h"
#include "sdk/graphics3d/Direct3D8.h"

namespace VostGameSDK4th::GameBase {
namespace {

using Base::Graphics::Graphics3D::CD3DDeviceReference;
using TaskLayer = CTaskControlWithTrans::TaskLayer;
using ChangeList = std::vector<TRANS_CHANGE>;

constexpr D3DCOLOR kOpaqueBlack = 0xff000000;

// Layers count the entries they hold.
void Hold(TaskLayer& layer, TASK_INFO_EX* entry) {
  // Each place in a layer counts, even two places in the same layer, so every push here must be
  // matched by one decrement in Empty or RemoveFrom.
  layer.push_back(entry);
  ++entry->layerRefCount;
}

// Only lowers the counts: an entry that reaches 0 stays allocated until the next _CollectGarbage,
// so callers may still use its pointer after this.
void Empty(TaskLayer& layer) {
  for (TASK_INFO_EX* entry : layer) --entry->layerRefCount;
  layer.clear();
}

template <class Match>
void RemoveFrom(TaskLayer& layer, Match match) {
  // The predicate has a side effect, which works because std::erase_if calls it exactly once for
  // each element.
  std::erase_if(layer, [&match](TASK_INFO_EX* entry) {
    if (!match(entry)) return false;
    --entry->layerRefCount;
    return true;
  });
}

bool Holds(const TaskLayer& layer, const TASK_INFO_EX* entry) {
  return std::find(layer.begin(), layer.end(), entry) != layer.end();
}

bool Matches(const TASK_INFO_EX* entry, ITask* task) { return entry->task == task; }
bool Matches(const TASK_INFO_EX* entry, int32_t id) { return entry->id == id; }

// Highest id first; stable, so equal ids keep their order.
void SortLayer(TaskLayer& layer) { std::ranges::stable_sort(layer, std::greater<>(), IdOf); }

// The result points into the list and is valid only until the list is changed.
const TRANS_CHANGE* RecordOf(const ChangeList& changes, const TASK_INFO_EX* entry) {
  auto found = std::ranges::find(changes, entry, &TRANS_CHANGE::entry);
  return found == changes.end() ? nullptr : &*found;
}

// 0 stands both for no record and for a record that only changes the id.
int32_t DeltaOf(const ChangeList& changes, const TASK_INFO_EX* entry) {
  const TRANS_CHANGE* record = RecordOf(changes, entry);
  return record ? record->suspendDelta : 0;
}

// The count a recorded change leads to; a resumption never takes it below 0.
int32_t CountAfter(const TASK_INFO_EX* entry, int32_t delta) { return std::max(0, entry->suspendCount + delta); }

void ClearTarget() {
  if (auto* device = CD3DDeviceReference::GetDevice()) device->ClearTarget(kOpaqueBlack);
}

// The device's render target now, for telling targets apart only (its reference is given back
// at once); null without a device.
const void* CurrentTarget() {
  auto* device = CD3DDeviceReference::GetDevice();
  IDirect3DSurface8* target = device ? device->GetRenderTargetSurface() : nullptr;
  if (target) target->Release();
  return target;
}

}  // namespace

// A fade state of -1 means no transition; 0 is a plain one, and 1, 2 and 3 are the fade's rise,
// hold and fall.
CTaskControlWithTrans::CTaskControlWithTrans()
    : m_FadeState(-1),
      m_FadeOutFrames(0),
      m_HoldFrames(0),
      m_FadeInFrames(0),
      m_IsTrans(false),
      m_Driver(&m_Transiter) {}

// Clear comes first because it may end a running transition, which still calls the driver, and
// that can be m_Transiter.
CTaskControlWithTrans::~CTaskControlWithTrans() {
  Clear();
  m_Transiter.Release();
}

// Null goes back to the control's own transiter. EndTrans releases whichever driver is set when it
// runs, so change drivers between transitions.
void CTaskControlWithTrans::SetTransiter(ITransiter3D* transiter) {
  m_Driver = transiter ? transiter : &m_Transiter;
}

// The factory goes to the driver set at this moment and is not carried over by a later
// SetTransiter.
void CTaskControlWithTrans::SetTransFactory(ITrans3DFactory* factory) { m_Driver->SetTrans3DFactory(factory); }

// The transition ends before the tasks are destroyed, since EndTrans writes recorded changes to
// the entries and may call Suspend on their tasks.
void CTaskControlWithTrans::Clear() {
  StopMotionBlur();
  EndTrans();
  _DestroyAllTask();
  m_FadeState = -1;
}

// Entries.

TASK_INFO_EX* CTaskControlWithTrans::_NewTask(ITask* task, int32_t id, bool owned) {
  return _Initialized(NewTaskEntry<TASK_INFO_EX>(task, nullptr, id, owned));
}

TASK_INFO_EX* CTaskControlWithTrans::_NewTaskByFactory(ITaskFactory* factory, int32_t kind, int32_t id) {
  return _Initialized(NewTaskEntryByFactory<TASK_INFO_EX>(factory, kind, id));
}

// Takes null from a failed creation and passes it on. While Initialize runs the entry is in
// m_AllTask but in no layer, so the task cannot yet be found by its id or pointer.
TASK_INFO_EX* CTaskControlWithTrans::_Initialized(TASK_INFO_EX* entry) {
  if (!entry) return nullptr;
  m_AllTask.push_back(entry);
  entry->task->Initialize();
  return entry;
}

bool CTaskControlWithTrans::_AddTo(TaskLayer& layer, TASK_INFO_EX* entry) {
  if (!entry) return false;
  Hold(layer, entry);
  return true;
}

// The id is tested before the factory is asked. Only visible entries count, so the id of a task
// marked to leave at the transition can already be given to its successor.
bool CTaskControlWithTrans::AddNextTaskByFactory(int32_t kind, int32_t id, ITaskFactory* factory) {
  return !IsExistTaskById(id) && _AddTo(m_NextLayer, _NewTaskByFactory(factory, kind, id));
}

bool CTaskControlWithTrans::AddNextTask(ITask* task, int32_t id, bool owned) {
  return task && !IsExistTaskById(id) && _AddTo(m_NextLayer, _NewTask(task, id, owned));
}

bool CTaskControlWithTrans::AddTaskByFactory(int32_t kind, int32_t id, ITaskFactory* factory) {
  return !IsExistTaskById(id) && _AddTo(m_CurrentLayer, _NewTaskByFactory(factory, kind, id));
}

bool CTaskControlWithTrans::AddTask(ITask* task, int32_t id, bool owned) {
  return task && !IsExistTaskById(id) && _AddTo(m_CurrentLayer, _NewTask(task, id, owned));
}

// Destroyed in creation order once no layer holds them, with their recorded changes.
void CTaskControlWithTrans::_CollectGarbage() {
  // The unheld entries leave m_AllTask before any Finalize runs, so a task that calls back into
  // the control no longer meets them there.
  std::vector<TASK_INFO_EX*> unheld;
  std::erase_if(m_AllTask, [&unheld](TASK_INFO_EX* entry) {
    if (entry->layerRefCount != 0) return false;
    unheld.push_back(entry);
    return true;
  });
  if (unheld.empty()) return;
  // Records refer to entries by bare pointer. They must go before the entries are freed, or a new
  // entry at the same address would inherit an old change.
  auto forUnheld = [&unheld](const TRANS_CHANGE& change) { return Holds(unheld, change.entry); };
  std::erase_if(m_PendingChange, forUnheld);
  std::erase_if(m_TransChange, forUnheld);
  _Destroy(unheld);
}

// Destroys entries whatever layers held them. m_AllTask is emptied before the first Finalize, so a
// task added by a Finalize lands in the new list and survives this call.
void CTaskControlWithTrans::_DestroyAllTask() {
  for (TaskLayer* layer : {&m_PrevLayer, &m_CurrentLayer, &m_NextLayer, &m_LeaveList}) Empty(*layer);
  m_PendingChange.clear();
  m_TransChange.clear();
  _Destroy(std::exchange(m_AllTask, {}));
}

// Finalize runs here, not at the kill, and each entry is freed before the next one is finalized.
void CTaskControlWithTrans::_Destroy(const std::vector<TASK_INFO_EX*>& entries) {
  for (TASK_INFO_EX* entry : entries) {
    entry->task->Finalize();
    DestroyTaskEntry(entry);
  }
}

// Lookups over the visible entries: the current layer, then the next, without the leaving ones.

bool CTaskControlWithTrans::_IsLeaving(const TASK_INFO_EX* entry) const { return Holds(m_LeaveList, entry); }

// A copy: the visits may change the layers.
TaskLayer CTaskControlWithTrans::_Visible() const {
  TaskLayer visible;
  for (const TaskLayer* layer : {&m_CurrentLayer, &m_NextLayer}) {
    for (TASK_INFO_EX* entry : *layer) {
      if (!_IsLeaving(entry)) visible.push_back(entry);
    }
  }
  return visible;
}

// The first match wins, current layer before next. Ids can repeat, because the ChangeTaskId family
// does not check whether the new id is taken.
template <class Key>
TASK_INFO_EX* CTaskControlWithTrans::_FindVisible(Key key) {
  for (TASK_INFO_EX* entry : _Visible()) {
    if (Matches(entry, key)) return entry;
  }
  return nullptr;
}

// Always true, as the operations built on it report.
template <class Key, class Act>
bool CTaskControlWithTrans::_ForEachVisibleMatch(Key key, Act act) {
  // Acts on every visible entry with the key, not just the first, and drops what the act returns,
  // such as the false of LowerSuspendCount.
  for (TASK_INFO_EX* entry : _Visible()) {
    if (Matches(entry, key)) act(*entry);
  }
  return true;
}

template <class Act>
bool CTaskControlWithTrans::_ForEachVisible(Act act) {
  for (TASK_INFO_EX* entry : _Visible()) act(*entry);
  return true;
}

// Killing: the kills find leaving entries too.

template <class Key>
void CTaskControlWithTrans::_KillAtTrans(Key key) {
  // The entry stays in its layer and gains a second holder in m_LeaveList. Lookups stop seeing it,
  // but it is still updated and drawn until the next transition sorts it out.
  for (TaskLayer* layer : {&m_CurrentLayer, &m_NextLayer}) {
    auto found = std::ranges::find_if(*layer, [key](const TASK_INFO_EX* entry) { return Matches(entry, key); });
    if (found != layer->end()) Hold(m_LeaveList, *found);
  }
}

template <class Key>
void CTaskControlWithTrans::_Kill(Key key) {
  // The previous layer keeps its hold. During a transition a staying task has a count of 2, so a
  // kill leaves 1: it stays in the old picture and is destroyed only after EndTrans empties that
  // layer. As nothing is freed here, a task may kill itself from its own Update.
  auto match = [key](const TASK_INFO_EX* entry) { return Matches(entry, key); };
  RemoveFrom(m_CurrentLayer, match);
  RemoveFrom(m_NextLayer, match);
}

void CTaskControlWithTrans::KillTaskAtTrans(ITask* task) { _KillAtTrans(task); }
void CTaskControlWithTrans::KillTaskAtTransById(int32_t id) { _KillAtTrans(id); }
void CTaskControlWithTrans::KillTask(ITask* task) { _Kill(task); }
void CTaskControlWithTrans::KillTaskById(int32_t id) { _Kill(id); }

void CTaskControlWithTrans::KillAllTaskAtTrans() {
  for (TaskLayer* layer : {&m_CurrentLayer, &m_NextLayer}) {
    for (TASK_INFO_EX* entry : *layer) Hold(m_LeaveList, entry);
  }
}

// The previous layer and m_LeaveList are left alone, so a running transition keeps its old
// picture.
void CTaskControlWithTrans::KillAllTask() {
  Empty(m_CurrentLayer);
  Empty(m_NextLayer);
}

bool CTaskControlWithTrans::IsExistTask(ITask* task) { return _FindVisible(task) != nullptr; }
bool CTaskControlWithTrans::IsExistTaskById(int32_t id) { return _FindVisible(id) != nullptr; }

ITask* CTaskControlWithTrans::GetTask(int32_t id) {
  TASK_INFO_EX* entry = _FindVisible(id);
  return entry ? entry->task : nullptr;
}

// A task that is not found gives INVALID_TASK_ID here, where CTaskControl gives 0.
int32_t CTaskControlWithTrans::GetTaskId(ITask* task) {
  TASK_INFO_EX* entry = _FindVisible(task);
  return entry ? entry->id : INVALID_TASK_ID;
}

// Recorded changes.

TRANS_CHANGE& CTaskControlWithTrans::_PendingRecord(TASK_INFO_EX* entry) {
  // Keeps one record per entry, so repeated requests add up: two suspensions and one resumption
  // leave a delta of +1. The returned reference is valid only until the next record is added.
  auto found = std::ranges::find(m_PendingChange, entry, &TRANS_CHANGE::entry);
  if (found != m_PendingChange.end()) return *found;
  return m_PendingChange.emplace_back(TRANS_CHANGE{entry, 0, false, 0});
}

void CTaskControlWithTrans::_RecordSuspend(TASK_INFO_EX& entry) { ++_PendingRecord(&entry).suspendDelta; }

void CTaskControlWithTrans::_RecordResume(TASK_INFO_EX& entry) { --_PendingRecord(&entry).suspendDelta; }

// A later request replaces an earlier one. The entry keeps its old id for lookups until EndTrans.
void CTaskControlWithTrans::_RecordIdChange(TASK_INFO_EX& entry, int32_t newId) {
  TRANS_CHANGE& record = _PendingRecord(&entry);
  record.hasNewId = true;
  record.newId = newId;
}

namespace {

// Takes effect at once, but the layers regain their order only at the next _SortLayers.
auto SetId(int32_t newId) {
  return [newId](TASK_INFO_EX& entry) { entry.id = newId; };
}
auto SetPause(bool pause) {
  return [pause](TASK_INFO_EX& entry) { entry.pause = pause; };
}
auto SetHide(bool hide) {
  return [hide](TASK_INFO_EX& entry) { entry.hide = hide; };
}

}  // namespace

bool CTaskControlWithTrans::ChangeTaskIdAtTrans(ITask* task, int32_t newId) {
  return _ForEachVisibleMatch(task, [this, newId](TASK_INFO_EX& entry) { _RecordIdChange(entry, newId); });
}

bool CTaskControlWithTrans::ChangeTaskIdAtTransById(int32_t id, int32_t newId) {
  return _ForEachVisibleMatch(id, [this, newId](TASK_INFO_EX& entry) { _RecordIdChange(entry, newId); });
}

bool CTaskControlWithTrans::ChangeTaskId(ITask* task, int32_t newId) { return _ForEachVisibleMatch(task, SetId(newId)); }
bool CTaskControlWithTrans::ChangeTaskIdById(int32_t id, int32_t newId) { return _ForEachVisibleMatch(id, SetId(newId)); }

// Only notes the request: the task's Suspend is called by EndTrans of the transition that takes
// the record over.
bool CTaskControlWithTrans::SuspendTaskAtTrans(ITask* task) {
  return _ForEachVisibleMatch(task, [this](TASK_INFO_EX& entry) { _RecordSuspend(entry); });
}
bool CTaskControlWithTrans::SuspendTaskAtTransById(int32_t id) {
  return _ForEachVisibleMatch(id, [this](TASK_INFO_EX& entry) { _RecordSuspend(entry); });
}
bool CTaskControlWithTrans::SuspendAllTaskAtTrans() {
  return _ForEachVisible([this](TASK_INFO_EX& entry) { _RecordSuspend(entry); });
}
bool CTaskControlWithTrans::SuspendTask(ITask* task) { return _ForEachVisibleMatch(task, RaiseSuspendCount); }
bool CTaskControlWithTrans::SuspendTaskById(int32_t id) { return _ForEachVisibleMatch(id, RaiseSuspendCount); }
bool CTaskControlWithTrans::SuspendAllTask() { return _ForEachVisible(RaiseSuspendCount); }

bool CTaskControlWithTrans::ResumeTaskAtTrans(ITask* task) {
  return _ForEachVisibleMatch(task, [this](TASK_INFO_EX& entry) { _RecordResume(entry); });
}
bool CTaskControlWithTrans::ResumeTaskAtTransById(int32_t id) {
  return _ForEachVisibleMatch(id, [this](TASK_INFO_EX& entry) { _RecordResume(entry); });
}
bool CTaskControlWithTrans::ResumeAllTaskAtTrans() {
  return _ForEachVisible([this](TASK_INFO_EX& entry) { _RecordResume(entry); });
}
bool CTaskControlWithTrans::ResumeTask(ITask* task) { return _ForEachVisibleMatch(task, LowerSuspendCount); }
bool CTaskControlWithTrans::ResumeTaskById(int32_t id) { return _ForEachVisibleMatch(id, LowerSuspendCount); }
bool CTaskControlWithTrans::ResumeAllTask() { return _ForEachVisible(LowerSuspendCount); }

// Both lists can hold a record for one entry: one from the running transition and one asked for
// since, which waits for the next.
int32_t CTaskControlWithTrans::_RecordedDelta(const TASK_INFO_EX* entry) const {
  return DeltaOf(m_PendingChange, entry) + DeltaOf(m_TransChange, entry);
}

template <class Key, class Test>
bool CTaskControlWithTrans::_Is(Key key, Test test) {
  TASK_INFO_EX* entry = _FindVisible(key);
  return entry && test(*entry);
}

// Answers as if the recorded changes had already landed. A task with count 0 and a recorded +1 is
// reported as suspended although it still runs; count 1 with -1 is reported as not suspended.
bool CTaskControlWithTrans::_IsSuspended(const TASK_INFO_EX& entry) const {
  return entry.suspendCount + _RecordedDelta(&entry) > 0;
}

bool CTaskControlWithTrans::IsSuspendTask(ITask* task) {
  return _Is(task, [this](const TASK_INFO_EX& entry) { return _IsSuspended(entry); });
}

bool CTaskControlWithTrans::IsSuspendTaskById(int32_t id) {
  return _Is(id, [this](const TASK_INFO_EX& entry) { return _IsSuspended(entry); });
}

bool CTaskControlWithTrans::SetPauseTask(ITask* task, bool pause) { return _ForEachVisibleMatch(task, SetPause(pause)); }
bool CTaskControlWithTrans::SetPauseTaskById(int32_t id, bool pause) { return _ForEachVisibleMatch(id, SetPause(pause)); }
bool CTaskControlWithTrans::SetPauseAllTask(bool pause) { return _ForEachVisible(SetPause(pause)); }
bool CTaskControlWithTrans::SetHideTask(ITask* task, bool hide) { return _ForEachVisibleMatch(task, SetHide(hide)); }
bool CTaskControlWithTrans::SetHideTaskById(int32_t id, bool hide) { return _ForEachVisibleMatch(id, SetHide(hide)); }
bool CTaskControlWithTrans::SetHideAllTask(bool hide) { return _ForEachVisible(SetHide(hide)); }

bool CTaskControlWithTrans::IsPauseTask(ITask* task) { return _Is(task, IsPaused); }
bool CTaskControlWithTrans::IsPauseTaskById(int32_t id) { return _Is(id, IsPaused); }
bool CTaskControlWithTrans::IsHideTask(ITask* task) { return _Is(task, IsHidden); }
bool CTaskControlWithTrans::IsHideTaskById(int32_t id) { return _Is(id, IsHidden); }

bool CTaskControlWithTrans::IsEmpty() { return GetTaskCount() == 0; }

int32_t CTaskControlWithTrans::GetTaskCount() { return int32_t(_Visible().size()); }

// The index counts over the current layer, then the next, skipping leaving entries, so it shifts
// whenever tasks are added, killed or sorted.
int32_t CTaskControlWithTrans::GetTaskIdByIndex(int32_t index) {
  const TaskLayer visible = _Visible();
  return index >= 0 && size_t(index) < visible.size() ? visible[size_t(index)]->id : INVALID_TASK_ID;
}

// Transitions.

// The old picture becomes the previous layer; the staying and the entering tasks the current
// one. Tasks that the transition will resume run from its start.
void CTaskControlWithTrans::_SwitchLayers() {
  // A running transition is finished first, so its changes land before m_TransChange is
  // overwritten and its driver is released before the next Create.
  if (m_IsTrans) EndTrans();
  Empty(m_PrevLayer);
  // Leaving tasks are included, as the old picture still shows them. With ids 5 and 3 current, 4
  // next and 3 leaving, the previous layer gets 5 and 3 and the current one 5 and 4.
  for (TASK_INFO_EX* entry : m_CurrentLayer) Hold(m_PrevLayer, entry);
  // A plain list that does not count. No collection runs before the entries are held again, so a
  // count that passes through 0 here does no harm.
  TaskLayer staying;
  for (const TaskLayer* layer : {&m_PrevLayer, &m_NextLayer}) {
    for (TASK_INFO_EX* entry : *layer) {
      if (!_IsLeaving(entry)) staying.push_back(entry);
    }
  }
  Empty(m_CurrentLayer);
  for (TASK_INFO_EX* entry : staying) Hold(m_CurrentLayer, entry);
  SortLayer(m_CurrentLayer);
  Empty(m_NextLayer);
  Empty(m_LeaveList);
  // Requests made from now on go to a fresh list and wait for the next transition.
  m_TransChange = std::exchange(m_PendingChange, {});
  for (TASK_INFO_EX* entry : staying) {
    // With count 1 and delta -1 Resume is called now, while the count itself stays 1 until
    // EndTrans, which does not call Resume again.
    const int32_t delta = DeltaOf(m_TransChange, entry);
    if (delta != 0 && entry->suspendCount > 0 && entry->suspendCount + delta <= 0) entry->task->Resume();
  }
}

// Without an effect the switch still stands: EndTrans applies the recorded changes at once and the
// new layers remain, while the caller gets false.
bool CTaskControlWithTrans::_CreateTransition(int32_t kind) {
  if (m_Driver->Create(kind)) return true;
  EndTrans();
  return false;
}

bool CTaskControlWithTrans::StartTrans(int32_t kind, int32_t frames) {
  _SwitchLayers();
  // Must be set before _CreateTransition, because EndTrans does nothing without it and a failed
  // Create relies on EndTrans.
  m_IsTrans = true;
  m_Level.Set(0, 1024, frames);
  m_FadeState = 0;
  return _CreateTransition(kind);
}

bool CTaskControlWithTrans::StartFadeTrans(int32_t kind, int32_t, int32_t fadeOutFrames, int32_t holdFrames,
                                           int32_t fadeInFrames) {
  _SwitchLayers();
  m_IsTrans = true;
  m_FadeOutFrames = fadeOutFrames;
  m_HoldFrames = holdFrames;
  m_FadeInFrames = fadeInFrames;
  // A fade-out length of -1 skips the rise and starts in the hold, with the level already at 255.
  if (fadeOutFrames != -1) {
    m_Level.Set(0, 255, fadeOutFrames);
    m_FadeState = 1;
  } else {
    m_Level.Set(255, 255, holdFrames);
    m_FadeState = 2;
  }
  return _CreateTransition(kind);
}

// The recorded ids and suspensions land on the tasks that stayed.
void CTaskControlWithTrans::EndTrans() {
  // The flag is cleared and the records are moved out before any task is called, so a Suspend that
  // calls EndTrans again returns here and no change is applied twice.
  if (!m_IsTrans) return;
  m_IsTrans = false;
  m_FadeState = -1;
  m_Driver->Release();
  // Tasks that were only in the old picture lose their last holder here and go at the next
  // collection.
  Empty(m_PrevLayer);
  const ChangeList changes = std::exchange(m_TransChange, {});
  // Walks a copy, since a task's Suspend may add or kill tasks.
  for (TASK_INFO_EX* entry : TaskLayer(m_CurrentLayer)) {
    const TRANS_CHANGE* record = RecordOf(changes, entry);
    if (!record) continue;
    if (record->hasNewId) entry->id = record->newId;
    if (record->suspendDelta == 0) continue;
    // Suspend is called only when the count rises from 0: 0 with +2 becomes 2 with one call, and 1
    // with +1 becomes 2 with none.
    const int32_t before = entry->suspendCount;
    entry->suspendCount = CountAfter(entry, record->suspendDelta);
    if (before <= 0 && entry->suspendCount > 0) entry->task->Suspend();
  }
}

bool CTaskControlWithTrans::IsTrans() { return m_IsTrans; }

// One step of the level: plain 0..1024; fade up to 255, held, and down to 0.
void CTaskControlWithTrans::_StepLevel() {
  if (!m_IsTrans) return;
  m_Level.Increment();
  if (!m_Level.IsEnd()) return;
  // For a fade with lengths 10, 5 and 10 the level is set to go 0 to 255 over 10, stay for 5 and
  // return to 0 over 10. A plain transition, a finished fall, or a hold whose fade-in length is -1
  // ends the transition instead.
  if (m_FadeState == 1) {
    m_Level.Set(255, 255, m_HoldFrames);
    m_FadeState = 2;
  } else if (m_FadeState == 2 && m_FadeInFrames != -1) {
    m_Level.Set(255, 0, m_FadeInFrames);
    m_FadeState = 3;
  } else {
    EndTrans();
  }
}

// Frames.

void CTaskControlWithTrans::_SortLayers() {
  // The next layer is not sorted here; its entries are put in order when _SwitchLayers merges them
  // into the current one.
  SortLayer(m_PrevLayer);
  SortLayer(m_CurrentLayer);
}

void CTaskControlWithTrans::Update() {
  _SortLayers();
  // Removes what was killed since the last frame, so those tasks are not updated once more.
  _CollectGarbage();
  m_MotionBlur.Update();
  // Copies: the tasks may change the layers while they run.
  TaskLayer walk = m_CurrentLayer;
  if (m_IsTrans) {
    // During a transition the old picture's tasks go on running. Those in both layers are taken
    // once, so no task is updated twice in a frame.
    for (TASK_INFO_EX* entry : m_PrevLayer) {
      if (!Holds(m_CurrentLayer, entry)) walk.push_back(entry);
    }
    SortLayer(walk);
  }
  // A task killed during this walk stays in the copy and still gets its turn, as its entry is not
  // freed before the collection below. Clear and the frame methods do free entries, so tasks must
  // not call them on this control from here.
  for (TASK_INFO_EX* entry : walk) {
    if (!entry->pause && _RunsThisFrame(entry)) entry->task->Update();
  }
  _StepLevel();
  // Sorts and collects again, because the tasks may have changed ids or killed others and
  // _StepLevel may have ended the transition.
  _SortLayers();
  _CollectGarbage();
}

// During a transition a task the transition will resume runs already, and one it will suspend
// still runs.
bool CTaskControlWithTrans::_RunsThisFrame(const TASK_INFO_EX* entry) const {
  const int32_t delta = m_IsTrans ? DeltaOf(m_TransChange, entry) : 0;
  // Count 1 with delta -1 gives 0 and runs; count 2 with -1 gives 1 and does not. A positive delta
  // is ignored, so count 0 with +1 runs until the end.
  return delta < 0 ? CountAfter(entry, delta) == 0 : entry->suspendCount == 0;
}

void CTaskControlWithTrans::_DrawLayer(const TaskLayer& layer, void (ITask::*draw)()) {
  // Drawn from the back, so the highest id comes last and lies on top. The count is read without
  // recorded changes, so a task about to be resumed is still missing from the old picture.
  const TaskLayer walk = layer;
  for (auto it = walk.rbegin(); it != walk.rend(); ++it) {
    if ((*it)->suspendCount == 0 && !(*it)->hide) ((*it)->task->*draw)();
  }
}

// The new picture already shows the ids and suspensions the transition brings.
void CTaskControlWithTrans::_DrawNewPicture() {
  // The ids and counts are only lent for the drawing. Were they left in place, EndTrans would add
  // the delta again: count 0 with +1 would end at 2.
  struct Saved {
    TASK_INFO_EX* entry;
    int32_t id;
    int32_t suspendCount;
  };
  std::vector<Saved> saved;
  for (TASK_INFO_EX* entry : m_CurrentLayer) {
    const TRANS_CHANGE* record = RecordOf(m_TransChange, entry);
    if (!record) continue;
    saved.push_back({entry, entry->id, entry->suspendCount});
    if (record->hasNewId) entry->id = record->newId;
    entry->suspendCount = CountAfter(entry, record->suspendDelta);
  }
  // Leaves the layer in the order of the new ids; the _SortLayers at the end of Draw puts it back
  // to the restored ones.
  SortLayer(m_CurrentLayer);
  _DrawLayer(m_CurrentLayer, &ITask::Draw);
  for (const Saved& s : saved) {
    s.entry->id = s.id;
    s.entry->suspendCount = s.suspendCount;
  }
}

void CTaskControlWithTrans::Draw() {
  _SortLayers();
  _CollectGarbage();
  if (!m_IsTrans) {
    ClearTarget();
    _DrawLayer(m_CurrentLayer, &ITask::Draw);
  } else {
    _DrawTransition();
  }
  // Comes after the tasks or the transition effect, so it works on the finished picture in both
  // cases.
  m_MotionBlur.Draw();
  _SortLayers();
  _CollectGarbage();
}

// Each picture is drawn over black. The screen's target is cleared where the driver first draws
// on it: cleared before the captures, its clear would run alone when the driver switches to a
// capture's target, and be cleared or drawn over again before anything shows it.
void CTaskControlWithTrans::_DrawTransition() {
  const void* screen = CurrentTarget();
  bool screenCleared = false;
  auto clearPicture = [&screen, &screenCleared] {
    ClearTarget();
    // Compared after the driver's Begin call, which may have switched the target. Once true it
    // stays true, so a clear of the screen by either picture counts.
    screenCleared = screenCleared || CurrentTarget() == screen;
  };
  m_Driver->BeginOldImage();
  clearPicture();
  _DrawLayer(m_PrevLayer, &ITask::Draw);
  m_Driver->EndOldImage();
  m_Driver->BeginNewImage();
  clearPicture();
  _DrawNewPicture();
  m_Driver->EndNewImage();
  // The effect draws both captures: what it leaves uncovered shows black. Cleared here, in one
  // batch with the effect, the clear is left out where the effect covers it.
  if (!screenCleared) ClearTarget();
  // The level runs from 0 to 1024 in a plain transition and between 0 and 255 in a fade.
  m_Driver->Draw(m_Level.GetValue());
}

void CTaskControlWithTrans::DrawCapture() {
  _SortLayers();
  _CollectGarbage();
  // Takes the current layer alone, even during a transition: no old picture, effect, motion blur
  // or clearing, and the ids and counts as they stand.
  _DrawLayer(m_CurrentLayer, &ITask::DrawCapture);
  _SortLayers();
  _CollectGarbage();
}

void CTaskControlWithTrans::Restore() {
  // m_AllTask reaches each task once whichever layers hold it, waiting, leaving and old ones
  // included. It is copied because a Restore may add tasks.
  for (TASK_INFO_EX* entry : std::vector<TASK_INFO_EX*>(m_AllTask)) entry->task->Restore();
}

// Motion blur.

bool CTaskControlWithTrans::SetMotionBlur(int32_t alpha) {
  m_MotionBlur.Begin(alpha);
  return true;
}

void CTaskControlWithTrans::FadeMotionBlur(int32_t frames) {
  // With no frames to fade over, the blur stops at once.
  if (frames <= 0) {
    StopMotionBlur();
    return;
  }
  // Counts from the present strength down to 0: alpha 128 over 30 frames is set as 128, 0, 30.
  m_MotionBlur.m_Counter.Set(m_MotionBlur.m_Alpha, 0, frames);
  m_MotionBlur.m_IsFade = true;
}

void CTaskControlWithTrans::StopMotionBlur() {
  m_MotionBlur._Release();
  m_MotionBlur.m_Alpha = 0;
  m_MotionBlur.m_IsFade = false;
  m_MotionBlur.m_IsFirstFrame = false;
}

// Goes by the texture, not the alpha, so a fading blur still counts as on while its texture
// exists.
bool CTaskControlWithTrans::IsMotionBlur() { return m_MotionBlur.m_Texture != nullptr; }

}  // namespace VostGameSDK4th::GameBase
