/*
 * Creates one Win32 window from a CWindowInfo and ties it to its object through GWL_USERDATA.
 * After creation _WndProc reads that pointer and calls the virtual WindowProc, which asks
 * OnMessage, then the hooks, then the earlier or default procedure. m_Info keeps the windowed
 * style, size and place, from which the Reset methods and the return from full screen restore the
 * window. The display changer is there from construction to destruction, while the window, its
 * menu and its CIME come and go with Create and Destroy.
 */
#include "sdk/base/window/Window.h"

#include "sdk/base/util/StringUtil.h"

#include <cstring>

namespace VostGameSDK4th::Base::AppFrame {
namespace {

constexpr int kWindows2000 = 8;
constexpr int kTitleBufferSize = 260;

CWindow::ChangeDisplayFactory g_DirectDrawChangerFactory = nullptr;

struct ScreenSize {
  int width = GetSystemMetrics(SM_CXSCREEN);
  int height = GetSystemMetrics(SM_CYSCREEN);
};

bool IsWindows2000OrLater() {
  int servicePack = 0;
  return GetOSVersionCode(servicePack) >= kWindows2000;
}

const char* const kStandardControlClasses[] = {"BUTTON", "COMBOBOX", "EDIT", "LISTBOX", "MDICLIENT", "SCROLLBAR",
                                               "STATIC"};

}  // namespace

// The comparison is case-sensitive: "BUTTON" matches, while "Button" is an ordinary class to
// register. Values below 0x10000 are class atoms rather than pointers, so they are turned away
// before strcmp would read through them.
bool IsStandardControlClass(const char* className) {
  if (!className || reinterpret_cast<uintptr_t>(className) < 0x10000) return false;
  for (const char* name : kStandardControlClasses)
    if (std::strcmp(name, className) == 0) return true;
  return false;
}

// Associating a null context turns the input method off and returns the previous context. The
// destructor hands that one back, so it has to run while the window still exists.
CIME::CIME(HWND window) : m_hWnd(window), m_hIMC(ImmAssociateContext(window, nullptr)) {}

CIME::~CIME() {
  if (m_hIMC) ImmAssociateContext(m_hWnd, m_hIMC);
}

CWindow::CWindow()
    : m_hWnd(nullptr),
      m_hMenu(nullptr),
      m_pIME(nullptr),
      m_PrevWndProc(nullptr),
      m_pChangeDisplay(nullptr),
      m_FullScreenBitDepth(0) {
  ClearInfo();
  _CreateChangeDisplay(0);
}

CWindow::~CWindow() {
  // Destroy comes first because leaving full screen needs the changer. In a destructor the virtual
  // call stays at CWindow, so a derived class must take down its own parts in its own destructor.
  Destroy();
  _ReleaseChangeDisplay();
}

void CWindow::SetDirectDrawChangerFactory(ChangeDisplayFactory factory) { g_DirectDrawChangerFactory = factory; }

void CWindow::ClearInfo() {
  std::memset(&m_Info.m_WndClass, 0, sizeof(m_Info.m_WndClass));
  m_Info.m_Title.clear();
  m_Info.m_Style = m_Info.m_ExStyle = 0;
  m_Info.m_X = m_Info.m_Y = m_Info.m_Width = m_Info.m_Height = 0;
  m_Info.m_hParent = nullptr;
  m_Info.m_IsCenter = m_Info.m_IsClientSize = m_Info.m_IsFocus = false;
  m_Info.m_hMenu = nullptr;
  m_ClassName.clear();
  m_MenuName.clear();
}

bool CWindow::Create(CWindowInfo* info) {
  Thread::CCriticalLock lock(&m_Lock);
  return _Create(info);
}

bool CWindow::_Create(CWindowInfo* info) {
  // Destroying first makes the object reusable. Destroy takes m_Lock again under Create, so the
  // lock must be re-entrant on one thread.
  Destroy();
  WNDCLASSEXA& windowClass = info->m_WndClass;
  windowClass.lpfnWndProc = _WndProc;
  bool classMenu = windowClass.lpszMenuName != nullptr;
  RECT rect{0, 0, info->m_Width, info->m_Height};
  if (info->m_IsClientSize) AdjustWindowRectEx(&rect, info->m_Style, classMenu, info->m_ExStyle);
  int outerWidth = rect.right - rect.left, outerHeight = rect.bottom - rect.top;
  if (info->m_IsCenter) {
    ScreenSize screen;
    info->m_X = (screen.width - outerWidth) / 2;
    info->m_Y = (screen.height - outerHeight) / 2;
  }
  bool standardControl = IsStandardControlClass(windowClass.lpszClassName);
  HINSTANCE instance = windowClass.hInstance;
  if (!standardControl) {
    WNDCLASSEXA known;
    std::memset(&known, 0, sizeof(known));
    known.cbSize = sizeof(known);
    if (!GetClassInfoExA(instance, windowClass.lpszClassName, &known)) {
      // The menu name is held back during registration, because CreateWindowExA would otherwise
      // load the class menu itself beside the one loaded below. The caller's record gets the name
      // back at once.
      LPCSTR menuName = windowClass.lpszMenuName;
      windowClass.lpszMenuName = nullptr;
      ATOM atom = RegisterClassExA(&windowClass);
      windowClass.lpszMenuName = menuName;
      if (!atom) {
        Destroy();
        return false;
      }
    }
  }
  // WS_VISIBLE is held back so that the window shows only once the object pointer and the CIME are
  // in place. For a standard control the menu argument carries the control id.
  m_hWnd = CreateWindowExA(info->m_ExStyle, windowClass.lpszClassName, info->m_Title.c_str(),
                           info->m_Style & ~WS_VISIBLE, info->m_X, info->m_Y, outerWidth, outerHeight,
                           info->m_hParent, standardControl ? info->m_hMenu : nullptr, instance, nullptr);
  if (!m_hWnd) {
    Destroy();
    return false;
  }
  // The copied record still points at the caller's strings, so both names are moved into members
  // that live as long as the object.
  m_Info = *info;
  m_ClassName = windowClass.lpszClassName;
  m_Info.m_WndClass.lpszClassName = m_ClassName.c_str();
  if (classMenu) {
    m_MenuName = windowClass.lpszMenuName;
    m_Info.m_WndClass.lpszMenuName = m_MenuName.c_str();
  }
  if (!standardControl && HasMenu()) {
    m_hMenu = LoadMenuA(instance, m_Info.m_WndClass.lpszMenuName);
    if (m_hMenu)
      ::SetMenu(m_hWnd, m_hMenu);
    else
      m_Info.m_WndClass.lpszMenuName = nullptr;
  }
  // From here messages reach this object. For a control this has to come before the procedure
  // swap, or messages in between would go to DefWindowProcA instead of the control.
  SetWindowLongA(m_hWnd, GWL_USERDATA, reinterpret_cast<LONG_PTR>(this));
  if (info->m_IsFocus) ::SetFocus(m_hWnd);
  m_pIME = new CIME(m_hWnd);
  m_PrevWndProc = nullptr;
  if (standardControl) {
    m_PrevWndProc = reinterpret_cast<WNDPROC>(GetWindowLongA(m_hWnd, GWL_WNDPROC));
    SetWindowLongA(m_hWnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&_WndProc));
  }
  if (info->m_Style & WS_VISIBLE) {
    ShowWindow(m_hWnd, SW_SHOW);
    UpdateWindow(m_hWnd);
    BringWindowToTop(m_hWnd);
  }
  return true;
}

