#include "game/core/ChangeWindow.h"

#include "sdk/base/thread/StaticInstance.h"

#include <algorithm>

namespace Velmora {

using VostGameSDK4th::Base::Thread::CCriticalLock;
using VostGameSDK4th::Base::Thread::GetStaticInitLock;

bool GetWindowTypeSize(int type, int& width, int& height) {
  for (const WindowSize& size : kWindowSizes)
    if (size.type == type) {
      width = size.width;
      height = size.height;
      return true;
    }
  return false;
}

CChangeWindowManager& CChangeWindowManager::GetInstance() {
  static CChangeWindowManager* instance = nullptr;
  CCriticalLock lock(GetStaticInitLock());
  if (!instance) {
    static CChangeWindowManager manager;
    instance = &manager;
  }
  return *instance;
}

void CChangeWindowManager::Register(IChangeWindow* listener) {
  CCriticalLock lock(&m_Lock);
  if (m_Notifying || std::find(m_Listeners.begin(), m_Listeners.end(), listener) != m_Listeners.end()) return;
  m_Listeners.push_back(listener);
}

void CChangeWindowManager::Unregister(IChangeWindow* listener) {
  CCriticalLock lock(&m_Lock);
  if (m_Notifying) return;
  auto found = std::find(m_Listeners.begin(), m_Listeners.end(), listener);
  if (found != m_Listeners.end()) m_Listeners.erase(found);
}

void CChangeWindowManager::_Notify(void (IChangeWindow::*operation)()) {
  CCriticalLock lock(&m_Lock);
  m_Notifying = true;
  for (IChangeWindow* listener : m_Listeners) (listener->*operation)();
  m_Notifying = false;
}

bool CChangeWindowManager::IsEnableWindowSize(int screenWidth, int sizeIndex, int screenHeight) {
  if (sizeIndex < 0 || sizeIndex >= kWindowSizeCount) return false;
  return screenWidth >= kWindowSizes[sizeIndex].width && screenHeight >= kWindowSizes[sizeIndex].height;
}

}  // namespace Velmora
