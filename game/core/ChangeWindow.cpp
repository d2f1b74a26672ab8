/*
 * Picks a window size the desktop has room for and tells registered listeners about a window
 * change. The room is first turned into six usable flags; a wanted type whose flag is not set is
 * then replaced by another. Listeners sit in one shared manager, whose lock covers both the list
 * and the mark of a running notification.
 */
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

void UsableWindowSizes(int roomWidth, int roomHeight, bool (&usable)[kWindowSizeCount]) {
  const bool noneFits = IsRoomBelowEveryWindowSize(roomWidth, roomHeight);
  // Indexes 2 and 5 end each group of three, so a 640x480 room still gets 800x450 and 800x600.
  for (int i = 0; i < kWindowSizeCount; ++i)
    usable[i] = noneFits ? i % 3 == 2 : CChangeWindowManager::IsEnableWindowSize(roomWidth, i, roomHeight);
}

bool IsRoomBelowEveryWindowSize(int roomWidth, int roomHeight) {
  for (int i = 0; i < kWindowSizeCount; ++i)
    if (CChangeWindowManager::IsEnableWindowSize(roomWidth, i, roomHeight)) return false;
  return true;
}

int FittingWindowType(int type, const bool (&usable)[kWindowSizeCount]) {
  const int index = WindowSizeIndex(type);
  if (index < 0 || usable[index]) return type;
  // Each shape's sizes stand largest first in the table.
  const int shape = index / 3;
  // Type 12 in an 800x450 room has index 5, shape 1; nothing in 3 to 5 is usable, so the second
  // pass, shape 0, returns type 2.
  for (int tried : {shape, 1 - shape})
    for (int i = tried * 3; i < tried * 3 + 3; ++i)
      if (usable[i]) return kWindowSizes[i].type;
  return kWindowSizes[shape * 3 + 2].type;
}

int FittingWindowType(int type, int roomWidth, int roomHeight) {
  bool usable[kWindowSizeCount];
  UsableWindowSizes(roomWidth, roomHeight, usable);
  return FittingWindowType(type, usable);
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
  // Other threads wait at the lock until a notification ends, so only a call from inside a
  // listener finds the mark set. Growing the list then could invalidate the iterators of the loop
  // in _Notify.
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
  // Checked first, since the index goes straight into the table.
  if (sizeIndex < 0 || sizeIndex >= kWindowSizeCount) return false;
  return screenWidth >= kWindowSizes[sizeIndex].width && screenHeight >= kWindowSizes[sizeIndex].height;
}

}  // namespace Velmora