void CWindow::Destroy() {
  Thread::CCriticalLock lock(&m_Lock);
  _Destroy();
}

void CWindow::_Destroy() {
  // Leaves full screen while the window still exists, so the desktop mode and the windowed style
  // come back first.
  SetFullScreen(0);
  if (m_hWnd) {
    delete m_pIME;
    m_pIME = nullptr;
    // DestroyWindow also destroys an attached menu; detaching it leaves DestroyMenu below as the
    // only release.
    if (m_hMenu) ::SetMenu(m_hWnd, nullptr);
    DestroyWindow(m_hWnd);
  }
  if (m_hMenu) DestroyMenu(m_hMenu);
  m_hWnd = nullptr;
  m_hMenu = nullptr;
  m_PrevWndProc = nullptr;
  ClearInfo();
}

bool CWindow::Show() { return m_hWnd && (ShowWindow(m_hWnd, SW_SHOW), true); }
bool CWindow::Hide() { return m_hWnd && (ShowWindow(m_hWnd, SW_HIDE), true); }

bool CWindow::ShowAnimate(DWORD milliseconds) {
  if (!IsWindows2000OrLater()) return Show();
  return AnimateWindow(m_hWnd, milliseconds, AW_BLEND | AW_ACTIVATE) != FALSE;
}

