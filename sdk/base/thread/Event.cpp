/*
 * Keeps a Win32 event and a remembered flag in step by changing both under one lock.
 */
#include "sdk/base/thread/Event.h"

namespace VostGameSDK4th::Base::Thread {

CEvent::CEvent() : m_Handle(nullptr), m_Signaled(false) {
  _Close();
  CEvent::_Create();
}

void CEvent::Set() {
  CCriticalLock lock(&m_Lock);
  SetEvent(m_Handle);
  m_Signaled = true;
}

void CEvent::Reset() {
  CCriticalLock lock(&m_Lock);
  ResetEvent(m_Handle);
  m_Signaled = false;
}

// Runs without m_Lock: Set needs that lock, so holding it here would block the very call that ends
// the wait.
DWORD CEvent::Wait(DWORD milliseconds) { return WaitForSingleObject(m_Handle, milliseconds); }

bool CEvent::IsSignaled() {
  CCriticalLock lock(&m_Lock);
  return m_Signaled;
}

CEvent::~CEvent() { CEvent::_Close(); }

HANDLE CEvent::GetHandle() { return m_Handle; }

void CEvent::_Create() {
  _Close();
  m_Handle = CreateEventA(nullptr, FALSE, FALSE, nullptr);
}

void CEvent::_Close() {
  if (m_Handle) CloseHandle(m_Handle);
  m_Handle = nullptr;
}

// The base constructor has already made an auto-reset event; this closes it and makes a
// manual-reset one instead.
CEventManual::CEventManual() { CEventManual::_Create(); }

void CEventManual::_Create() {
  _Close();
  m_Handle = CreateEventA(nullptr, TRUE, FALSE, nullptr);
}

}  // namespace VostGameSDK4th::Base::Thread
