/*
 * Switches the display mode for the application window through that window's CDirectDraw, or
 * through the Win32 changer m_Fallback if there was none at construction. The choice of route is
 * made once, in the constructor, and m_pDirectDraw serves afterwards as its flag. ChangeDisplay
 * takes exclusive level and then sets the mode; Reset goes back in the opposite order. m_IsChanged
 * links the two, so Reset has nothing to do before a change.
 */
#include "sdk/graphics2d/ddraw/ChangeDisplayDDraw.h"

#include "sdk/base/app/AppManager.h"
#include "sdk/base/debug/DebugLog.h"
#include "sdk/base/window/Window.h"
#include "sdk/graphics2d/ddraw/DirectDraw.h"

namespace VostGameSDK4th::Base::AppFrame {

using Graphics::Graphics2D::CDirectDraw;
using Graphics::Graphics2D::CDirectDrawManager;

namespace {

constexpr DWORD kExclusiveLevel = DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE | DDSCL_MULTITHREADED;
constexpr DWORD kNormalLevel = DDSCL_NORMAL | DDSCL_MULTITHREADED;

IChangeDisplay* MakeChangeDisplayDDraw() { return new CChangeDisplayDDraw(); }

}  // namespace

// The CDirectDrawManager constructor calls this, so the factory is in place once that manager
// exists.
void InstallChangeDisplayDDraw() { CWindow::SetDirectDrawChangerFactory(&MakeChangeDisplayDDraw); }

CChangeDisplayDDraw::CChangeDisplayDDraw()
    : m_hWnd(CAppManager::GetInstance()->GetHWnd()), m_pDirectDraw(nullptr), m_IsChanged(false) {
  if (!m_hWnd) {
    DebugLog("CChangeDisplayDDraw::CChangeDisplayDDraw() CAppManager::GetHWnd()に失敗.以後Win32APIを使用します");
    return;
  }
  m_pDirectDraw = CDirectDrawManager::GetInstance().GetDirectDraw(m_hWnd);
  if (!m_pDirectDraw)
    DebugLog("CChangeDisplayDDraw::CChangeDisplayDDraw() DirectDrawインターフェースを取得できません.以後Win32APIを使用します");
}

// Looks the object up again on each use, since CDirectDrawManager::Finalize may have deleted the
// one seen at construction; m_pDirectDraw itself is tested for null but not dereferenced.
CDirectDraw* CChangeDisplayDDraw::_CurrentDirectDraw() {
  return CDirectDrawManager::GetInstance().GetDirectDraw(m_hWnd);
}

bool CChangeDisplayDDraw::ChangeDisplay(int width, int height, int bitDepth) {
  if (!m_pDirectDraw) return m_Fallback.ChangeDisplay(width, height, bitDepth);
  CDirectDraw* directDraw = _CurrentDirectDraw();
  if (!directDraw) return false;
  if (bitDepth == 0) return Reset();
  Sleep(100);
  // Set before the first call that can fail, so that Reset also undoes a half-made change, such as
  // exclusive level taken but SetDisplayMode refused.
  m_IsChanged = true;
  if (!directDraw->SetCooperativeLevel(kExclusiveLevel)) {
    DebugLog("CChangeDisplayDDraw::ChangeDisplay() SetCooperativeLevelに失敗");
    return false;
  }
  if (!directDraw->m_pDirectDraw ||
      directDraw->m_pDirectDraw->SetDisplayMode(static_cast<DWORD>(width), static_cast<DWORD>(height),
                                                static_cast<DWORD>(bitDepth), 0, 0) != DD_OK) {
    DebugLog("CChangeDisplayDDraw::ChangeDisplay() SetDisplayModeに失敗");
    return false;
  }
  Sleep(200);
  return true;
}

bool CChangeDisplayDDraw::Reset() {
  if (!m_pDirectDraw) return m_Fallback.Reset();
  if (!m_IsChanged) return true;
  CDirectDraw* directDraw = _CurrentDirectDraw();
  if (!directDraw) return false;
  Sleep(100);
  m_IsChanged = false;
  // The mode is restored while the window still holds exclusive level; dropping to DDSCL_NORMAL
  // first would take away the right to change it.
  if (!directDraw->m_pDirectDraw || FAILED(directDraw->m_pDirectDraw->RestoreDisplayMode())) {
    DebugLog("CChangeDisplayDDraw::Reset() RestoreDisplayModeに失敗");
    return false;
  }
  if (!directDraw->SetCooperativeLevel(kNormalLevel)) {
    DebugLog("CChangeDisplayDDraw::Reset() SetCooperativeLevelに失敗");
    return false;
  }
  Sleep(200);
  return true;
}

bool CChangeDisplayDDraw::IsSupported(int width, int height, int bitDepth) {
  return m_Fallback.IsSupported(width, height, bitDepth);
}

bool CChangeDisplayDDraw::IsChanged() { return m_pDirectDraw ? m_IsChanged : m_Fallback.IsChanged(); }

CChangeDisplayDDraw::~CChangeDisplayDDraw() {
  if (m_IsChanged && m_pDirectDraw) Reset();
}

}  // namespace VostGameSDK4th::Base::AppFrame
