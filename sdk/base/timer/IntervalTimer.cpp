/*
 * Runs timed callbacks on one thread of its own. Add puts entries in m_Added, and the thread
 * merges them into m_Running, calls those that are due, then waits until the next look or a
 * wake-up. Other calls only mark or adjust entries under m_Lock; the deleting is left to _Merge
 * and the destructor. That keeps an entry valid while its callback runs with the lock released.
 */
#include "sdk/base/timer/IntervalTimer.h"

namespace VostGameSDK4th::Base::Timer {
namespace {
constexpr DWORD kIdleWait = 50;
constexpr DWORD kSoonWait = 1;
constexpr DWORD kFirstReservedId = 0xFFFFFFFE;
}  // namespace

CIntervalTimer::CIntervalTimer() : m_LastId(1) {
  Start(0);
  SetPriority(THREAD_PRIORITY_HIGHEST);
}

CIntervalTimer::~CIntervalTimer() {
  RemoveAll();
  RequestStop();
  Stop();
  Thread::CCriticalLock lock(&m_Lock);
  // The thread has been joined, so the lists can be freed here. Merging first leaves one list to
  // delete.
  _Merge();
  for (Entry* entry : m_Running) delete entry;
  m_Running.clear();
}

DWORD CIntervalTimer::Add(Template::function_callback* callback, DWORD firstDelay, DWORD interval, DWORD callLimit) {
  Thread::CCriticalLock lock(&m_Lock);
  if (!callback) return 0;
  DWORD id = m_LastId + 1;
  // 0 is the failure result, so ids wrap to 1: after 0xFFFFFFFD the next would be 0xFFFFFFFE,
  // which becomes 1.
  if (id >= kFirstReservedId) id = 1;
  m_LastId = id;
  m_Added.push_back(new Entry{true, id, Template::function_callback_obj<void>(callback), firstDelay, interval, callLimit,
                              timeGetTime(), 0, false, 0});
  m_WakeUp.Set();
  return id;
}

// Visits the running list, then the added list; `visit` returns false to stop.
template <class Visit>
void CIntervalTimer::_ForEachEntry(Visit visit) {
  for (std::vector<Entry*>* list : {&m_Running, &m_Added})
    for (Entry* entry : *list)
      if (!visit(*entry)) return;
}

// Only marks the entry, since its callback may be running at this moment and may still be running
// when this returns; WaitRemoved waits for the deletion.
void CIntervalTimer::Remove(DWORD id) {
  Thread::CCriticalLock lock(&m_Lock);
  _ForEachEntry([id](Entry& entry) {
    if (entry.m_Id != id) return true;
    entry.m_Alive = false;
    return false;
  });
  m_WakeUp.Set();
}

void CIntervalTimer::RemoveAll() {
  Thread::CCriticalLock lock(&m_Lock);
  _ForEachEntry([](Entry& entry) { return entry.m_Alive = false, true; });
  m_WakeUp.Set();
}

void CIntervalTimer::Pause(DWORD id) {
  Thread::CCriticalLock lock(&m_Lock);
  const DWORD now = timeGetTime();
  for (std::vector<Entry*>* list : {&m_Running, &m_Added}) {
    for (Entry* entry : *list) {
      // An entry already paused keeps its first pause time, so Resume accounts for the whole
      // pause.
      if (entry->m_Id != id || entry->m_Paused) continue;
      entry->m_Paused = true;
      entry->m_PauseTime = now;
      break;
    }
  }
  m_WakeUp.Set();
}

void CIntervalTimer::Resume(DWORD id) {
  Thread::CCriticalLock lock(&m_Lock);
  const DWORD now = timeGetTime();
  _ForEachEntry([&](Entry& entry) {
    if (entry.m_Id == id && entry.m_Paused) {
      entry.m_Paused = false;
      // Shifts the last time by the length of the pause. With a last time of 1000, a pause at 1030
      // and a resume at 1100, it becomes 1070, and the 30 ms already elapsed still count.
      entry.m_LastTime += now - entry.m_PauseTime;
    }
    return true;
  });
  m_WakeUp.Set();
}

// A removed entry is still found until _Merge deletes it, which happens after its callback has
// returned. WaitRemoved relies on this and must not be called from a callback, because the timer
// thread does the merging.
bool CIntervalTimer::_HasEntry(DWORD id) {
  Thread::CCriticalLock lock(&m_Lock);
  bool found = false;
  _ForEachEntry([&](Entry& entry) { return !(found = entry.m_Id == id); });
  return found;
}

void CIntervalTimer::WaitRemoved(DWORD id) {
  while (_HasEntry(id)) ::Sleep(0);
}

// Must not run while _RunDueEntries is looping, as that loop holds a reference into an entry and
// an index into m_Running.
void CIntervalTimer::_Merge() {
  std::vector<Entry*> kept;
  for (Entry* entry : m_Running) {
    if (entry->m_Alive) {
      kept.push_back(entry);
    } else {
      delete entry;
    }
  }
  for (Entry* entry : m_Added) {
    if (entry->m_Alive) {
      kept.push_back(entry);
    } else {
      delete entry;
    }
  }
  m_Running.swap(kept);
  m_Added.clear();
}

// Calls every entry that is due (lock held, released around each call); returns how long the
// thread may wait before it looks again.
DWORD CIntervalTimer::_RunDueEntries() {
  DWORD wait = kIdleWait;
  for (size_t i = 0; i < m_Running.size(); ++i) {
    Entry& entry = *m_Running[i];
    if (entry.m_Paused || !entry.m_Alive) continue;
    const DWORD now = timeGetTime();
    // With a first delay of 500 and an interval of 100, the calls come about 500 and 600 ms after
    // Add.
    const DWORD due = entry.m_CallCount == 0 ? entry.m_FirstDelay : entry.m_Interval;
    const DWORD elapsed = now - entry.m_LastTime;
    if (due > elapsed) {
      // An entry due in 40 ms makes the thread look again after 1 ms; one due in 60 ms leaves the
      // wait at 50.
      if (due - elapsed <= wait) wait = kSoonWait;
      continue;
    }
    // Taken before the call, so the callback's own running time counts towards the next interval.
    entry.m_LastTime = now;
    // Lets the callback, and other threads meanwhile, use Add and Remove. New entries go to
    // m_Added, so m_Running does not change under the loop.
    m_Lock.Leave();
    entry.m_Callback.Call();
    m_Lock.Enter();
    ++entry.m_CallCount;
    // A limit of 0 means no limit. Remove only marks the entry, which the next _Merge deletes.
    if (entry.m_CallLimit != 0 && entry.m_CallCount >= entry.m_CallLimit) {
      Remove(entry.m_Id);
      continue;
    }
    const LONG overrun = static_cast<LONG>(timeGetTime() - entry.m_LastTime) - static_cast<LONG>(entry.m_Interval);
    if (!(static_cast<LONG>(wait) < overrun)) wait = kSoonWait;
  }
  return wait;
}

// Wakes the thread so that it sees the stop without waiting out its time.
void CIntervalTimer::OnStopRequest() { m_WakeUp.Set(); }

void CIntervalTimer::ThreadProc() {
  while (IsRunning()) {
    Thread::CCriticalLock lock(&m_Lock);
    _Merge();
    DWORD wait = _RunDueEntries();
    // Deletes entries that ended during the calls before the wait, not after it, and takes in
    // those that callbacks added.
    _Merge();
    // Left before the wait, so that other threads can change entries while this one is idle.
    lock.Leave();
    m_WakeUp.Wait(wait);
  }
}

}  // namespace VostGameSDK4th::Base::Timer
