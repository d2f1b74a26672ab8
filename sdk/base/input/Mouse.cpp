/*
 * Gathers mouse input from window messages and turns it into per-frame state. OnWindowMessage
 * notes presses, releases and wheel turns as they arrive; Update then moves them into the current
 * of two button snapshots, and the queries compare that one with the previous. The cursor position
 * is asked from Windows at each call instead. CMouse owns a CMouseWin32API and forwards to it,
 * answering false, 0 or the origin after Release.
 */
#include "sdk/base/input/Mouse.h"

#include "sdk/base/app/AppManager.h"

namespace VostGameSDK4th::Base::Input {

CMouseWin32API::CMouseWin32API()
    : m_hWnd(AppFrame::CAppManager::GetInstance()->GetHWnd()), m_pWindow(nullptr), m_Current(0), m_Wheel(0),
      m_WheelAccumulator(0) {
  if (AppFrame::IAppBase* app = AppFrame::CAppManager::GetInstance()->GetAppBase()) m_pWindow = app->GetWindow();
  ClearAll();
  // Comes last, so the fields are already set when the first message arrives through the hook.
  AppFrame::CAppManager::GetInstance()->AddWinMsgHook(this);
}

// Without this, a later message would be delivered to a destroyed object.
CMouseWin32API::~CMouseWin32API() { AppFrame::CAppManager::GetInstance()->RemoveWinMsgHook(this); }

void CMouseWin32API::ClearAll() {
  m_Current = 0;
  m_Wheel = 0;
  m_WheelAccumulator = 0;
  for (Button& button : m_Buttons) button = Button{{false, false}, false, false};
}

bool CMouseWin32API::IsCursorInClient() {
  // With no window there is no client area to leave, so the cursor counts as inside.
  if (!m_hWnd) return true;
  RECT client;
  GetClientRect(m_hWnd, &client);
  POINT position = GetPos();
  // The right and bottom edges are exclusive: in a client area 640 wide, x = 639 is inside and 640
  // is outside.
  return position.x >= 0 && position.x < client.right && position.y >= 0 && position.y < client.bottom;
}

bool CMouseWin32API::Update() {
  m_Guard.Expire();
  if (m_pWindow && !m_pWindow->IsActive()) {
    ClearAll();
    return true;
  }
  // Hands over the notches gathered since the last Update and restarts the sum, so a notch is
  // reported in one frame only.
  m_Wheel = m_WheelAccumulator;
  m_WheelAccumulator = 0;
  m_Current ^= 1;
  for (Button& button : m_Buttons) {
    // A click that starts and ends between two Updates has held false again by now; pressed still
    // makes it down for this frame, so it reads pushed now and released in the next.
    button.down[m_Current] = button.held || button.pressed;
    button.pressed = false;
  }
  // Leaving the client area forgets the buttons: they read pushed again only after a new press.
  if (!IsCursorInClient()) ClearAll();
  return true;
}

// Maps the codes 1, 2 and 4 to array indexes. They do not combine: 3 reaches the default and reads
// false.
bool CMouseWin32API::Ask(int button, ButtonQuery query) {
  switch (button) {
    case MOUSE_L: return (this->*query)(kLeft);
    case MOUSE_R: return (this->*query)(kRight);
    case MOUSE_M: return (this->*query)(kMiddle);
    default: return false;
  }
}

bool CMouseWin32API::IsDown(int button) { return Ask(button, &CMouseWin32API::Down); }
bool CMouseWin32API::IsPush(int button) { return Ask(button, &CMouseWin32API::Pushed); }
bool CMouseWin32API::IsRelease(int button) { return Ask(button, &CMouseWin32API::Released); }

POINT CMouseWin32API::GetPos() {
  POINT position{0, 0};
  GetCursorPos(&position);
  // In full screen the screen coordinates are returned unchanged. In a window they become client
  // coordinates, negative when the cursor is left of or above the client area.
  if (m_hWnd && !(m_pWindow && m_pWindow->IsFullScreen())) ScreenToClient(m_hWnd, &position);
  return position;
}

void CMouseWin32API::GetPosXY(int* x, int* y) {
  POINT position = GetPos();
  if (x) *x = position.x;
  if (y) *y = position.y;
}

bool CMouseWin32API::SetPos(POINT point) {
  // Reverses the conversion of GetPos under the same condition, so both use the same coordinates.
  if (m_hWnd && !(m_pWindow && m_pWindow->IsFullScreen())) ClientToScreen(m_hWnd, &point);
  return SetCursorPos(point.x, point.y) != FALSE;
}

bool CMouseWin32API::SetPosXY(int x, int y) { return SetPos(POINT{x, y}); }

void CMouseWin32API::SetGuardTime(DWORD milliseconds) {
  m_Guard.SetTime(milliseconds);
  // This forgets held as well, so a button kept down through the guard stays up afterwards until a
  // new press message. With 0 the guard just ends and the state is kept.
  if (milliseconds) ClearAll();
}

void CMouseWin32API::SetGuardFrame(int frames) {
  m_Guard.SetFrames(frames);
  if (frames) ClearAll();
}

LRESULT CMouseWin32API::OnWindowMessage(HWND, UINT message, WPARAM wParam, LPARAM) {
  auto press = [](Button& button) {
    // Only a change from up to down counts as a press; a repeated down message does not.
    if (!button.held) button.pressed = true;
    button.held = true;
  };
  switch (message) {
    case WM_LBUTTONDOWN: press(m_Buttons[kLeft]); break;
    case WM_RBUTTONDOWN: press(m_Buttons[kRight]); break;
    case WM_MBUTTONDOWN: press(m_Buttons[kMiddle]); break;
    // A button pressed in the client area may be let go over the title bar or border, which sends
    // the NC message; without it held would stay set.
    case WM_LBUTTONUP: case WM_NCLBUTTONUP: m_Buttons[kLeft].held = false; break;
    case WM_RBUTTONUP: case WM_NCRBUTTONUP: m_Buttons[kRight].held = false; break;
    case WM_MBUTTONUP: case WM_NCMBUTTONUP: m_Buttons[kMiddle].held = false; break;
    // The high word is a signed delta, hence the cast to SHORT. Dividing by -WHEEL_DELTA makes
    // turns towards the user positive: -240 gives 2.
    case WM_MOUSEWHEEL: m_WheelAccumulator += static_cast<SHORT>(HIWORD(wParam)) / -WHEEL_DELTA; break;
    default: break;
  }
  return 0;
}

CMouse::CMouse() : m_pImpl(new CMouseWin32API()) {}
CMouse::~CMouse() { Release(); }

bool CMouse::Initialize() {
  // Deleting the old object first takes its message hook out before the new one adds its own.
  Release();
  m_pImpl = new CMouseWin32API();
  return m_pImpl != nullptr;
}

void CMouse::Release() {
  delete m_pImpl;
  m_pImpl = nullptr;
}

bool CMouse::IsEnable() { return m_pImpl && m_pImpl->IsEnable(); }
bool CMouse::Update() { return IsEnable() && m_pImpl->Update(); }
bool CMouse::IsDown(int button) { return IsEnable() && m_pImpl->IsDown(button); }
bool CMouse::IsPush(int button) { return IsEnable() && m_pImpl->IsPush(button); }
bool CMouse::IsRelease(int button) { return IsEnable() && m_pImpl->IsRelease(button); }
bool CMouse::SetPos(POINT point) { return IsEnable() && m_pImpl->SetPos(point); }
bool CMouse::SetPosXY(int x, int y) { return IsEnable() && m_pImpl->SetPosXY(x, y); }
bool CMouse::IsDownL() { return IsEnable() && m_pImpl->IsDownL(); }
bool CMouse::IsDownR() { return IsEnable() && m_pImpl->IsDownR(); }
bool CMouse::IsDownM() { return IsEnable() && m_pImpl->IsDownM(); }
bool CMouse::IsPushL() { return IsEnable() && m_pImpl->IsPushL(); }
bool CMouse::IsPushR() { return IsEnable() && m_pImpl->IsPushR(); }
bool CMouse::IsPushM() { return IsEnable() && m_pImpl->IsPushM(); }
bool CMouse::IsReleaseL() { return IsEnable() && m_pImpl->IsReleaseL(); }
bool CMouse::IsReleaseR() { return IsEnable() && m_pImpl->IsReleaseR(); }
bool CMouse::IsReleaseM() { return IsEnable() && m_pImpl->IsReleaseM(); }
int CMouse::GetWheel() { return IsEnable() ? m_pImpl->GetWheel() : 0; }
bool CMouse::IsGuard() { return IsEnable() && m_pImpl->IsGuard(); }

// A mouse that is off or guarded stands at the origin.
POINT CMouse::GetPos() { return IsEnable() && !m_pImpl->IsGuard() ? m_pImpl->GetPos() : POINT{0, 0}; }

void CMouse::GetPosXY(int* x, int* y) {
  // Uses CMouse::GetPos rather than the implementation's GetPosXY, so a guarded mouse gives the
  // origin here too.
  POINT position = GetPos();
  if (x) *x = position.x;
  if (y) *y = position.y;
}

void CMouse::SetGuardTime(DWORD milliseconds) {
  if (IsEnable()) m_pImpl->SetGuardTime(milliseconds);
}

void CMouse::SetGuardFrame(int frames) {
  if (IsEnable()) m_pImpl->SetGuardFrame(frames);
}

}  // namespace VostGameSDK4th::Base::Input
