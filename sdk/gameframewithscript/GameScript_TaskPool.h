// The objects of one kind that a script made, by the script's id, in the order they were made.
// Replaced or released objects are only marked dead (their task has left the task control) and
// are deleted by the next purge, so a task never goes while one of its own walks runs.
#pragma once

#include "sdk/base/memory/Allocator.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

namespace VostGameSDK4th::GameFrameWithScript {

template <class T>
struct SCRIPT_TASK_ENTRY {
  int32_t taskId;
  T* task;  // owned by the pool
  bool dead;
};

template <class T>
class CGameScript_TaskPool {
 public:
  using Entry = SCRIPT_TASK_ENTRY<T>;

  CGameScript_TaskPool() = default;
  virtual ~CGameScript_TaskPool() {
    for (Entry* entry : m_Entries) _Delete(entry);
  }
  CGameScript_TaskPool(const CGameScript_TaskPool&) = delete;
  CGameScript_TaskPool& operator=(const CGameScript_TaskPool&) = delete;

  // A live entry for the task; null (and the task untouched) when there is no room.
  static Entry* NewEntry(int32_t taskId, T* task) {
    void* place = MemoryAllocate(sizeof(Entry));
    return place ? new (place) Entry{taskId, task, false} : nullptr;
  }

  // The task of the first live entry with the id; null when there is none.
  T* Find(int32_t taskId) const {
    for (Entry* entry : m_Entries)
      if (entry->taskId == taskId && !entry->dead) return entry->task;
    return nullptr;
  }
  // Every earlier entry of the id dies.
  void Add(Entry* entry) {
    MarkDead(entry->taskId);
    m_Entries.push_back(entry);
  }
  void MarkDead(int32_t taskId) {
    for (Entry* entry : m_Entries)
      if (entry->taskId == taskId) entry->dead = true;
  }
  void MarkAllDead() {
    for (Entry* entry : m_Entries) entry->dead = true;
  }
  // Deletes the dead entries and their tasks.
  void PurgeDead() {
    std::erase_if(m_Entries, [](Entry* entry) {
      if (!entry->dead) return false;
      _Delete(entry);
      return true;
    });
  }
  // In the order they were added, dead ones not yet purged included.
  const std::vector<Entry*>& GetEntries() const { return m_Entries; }

 private:
  static void _Delete(Entry* entry) {
    delete entry->task;
    MemoryFree(entry);
  }

  std::vector<Entry*> m_Entries;
};

}  // namespace VostGameSDK4th::GameFrameWithScript
