/*
 * Shares a fixed-size block of memory between processes, with access bracketed by Lock and Unlock.
 * Create must succeed first, as Lock returns null without a mapping.
 */
#include "sdk/base/file/FileMapping.h"

#include "platform/win32/kernel/FileMapping.h"

namespace VostGameSDK4th::Base::File {

CFileMapping::~CFileMapping() {
  Unlock();
  if (m_hMapping) CloseHandle(m_hMapping);
  m_hMapping = nullptr;
  m_Name.clear();
}

bool CFileMapping::Create(const std::string& name) {
  Unlock();
  if (m_hMapping) CloseHandle(m_hMapping);
  m_Name.clear();
  m_hMapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE | SEC_COMMIT, 0, kSize, name.c_str());
  if (!m_hMapping) return false;
  m_Name = name;
  return true;
}

void* CFileMapping::Lock() {
  Unlock();
  if (!m_hMapping || !m_Section.Enter((m_Name + "MutexName").c_str())) return nullptr;
  m_pView = MapViewOfFile(m_hMapping, FILE_MAP_ALL_ACCESS, 0, 0, 0);
  // Holding the mutex without a view would keep the other side waiting for nothing.
  if (!m_pView) m_Section.Leave();
  return m_pView;
}

void CFileMapping::Unlock() {
  // The view goes before the mutex is left, so this side no longer has the bytes mapped when the
  // other side enters.
  if (m_pView) UnmapViewOfFile(m_pView);
  m_pView = nullptr;
  m_Section.Leave();
}

}  // namespace VostGameSDK4th::Base::File
