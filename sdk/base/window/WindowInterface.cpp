/*
 * Fills a window description with defaults, a centred 1280 by 720 client area under a caption, so
 * that a caller changes only what differs before Create.
 */
#include "sdk/base/window/WindowInterface.h"

#include "sdk/base/file/AppInitializer.h"

#include <cstring>

namespace VostGameSDK4th::Base::AppFrame {

CWindowInfo::CWindowInfo()
    : m_Title("Application"),
      m_Style(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX),
      m_ExStyle(0),
      m_X(0),
      m_Y(0),
      m_Width(1280),
      m_Height(720),
      m_hParent(nullptr),
      m_IsCenter(true),
      m_IsClientSize(true),
      m_IsFocus(false),
      m_hMenu(nullptr) {
  // The window procedure stays null here; CWindow::_Create fills it in.
  std::memset(&m_WndClass, 0, sizeof(m_WndClass));
  m_WndClass.cbSize = sizeof(WNDCLASSEXA);
  // Without an initialiser the instance is null.
  m_WndClass.hInstance = g_pAppInitializer ? g_pAppInitializer->GetInstance() : nullptr;
  m_WndClass.hIcon = LoadIconA(nullptr, IDI_WINLOGO);
  m_WndClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  m_WndClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  m_WndClass.lpszClassName = "Application";
}

}  // namespace VostGameSDK4th::Base::AppFrame
