/*
 * Takes a named mutex in up to two steps: creating it gives ownership only if the name is new,
 * otherwise Enter waits.
 */
#include "sdk/base/thread/Mutex.h"

namespace VostGameSDK4th::Base::Thread {

int CMutex::Create(const char* name) {
  Release();
  m_Handle = CreateMutexA(nullptr, TRUE, name);
  if (!m_Handle) return 0;
  // Both cases return a handle and differ only in the last error, so no other call may come before
  // this line.
  return GetLastError() == ERROR_ALREADY_EXISTS ? 2 : 1;
}

void CMutex::Wait(DWORD milliseconds) {
  if (m_Handle) WaitForSingleObject(m_Handle, milliseconds);
}

void CMutex::Release() {
  if (!m_Handle) return;
  ReleaseMutex(m_Handle);
  CloseHandle(m_Handle);
  m_Handle = nullptr;
}

CMutex::~CMutex() { CMutex::Release(); }

bool CMutexSection::Enter(const char* name) {
  switch (m_Mutex.Create(name)) {
    case 1: return true;
    case 2: m_Mutex.Wait(INFINITE); return true;
    default: return false;
  }
}

void CMutexSection::Leave() { m_Mutex.Release(); }

CMutexSection::~CMutexSection() { m_Mutex.Release(); }

}  // namespace VostGameSDK4th::Base::Thread
