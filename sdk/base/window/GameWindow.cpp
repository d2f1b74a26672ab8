/*
 * Runs the game window in windowed and full-screen mode. SetFullScreen is the one way between
 * them: it changes style, placement and display mode, and records the new depth only after
 * success. In full screen the window has no frame or menu, so moving the mouse to the top row
 * creates a second window, the cover, which shows title bar and menu and passes its input on to
 * the game window. WindowProc serves both windows, and its handlers return 0 to let a message go
 * on to the next one.
 */
#include "sdk/base/window/GameWindow.h"

namespace VostGameSDK4th::Base::AppFrame {
namespace {

// The largest screen the game shows; painting it covers every full-screen size.
constexpr int kBlackWidth = 1280;
constexpr int kBlackHeight = 960;

bool IsCoverForwarded(UINT message) {
  switch (message) {
    case WM_CLOSE: case WM_NCLBUTTONUP: case WM_NCRBUTTONUP: case WM_NCMBUTTONUP: case WM_COMMAND:
    case WM_SYSCOMMAND: case WM_MOUSEMOVE: case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: case WM_MBUTTONDOWN: case WM_MBUTTONUP: case WM_MOUSEWHEEL:
      return true;
    default:
      return false;
  }
}

}  // namespace

CGameWindow::~CGameWindow() { Destroy(); }

bool CGameWindow::Create(CWindowInfo* info) {
  Thread::CCriticalLock lock(&GetWindowLock());
  // Set before the base creates the window, because messages can arrive during that call.
  m_EraseOnce = true;
  if (!CWindow::Create(info)) return false;
  m_IsWindowActive = true;
  return true;
}

void CGameWindow::Destroy() {
  Thread::CCriticalLock lock(&GetWindowLock());
  // The order matters: the cover has the game window as its parent, and leaving full screen still
  // needs the window handle, so both come before the base destroys the window.
  DestroyCover();
  SetFullScreen(0);
  CWindow::Destroy();
  m_IsMinimizedFromFullScreen = false;
  m_SavedBitDepth = 0;
  m_IsWindowActive = false;
}

bool CGameWindow::IsActive() {
  if (!IsFullScreen()) return m_IsWindowActive;
  // Clicking the cover deactivates the game window, yet the player is still in the game, so in
  // full screen either window counts.
  return m_IsWindowActive || m_IsCoverActive;
}

void CGameWindow::NotifyOwner(int) {}

bool CGameWindow::SetFullScreen(int bitDepth) {
  if (!GetChangeDisplay()) return false;
  if (bitDepth != 0) {
    if (!EnterFullScreen(bitDepth)) return false;
  } else {
    if (!IsFullScreen()) return true;
    // Hiding the window while leaving deactivates the program; that must not leave again.
    m_IsChangingMode = true;
    bool left = LeaveFullScreen();
    m_IsChangingMode = false;
    if (!left) return false;
  }
  // Recorded only now, so that IsFullScreen answers for the old mode while the switch is running.
  SetFullScreenBitDepth(bitDepth);
  InvalidateRect(GetHWnd(), nullptr, FALSE);
  NotifyOwner(GetFullScreenBitDepth());
  return true;
}

bool CGameWindow::EnterFullScreen(int bitDepth) {
  HWND window = GetHWnd();
  const CWindowInfo& info = GetInfo();
  // This only detaches the menu; the handle stays valid for the cover and for the return to
  // windowed mode.
  if (GetMenuHandle()) ::SetMenu(window, nullptr);
  SetWindowLongA(window, GWL_STYLE, static_cast<LONG_PTR>(kFullScreenStyle));
  SetWindowLongA(window, GWL_EXSTYLE, 0);
  SetWindowPos(window, HWND_TOP, 0, 0, info.m_Width, info.m_Height, SWP_FRAMECHANGED);
  if (!GetChangeDisplay()->ChangeDisplay(info.m_Width, info.m_Height, bitDepth)) {
    SetFullScreen(0);
    return false;
  }
  PaintBlack();
  BringWindowToTop(window);
  return true;
}

bool CGameWindow::LeaveFullScreen() {
  HWND window = GetHWnd();
  // Read before the window is hidden and shown normally below, which would lose the minimised
  // state; it is put back near the end.
  bool wasMinimized = ::IsIconic(window) != FALSE;
  ShowWindow(window, SW_HIDE);
  HideCover();
  if (!GetChangeDisplay()->Reset()) return false;
  ShowWindow(window, SW_HIDE);
  ShowWindow(window, SW_SHOWNORMAL);
  RECT outer = StoredOuterRect();
  POINT position = PlacementOf(outer);
  if (GetMenuHandle()) ::SetMenu(window, GetMenuHandle());
  SetWindowLongA(window, GWL_STYLE, static_cast<LONG_PTR>(GetInfo().m_Style));
  SetWindowLongA(window, GWL_EXSTYLE, static_cast<LONG_PTR>(GetInfo().m_ExStyle));
  SetWindowPos(window, HWND_NOTOPMOST, position.x, position.y, outer.right - outer.left, outer.bottom - outer.top,
               SWP_FRAMECHANGED);
  if (wasMinimized) ShowWindow(window, SW_SHOWMINNOACTIVE);
  PaintBlack();
  return true;
}

void CGameWindow::PaintBlack() {
  HWND window = GetHWnd();
  HDC dc = GetDC(window);
  HGDIOBJ previous = SelectObject(dc, GetStockObject(BLACK_BRUSH));
  PatBlt(dc, 0, 0, kBlackWidth, kBlackHeight, PATCOPY);
  // The device context must get its old brush back before it is released.
  SelectObject(dc, previous);
  ReleaseDC(window, dc);
}

LRESULT CGameWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window == m_hCover && m_hCover) return CoverWindowProc(window, message, wParam, lParam);
  // A result other than 0 ends the handling here; 0 passes the message to the base handler and
  // then to the hooks.
  if (LRESULT result = OnGameMessage(window, message, wParam, lParam)) return result;
  if (LRESULT result = OnMessage(window, message, wParam, lParam)) return result;
  // The system never maximises the game window itself.
  bool callDefault = !(message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_MAXIMIZE);
  return GetHookList().Dispatch(window, message, wParam, lParam, GetPrevWndProc(), callDefault);
}

