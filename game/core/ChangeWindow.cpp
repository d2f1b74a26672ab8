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

int WindowSizeIndex(int type) {
  for (int i = 0; i < kWindowSizeCount; ++i)
    if (kWindowSizes[i].type == type) return i;
  return -1;
}

int FittingWindowType(int type, const bool (&fits)[kWindowSizeCount]) {
  const int index = WindowSizeIndex(type);
  if (index < 0 || fits[index]) return type;
  int largest = -1, smallest = 0;
  auto area = [](int i) { return kWindowSizes[i].width * kWindowSizes[i].height; };
  for (int i = 0; i < kWindowSizeCount; ++i) {
    if (fits[i] && (largest < 0 || area(i) > area(largest))) largest = i;
    if (area(i) < area(smallest)) smallest = i;
  }
  return kWindowSizes[largest >= 0 ? largest : smallest].type;
}

int FittingWindowType(int type, int screenWidth, int screenHeight) {
  bool fits[kWindowSizeCount];
  for (int i = 0; i < kWindowSizeCount; ++i) fits[i] = CChangeWindowManager::IsEnableWindowSize(screenWidth, i, screenHeight);
  return FittingWindowType(type, fits);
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
