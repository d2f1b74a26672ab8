/*
 * Claims a named mutex to learn whether the program already runs.
 */
#include "sdk/base/system/SingleApp.h"

#include "sdk/base/util/PathUtil.h"

namespace VostGameSDK4th::Base::AppFrame {

bool CSingleApp::Create() {
  // Without this, a repeated call would find its own mutex and report another copy.
  if (m_Mutex) CloseHandle(m_Mutex);
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  m_Mutex = CreateMutexA(nullptr, TRUE, ToUpperPath(ToSlashPath(path)).c_str());
  m_First = GetLastError() != ERROR_ALREADY_EXISTS;
  return m_First;
}

CSingleApp::~CSingleApp() {
  if (m_Mutex) CloseHandle(m_Mutex);
}

}  // namespace VostGameSDK4th::Base::AppFrame