bool CWindow::HideAnimate(DWORD milliseconds) {
  if (!IsWindows2000OrLater()) return Hide();
  return AnimateWindow(m_hWnd, milliseconds, AW_BLEND | AW_HIDE) != FALSE;
}

bool CWindow::SetStyle(DWORD style) {
  if (SetWindowLongA(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(style)) == 0) return false;
  return SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE) != FALSE;
}

bool CWindow::SetExStyle(DWORD exStyle) {
  if (SetWindowLongA(m_hWnd, GWL_EXSTYLE, static_cast<LONG_PTR>(exStyle)) == 0) return false;
  return SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE) != FALSE;
}

bool CWindow::SetPosition(int x, int y) { return SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE) != FALSE; }

bool CWindow::SetClientSize(int width, int height) {
  if (!m_hWnd) return false;
  RECT rect{0, 0, width, height};
  DWORD style = static_cast<DWORD>(GetWindowLongA(m_hWnd, GWL_STYLE));
  DWORD exStyle = static_cast<DWORD>(GetWindowLongA(m_hWnd, GWL_EXSTYLE));
  bool menu = !m_Info.m_hParent && HasMenu() && GetMenu(m_hWnd);
  if (!AdjustWindowRectEx(&rect, style, menu, exStyle)) return false;
  // SetPosition does not update the stored place, so without centring a resize brings a moved
  // window back to m_X and m_Y.
  if (m_Info.m_IsCenter) {
    ScreenSize screen;
    m_Info.m_X = (screen.width - rect.right - rect.left) / 2;
    m_Info.m_Y = (screen.height - rect.bottom - rect.top) / 2;
  }
  if (!SetWindowPos(m_hWnd, nullptr, m_Info.m_X, m_Info.m_Y, rect.right - rect.left, rect.bottom - rect.top,
                    SWP_NOZORDER))
    return false;
  m_Info.m_Width = width;
  m_Info.m_Height = height;
  return true;
}

bool CWindow::SetSize(int width, int height) {
  return SetWindowPos(m_hWnd, nullptr, 0, 0, width, height, SWP_NOMOVE) != FALSE;
}

bool CWindow::SetTitle(const char* title) { return SetWindowTextA(m_hWnd, title) != FALSE; }

std::string CWindow::GetTitle() {
  char title[kTitleBufferSize];
  if (!m_hWnd || GetWindowTextA(m_hWnd, title, sizeof(title)) <= 0) return std::string();
  return title;
}

void CWindow::ResetStyle() { SetStyle(m_Info.m_Style); }
void CWindow::ResetExStyle() { SetExStyle(m_Info.m_ExStyle); }
void CWindow::ResetClientSize() { SetClientSize(m_Info.m_Width, m_Info.m_Height); }

bool CWindow::ResetPosition() {
  if (!m_hWnd) return false;
  POINT position{m_Info.m_X, m_Info.m_Y};
  if (m_Info.m_IsCenter) {
    RECT rect;
    if (!GetWindowRect(m_hWnd, &rect)) return false;
    position = PlacementOf(rect);
  }
  return SetWindowPos(m_hWnd, nullptr, position.x, position.y, 0, 0, SWP_NOSIZE) != FALSE;
}

// With an outer size of 1286 by 742 on a 1920 by 1080 screen, centring gives (1920 - 1286) / 2 =
// 317 and (1080 - 742) / 2 = 169.
POINT CWindow::PlacementOf(const RECT& outer) {
  if (!m_Info.m_IsCenter) return POINT{m_Info.m_X, m_Info.m_Y};
  ScreenSize screen;
  return POINT{(screen.width + outer.left - outer.right) / 2, (screen.height + outer.top - outer.bottom) / 2};
}

RECT CWindow::StoredOuterRect() {
  RECT rect{0, 0, m_Info.m_Width, m_Info.m_Height};
  AdjustWindowRectEx(&rect, m_Info.m_Style, m_hMenu != nullptr, m_Info.m_ExStyle);
  return rect;
}

void CWindow::GetClientSize(int& width, int& height) {
  width = m_Info.m_Width;
  height = m_Info.m_Height;
}