LRESULT CGameWindow::CoverWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ACTIVATE) {
    m_IsCoverActive = LOWORD(wParam) != 0;
    return 0;
  }
  if (IsCoverForwarded(message)) {
    // The cover shares the game's title bar and menu, so a command or click on it must reach the
    // game window as if made there.
    SendMessageA(GetHWnd(), message, wParam, lParam);
    return 1;
  }
  if (message == WM_ERASEBKGND) return 1;
  return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CGameWindow::OnGameMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ACTIVATE:
      m_IsWindowActive = LOWORD(wParam) != 0;
      return 0;
    case WM_ERASEBKGND:
      // The first erase goes through to the later handlers; from then on 1 tells Windows that the
      // background is done, which keeps it from being painted over the picture.
      if (!m_EraseOnce) return 1;
      m_EraseOnce = false;
      return 0;
    case WM_ACTIVATEAPP:
      // When the program loses the foreground, full screen is given up, but only for the display
      // changer of type 1, the one that alters the desktop mode. While the mode is being changed
      // the message is ignored, as the change itself causes it.
      if (!m_IsChangingMode && !IsActive() && IsFullScreen() && GetChangeDisplay()->GetType() == 1) SetFullScreen(0);
      return 0;
    case WM_MOUSEMOVE:
      if (IsFullScreen()) {
        int y = HIWORD(lParam);
        // The top pixel row opens the cover and a position below its height closes it. With a
        // height of 54, rows 0 to 53 keep it open.
        if (m_IsCoverShown && y >= m_CoverHeight) HideCover();
        else if (!m_IsCoverShown && y == 0) ShowCover();
      }
      return 0;
    case WM_SYSCOMMAND:
      return OnSysCommand(wParam & 0xFFF0);
    default:
      return 0;
  }
}

