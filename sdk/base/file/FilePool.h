// A low-priority thread that opens files ahead of use. The system never adds requests, so the
// thread waits on its event for the life of the process; the talk player clears the pool.
#pragma once

#include <list>
#include <string>

#include "sdk/base/file/FileImpl.h"
#include "sdk/base/thread/CriticalSection.h"
#include "sdk/base/thread/Event.h"
#include "sdk/base/thread/Thread.h"

namespace VostGameSDK4th::Base::File {

struct FilePoolEntry {
  bool clear = false;  // removed by ClearLoaded
  bool loaded = false;
  int count = 0;
  std::string name;
  CFileImpl file;
};

class CFilePool : public Thread::CThread {
 public:
  static CFilePool* GetInstance();

  // Closes and removes every entry marked to be cleared.
  void ClearLoaded();
  // Drops one reference to the entry holding that file; the last closes and removes it.
  void ReleaseFile(CFileImpl* file);

  void ThreadProc() override;
  void OnStopRequest() override;

  CFilePool();
  ~CFilePool() override;

 private:
  void _ReleaseAll();
  // Loads the first entry not loaded yet; true when others still wait (under the lock).
  bool _LoadNext();

  std::list<FilePoolEntry*> m_Requests;
  Thread::CCriticalSection m_Lock;
  Thread::CEventManual m_WakeEvent;
  DWORD m_CreatorThreadId;
};

CFilePool* GetFilePool();

}  // namespace VostGameSDK4th::Base::File
