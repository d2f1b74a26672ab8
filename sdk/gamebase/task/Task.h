// The unit of work of a frame, the factory that makes tasks by kind, and the entry a task
// control keeps for each task it holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "sdk/base/memory/Allocator.h"

namespace VostGameSDK4th::GameBase {

// No task; every other int32 (0 included) is a valid id.
inline constexpr int32_t INVALID_TASK_ID = INT32_MIN;

class ITask {
 public:
  virtual void Initialize() = 0;
  virtual void Update() = 0;
  virtual void Draw() = 0;
  // After the graphics device was reset: rebuild device resources.
  virtual void Restore() = 0;
  virtual void Suspend() = 0;
  virtual void Resume() = 0;
  virtual void Finalize() = 0;
  // The picture drawn for a capture (save thumbnails).
  virtual void DrawCapture() { Draw(); }
  virtual ~ITask() = default;

  // Tasks live in the framework's allocator; a new task is null when it has no room.
  static void* operator new(size_t size) noexcept { return MemoryAllocate(size); }
  static void operator delete(void* block) { MemoryFree(block); }
};

class ITaskFactory {
 public:
  // A new task of the kind, or null when this factory makes none of it.
  virtual ITask* Create(int32_t kind) = 0;
  // Destroys a task this factory made.
  virtual void Release(ITask* task) = 0;
  virtual ~ITaskFactory() = default;
};

struct TASK_INFO {
  ITask* task;
  ITaskFactory* factory;  // null when the task was entered by pointer
  int32_t id;
  bool pause;
  bool hide;
  int32_t suspendCount;
  bool killed;
  bool owned;  // the control releases the task when the entry goes
};

// Entries of every task control: made in the framework's allocator, all flags clear. They are
// plain records, freed without a destructor.
template <class Entry>
Entry* NewTaskEntry(ITask* task, ITaskFactory* factory, int32_t id, bool owned) {
  static_assert(std::is_trivially_destructible_v<Entry>);
  void* place = MemoryAllocate(sizeof(Entry));
  if (!place) return nullptr;
  Entry* entry = new (place) Entry{};
  entry->task = task;
  entry->factory = factory;
  entry->id = id;
  entry->owned = owned;
  return entry;
}

// An entry for a task the factory makes of the kind; null when either the entry or the task
// cannot be had (the factory is not asked without an entry).
template <class Entry>
Entry* NewTaskEntryByFactory(ITaskFactory* factory, int32_t kind, int32_t id) {
  Entry* entry = NewTaskEntry<Entry>(nullptr, factory, id, true);
  if (!entry) return nullptr;
  entry->task = factory->Create(kind);
  if (!entry->task) {
    MemoryFree(entry);
    return nullptr;
  }
  return entry;
}

// Releases the entry's task as its owner wants (its factory, deletion, or nothing when the
// task is not owned) and frees the entry.
void DestroyTaskEntry(TASK_INFO* entry);

// The entry fields every control sorts and asks by.
inline int32_t IdOf(const TASK_INFO* entry) { return entry->id; }
inline bool IsPaused(const TASK_INFO& entry) { return entry.pause; }
inline bool IsHidden(const TASK_INFO& entry) { return entry.hide; }

// The counted suspension shared by the controls: Suspend on 0 -> 1, Resume on 1 -> 0.
void RaiseSuspendCount(TASK_INFO& entry);
// False when the task is not suspended.
bool LowerSuspendCount(TASK_INFO& entry);

}  // namespace VostGameSDK4th::GameBase
