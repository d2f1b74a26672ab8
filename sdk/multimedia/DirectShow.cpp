/*
 * Keeps a COM-holding record for each registered window and creates filters on request. Initialize
 * and Find search the same list under one lock, so two threads registering the same window cannot
 * add it twice.
 */
#include "sdk/multimedia/DirectShow.h"

#include "platform/win32/gdi/ComClassRegistry.h"
#include "sdk/base/thread/StaticInstance.h"
#include "sdk/base/thread/ThreadLocal.h"

namespace VostGameSDK4th::Base::Multimedia {

CDirectShow::CDirectShow(HWND window) : m_Window(window) { ::ComInitialize(); }

CDirectShow::~CDirectShow() { ::ComUninitialize(); }

// The caller owns the returned reference and must release it.
IBaseFilter* CDirectShow::CreateFilter(REFCLSID classId) {
  IBaseFilter* filter = nullptr;
  if (FAILED(CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, reinterpret_cast<void**>(&filter))))
    return nullptr;
  return filter;
}

CDirectShowManager* CDirectShowManager::GetInstance() { return Thread::StaticInstance<CDirectShowManager>::Get(); }

bool CDirectShowManager::Initialize(HWND window) {
  Thread::CCriticalLock hold(&m_Lock);
  for (auto& record : m_Records)
    if (record->GetHWnd() == window) return true;
  m_Records.push_back(std::make_unique<CDirectShow>(window));
  return true;
}

CDirectShow* CDirectShowManager::Find(HWND window) {
  Thread::CCriticalLock hold(&m_Lock);
  // The returned pointer survives later additions, because growing the vector moves the
  // unique_ptrs and not the records.
  for (auto& record : m_Records)
    if (record->GetHWnd() == window) return record.get();
  return nullptr;
}

}  // namespace VostGameSDK4th::Base::Multimedia
