/*
 * Keeps the list of window-change listeners and works out the client size a window opens at. The
 * manager is one shared object whose listener list and notifying flag are guarded by its lock;
 * _Notify calls one member function on the listeners in the order they registered. The opening
 * size comes from the saved configuration, with kWindowSizes turning a window type into pixels.
 */
#include "game/app/ChangeWindow.h"

#include "sdk/base/debug/DebugLog.h"
#include "sdk/base/file/InitializerScript.h"
#include "sdk/base/thread/StaticInstance.h"

#include <algorithm>

namespace Velmora {

using VostGameSDK4th::Base::AppFrame::CInitializerScript;
using VostGameSDK4th::Base::Thread::CCriticalLock;
using VostGameSDK4th::Base::Thread::GetStaticInitLock;

// An unlisted type returns false and leaves width and height as the caller set them.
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
  // A call made from inside a notification changes nothing, since growing the vector would
  // invalidate the iterators of the loop in _Notify. A listener already listed is not added twice.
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
  // sizeIndex is a row of kWindowSizes, not a window type; the range test must precede the table
  // reads.
  if (sizeIndex < 0 || sizeIndex >= kWindowSizeCount) return false;
  return screenWidth >= kWindowSizes[sizeIndex].width && screenHeight >= kWindowSizes[sizeIndex].height;
}

namespace {

// The settings' own size for type 0: beyond this a window's pictures would take gigabytes.
constexpr int kMaxClientSide = 8192;

bool IsUsableClientSize(int width, int height) {
  return width > 0 && height > 0 && width <= kMaxClientSide && height <= kMaxClientSide;
}

}  // namespace

void CChangeWindowType::GetInitialClientSize(int& width, int& height) {
  width = 800;
  height = 600;
  if (m_ConfigData.ConfigData[CONFIG_START_SCREEN] == 0) return;
  m_WindowType = m_ConfigData.ConfigData[CONFIG_WINDOW_TYPE];
  if (m_WindowType == WINDOW_1280x720) {
    // Only here does type 0 take its size from the settings.
    width = CInitializerScript::GetInt("WindowWidth");
    height = CInitializerScript::GetInt("WindowHeight");
    // A setting of 1920 x 9000 fails here because 9000 exceeds 8192, so both sides are replaced
    // from the table.
    if (!IsUsableClientSize(width, height)) {
      const int givenWidth = width, givenHeight = height;
      GetWindowTypeSize(WINDOW_1280x720, width, height);
      DebugLog("CChangeWindowType::GetInitialClientSize() cfg\\init.iniの大きさ%dx%dは使えないため%dx%dにする", givenWidth,
               givenHeight, width, height);
    }
  } else if (m_WindowType != WINDOW_800x600) {
    // For a type missing from the table, the 800 x 600 set above stands.
    GetWindowTypeSize(m_WindowType, width, height);
  }
}

}  // namespace Velmora
