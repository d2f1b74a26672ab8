// A named block of shared memory guarded by a named mutex, through which the game talks to an
// external script editor.
#pragma once

#include <string>

#include "platform/win32/Windows.h"
#include "sdk/base/thread/Mutex.h"

namespace VostGameSDK4th::Base::File {

class CFileMapping {
 public:
  // The mapping's length; the layout of its bytes belongs to its user.
  static constexpr DWORD kSize = 544;

  CFileMapping() = default;
  CFileMapping(const CFileMapping&) = delete;
  CFileMapping& operator=(const CFileMapping&) = delete;
  virtual ~CFileMapping();

  // Creates the mapping, or opens it when another process created it under that name.
  bool Create(const std::string& name);
  // Waits for the mutex <name>MutexName and maps the bytes; null (holding nothing) on failure.
  void* Lock();
  // Unmaps the bytes and leaves the mutex.
  void Unlock();

 protected:
  std::string m_Name;
  HANDLE m_hMapping = nullptr;
  void* m_pView = nullptr;
  Thread::CMutexSection m_Section;
};

}  // namespace VostGameSDK4th::Base::File
