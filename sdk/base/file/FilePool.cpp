/*
 * Opens queued files on a background thread, one per pass, and removes them on request. m_Lock
 * guards the list and its entries, while m_WakeEvent keeps the thread asleep when nothing is left
 * to load.
 */
#include "sdk/base/file/FilePool.h"

#include "sdk/base/app/AppManager.h"
#include "sdk/base/thread/StaticInstance.h"

namespace VostGameSDK4th::Base::File {
namespace {

constexpr DWORD kPauseAfterWake = 5;

template <typename Remove>
void RemoveEntries(std::list<FilePoolEntry*>& entries, Remove shouldRemove) {
  for (auto it = entries.begin(); it != entries.end();) {
    if (!shouldRemove(**it)) {
      ++it;
      continue;
    }
    (*it)->file.Close();
    delete *it;
    it = entries.erase(it);
  }
}

}  // namespace

CFilePool* CFilePool::GetInstance() { return Thread::StaticInstance<CFilePool>::Get(); }

CFilePool* GetFilePool() { return CFilePool::GetInstance(); }

CFilePool::CFilePool() : m_CreatorThreadId(GetCurrentThreadId()) { Start(THREAD_PRIORITY_LOWEST); }

CFilePool::~CFilePool() {
  {
    // Under the lock the stop cannot fall between the thread's IsRunning test and its Reset, which
    // would wipe out the wake-up and leave the thread waiting.
    Thread::CCriticalLock lock(&m_Lock);
    RequestStop();
  }
  _ReleaseAll();
  Stop();
}

void CFilePool::ClearLoaded() {
  Thread::CCriticalLock lock(&m_Lock);
  RemoveEntries(m_Requests, [](const FilePoolEntry& entry) { return entry.clear; });
}

void CFilePool::ReleaseFile(CFileImpl* file) {
  if (!file) return;
  Thread::CCriticalLock lock(&m_Lock);
  // The count drops only for the matching entry: 2 becomes 1 and stays, 1 becomes 0 and goes. The
  // file lives inside its entry, so the caller's pointer dies with it.
  RemoveEntries(m_Requests, [file](FilePoolEntry& entry) { return &entry.file == file && --entry.count <= 0; });
}

void CFilePool::_ReleaseAll() {
  Thread::CCriticalLock lock(&m_Lock);
  RemoveEntries(m_Requests, [](const FilePoolEntry&) { return true; });
}

bool CFilePool::_LoadNext() {
  bool loadedOne = false;
  bool waiting = false;
  for (FilePoolEntry* entry : m_Requests) {
    if (entry->loaded) continue;
    if (loadedOne) {
      waiting = true;
      break;
    }
    entry->file.Load(entry->name);
    // Set whatever Load returned, so a file that failed to open is not tried again.
    entry->loaded = true;
    loadedOne = true;
  }
  return waiting;
}

void CFilePool::ThreadProc() {
  // Answers for the window of the thread that created the pool.
  AppFrame::CAppManager::GetInstance()->AttachThread(m_CreatorThreadId);
  while (IsRunning()) {
    {
      Thread::CCriticalLock lock(&m_Lock);
      // While entries still wait the event stays set, so the next Wait returns at once and another
      // file is loaded after the pause.
      if (!_LoadNext() && IsRunning()) m_WakeEvent.Reset();
    }
    m_WakeEvent.Wait(INFINITE);
    Sleep(kPauseAfterWake);
  }
}

void CFilePool::OnStopRequest() { m_WakeEvent.Set(); }

}  // namespace VostGameSDK4th::Base::File