LRESULT CGameWindow::OnSysCommand(WPARAM command) {
  HWND window = GetHWnd();
  bool fullScreen = IsFullScreen();
  bool backToFullScreen = !fullScreen && m_IsMinimizedFromFullScreen && m_SavedBitDepth != 0;
  switch (command) {
    case SC_KEYMENU:
      // Swallows the menu key while no menu is visible; with the cover shown it works as usual.
      return fullScreen && !m_IsCoverShown ? 1 : 0;
    case SC_MINIMIZE:
      if (!fullScreen) return 0;
      m_IsMinimizedFromFullScreen = true;
      // The depth must be saved before SetFullScreen(0) replaces it. With a saved depth of 16, a
      // later restore or maximise calls SetFullScreen(16).
      m_SavedBitDepth = GetFullScreenBitDepth();
      ShowWindow(window, SW_MINIMIZE);
      SetFullScreen(0);
      // Leaving full screen shows the window on its way, so it is minimised once more.
      ShowWindow(window, SW_MINIMIZE);
      return 1;
    case SC_MAXIMIZE:
    case SC_RESTORE:
      if (backToFullScreen) {
        m_IsMinimizedFromFullScreen = false;
        ShowWindow(window, SW_SHOWMAXIMIZED);
        SetFullScreen(m_SavedBitDepth);
        return 1;
      }
      if (command == SC_RESTORE) {
        // Returning 0 leaves an ordinary restore, including that of a minimised window, to the
        // default handling.
        if (!fullScreen || ::IsIconic(window)) return 0;
        SetFullScreen(0);
        return 1;
      }
      if (fullScreen) return 0;
      if (::IsIconic(window)) ShowWindow(window, SW_SHOWMAXIMIZED);
      {
        HDC screen = GetDC(nullptr);
        // Maximising a normal window means full screen at the depth the desktop has now.
        int depth = GetDeviceCaps(screen, BITSPIXEL);
        ReleaseDC(nullptr, screen);
        SetFullScreen(depth);
      }
      return 1;
    default:
      return 0;
  }
}

void CGameWindow::ShowCover() {
  if (!m_IsCoverShown) {
    CreateCover();
    if (m_hCover) {
      ShowWindow(m_hCover, SW_SHOW);
      BringWindowToTop(m_hCover);
    }
  }
  // Set even if the cover could not be created. Its height is then 0, so the next mouse move in
  // full screen takes the state back through HideCover.
  m_IsCoverShown = true;
}

void CGameWindow::HideCover() {
  if (m_IsCoverShown) {
    DestroyCover();
    // Destroying the cover may leave another window active, so the game window is activated
    // explicitly.
    SetActiveWindow(GetHWnd());
    BringWindowToTop(GetHWnd());
  }
  m_IsCoverShown = false;
}

void CGameWindow::CreateCover() {
  DestroyCover();
  const CWindowInfo& info = GetInfo();
  DWORD style = (info.m_Style & ~WS_VISIBLE) | WS_MAXIMIZE;
  // With a client height of 0 the adjusted rectangle holds only frame, title bar and menu. A top
  // of -50 and a bottom of 4 give a cover 54 pixels high.
  RECT rect{0, 0, info.m_Width, 0};
  AdjustWindowRectEx(&rect, style, GetMenuHandle() != nullptr, WS_EX_TOPMOST);
  m_CoverWidth = info.m_Width;
  m_CoverHeight = rect.bottom - rect.top;
  m_hCover = CreateWindowExA(WS_EX_TOPMOST, info.m_WndClass.lpszClassName, info.m_Title.c_str(), style, 0, 0,
                             m_CoverWidth, m_CoverHeight, GetHWnd(), nullptr, info.m_WndClass.hInstance, nullptr);
  if (!m_hCover) {
    m_CoverWidth = m_CoverHeight = 0;
    m_IsCoverActive = false;
    return;
  }
  SetWindowPos(m_hCover, nullptr, 0, 0, m_CoverWidth, m_CoverHeight, SWP_NOZORDER);
  // Without the Move command the cover cannot be dragged away from the top edge.
  DeleteMenu(GetSystemMenu(m_hCover, FALSE), SC_MOVE, MF_BYCOMMAND);
  if (GetMenuHandle()) ::SetMenu(m_hCover, GetMenuHandle());
  // The pointer is converted to IWindow first because that base may lie at another address than
  // this object; it must be read back as the same type.
  SetWindowLongA(m_hCover, GWL_USERDATA, reinterpret_cast<LONG_PTR>(static_cast<IWindow*>(this)));
  m_IsCoverActive = true;
}

void CGameWindow::DestroyCover() {
  if (!m_hCover) return;
  // DestroyWindow also destroys a menu still attached to the window, and the game window goes on
  // using this one.
  if (GetMenuHandle()) ::SetMenu(m_hCover, nullptr);
  DestroyWindow(m_hCover);
  m_hCover = nullptr;
  m_IsCoverActive = false;
  m_CoverWidth = m_CoverHeight = 0;
}

}  // namespace VostGameSDK4th::Base::AppFrame