bool CWindow::IsActive() { return m_hWnd && GetActiveWindow() == m_hWnd && !::IsIconic(m_hWnd); }
bool CWindow::IsIconic() { return ::IsIconic(m_hWnd) != FALSE; }
bool CWindow::HasMenu() { return m_Info.m_WndClass.lpszMenuName != nullptr; }
bool CWindow::SetFocus() { return m_hWnd && ::SetFocus(m_hWnd) != nullptr; }

void CWindow::AddMsgHook(IWinMsgHook* hook) { m_HookList.Add(hook); }
void CWindow::RemoveMsgHook(IWinMsgHook* hook) { m_HookList.Remove(hook); }

// An OnMessage override or a hook stops a message only with a non-zero result. For a subclassed
// control m_PrevWndProc is its own procedure, so messages nobody takes keep it working.
LRESULT CWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (LRESULT result = OnMessage(window, message, wParam, lParam)) return result;
  return m_HookList.Dispatch(window, message, wParam, lParam, m_PrevWndProc, true);
}

LRESULT CWindow::OnMessage(HWND, UINT, WPARAM, LPARAM) { return 0; }

LRESULT CALLBACK CWindow::_WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* object = reinterpret_cast<IWindow*>(GetWindowLongA(window, GWL_USERDATA));
  // Messages sent inside CreateWindowExA, WM_CREATE among them, arrive before the pointer is
  // stored and get default handling.
  if (!object) return DefWindowProcA(window, message, wParam, lParam);
  return object->WindowProc(window, message, wParam, lParam);
}

bool CWindow::SetFullScreen(int bitDepth) {
  if (!m_pChangeDisplay) return false;
  if (bitDepth != 0) {
    if (m_hMenu) ::SetMenu(m_hWnd, nullptr);
    SetWindowLongA(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(kFullScreenStyle));
    SetWindowLongA(m_hWnd, GWL_EXSTYLE, 0);
    SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, m_Info.m_Width, m_Info.m_Height, SWP_FRAMECHANGED);
    if (!m_pChangeDisplay->ChangeDisplay(m_Info.m_Width, m_Info.m_Height, bitDepth)) {
      // A failed switch still counts as changed in the Win32 changer, so the nested call finds
      // IsFullScreen true, resets the mode and restores frame and menu.
      SetFullScreen(0);
      return false;
    }
  } else {
    if (!IsFullScreen()) return true;
    // The mode must be reset before PlacementOf reads the screen size: a window 1286 wide would be
    // centred at -3 on a 1280 screen, but at 317 on a 1920 desktop.
    if (!m_pChangeDisplay->Reset()) return false;
    if (m_hMenu) ::SetMenu(m_hWnd, m_hMenu);
    RECT outer = StoredOuterRect();
    POINT position = PlacementOf(outer);
    SetWindowLongA(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(m_Info.m_Style));
    SetWindowLongA(m_hWnd, GWL_EXSTYLE, static_cast<LONG_PTR>(m_Info.m_ExStyle));
    SetWindowPos(m_hWnd, HWND_NOTOPMOST, position.x, position.y, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_FRAMECHANGED);
  }
  m_FullScreenBitDepth = bitDepth;
  return true;
}

// A depth counts only if the changer accepts all six sizes, three at 4:3 and three at 16:9; the
// first refusal ends the search.
bool CWindow::IsSupportedBitDepth(int bitDepth) {
  if (!m_pChangeDisplay) return false;
  static const SIZE kSizes[] = {{800, 600}, {1024, 768}, {1280, 960}, {800, 450}, {1024, 576}, {1280, 720}};
  for (const SIZE& size : kSizes)
    if (!m_pChangeDisplay->IsSupported(size.cx, size.cy, bitDepth)) return false;
  return true;
}

void CWindow::SetChangeDisplayType(int type) { _CreateChangeDisplay(type); }

// The old changer goes first and its pointer becomes null, so the fallback also covers a factory
// that returns null. The window owns the result and deletes it.
void CWindow::_CreateChangeDisplay(int type) {
  _ReleaseChangeDisplay();
  if (type == 1 && g_DirectDrawChangerFactory) m_pChangeDisplay = g_DirectDrawChangerFactory();
  if (!m_pChangeDisplay) m_pChangeDisplay = new CChangeDisplayWin32API();
}

void CWindow::_ReleaseChangeDisplay() {
  delete m_pChangeDisplay;
  m_pChangeDisplay = nullptr;
}

bool CWindow::IsFullScreen() { return m_pChangeDisplay && m_pChangeDisplay->IsChanged(); }

}  // namespace VostGameSDK4th::Base::AppFrame
