/*
 * Runs a window's whole life on one thread and gives the game loop access to it. Run starts the
 * thread and waits on an event while ThreadProc creates the window, registers the application with
 * the manager and enters Main. A close request travels as a posted WM_CLOSE through the pump to
 * OnClose, which requests the stop that ends the loop, and ThreadProc then tears the window down.
 * CAppFrame finds its application by the current thread, so it has to be constructed after that
 * registration.
 */
#include "sdk/base/app/AppBase.h"

#include "sdk/base/app/AppManager.h"
#include "sdk/base/debug/DebugLog.h"
#include "sdk/base/debug/StartUpTimes.h"
#include "sdk/base/window/Window.h"

namespace VostGameSDK4th::Base::AppFrame {
namespace {

constexpr DWORD kCreateWindowTimeout = 10000;
constexpr DWORD kMainLoopWait = 16;
constexpr DWORD kFrameLoopSleep = 20;

// Set while any application asks its close question; a nested WM_CLOSE is then swallowed.
bool g_IsConfirmingClose = false;

// Both stay null until SetSoundDeviceHooks is called, so they are tested before each use.
CAppFrame::WindowDeviceHook g_OpenSoundDevice = nullptr;
CAppFrame::WindowDeviceHook g_CloseSoundDevice = nullptr;

}  // namespace

CAppBase::CAppBase() : m_pWindow(nullptr), m_IsForceClose(false), m_IsQuitOnDestroy(true) { m_CreateWndEvent.Reset(); }

CAppBase::~CAppBase() {
  Thread::CThread::RequestStop();
  // Inside a destructor this virtual call resolves to CAppBase's own version, so a derived
  // override does not run here.
  DeleteWindowObject();
  Stop();
}

bool CAppBase::Run() {
  if (!Start(0)) return false;
  if (m_CreateWndEvent.Wait(kCreateWindowTimeout) != 0)
    DebugLog("CAppBase::Run() m_CreateWndEventがタイムアウトした");
  return GetWindow() != nullptr;
}

void CAppBase::ThreadProc() {
  if (!m_IntervalTimer.IsRunning()) m_IntervalTimer.Start(0);
  CreateWindowObject();
  m_IsForceClose = false;
  CAppManager* manager = CAppManager::GetInstance();
  // Registration has to come before the hook: AddWinMsgHook finds the window through this thread's
  // registered application and does nothing if there is none.
  manager->RegisterAppBase(this);
  manager->AddWinMsgHook(this);
  CWindowInfo info;
  OnCreateWindowBefore();
  GetWindowInfo(&info);
  if (!m_pWindow->Create(&info)) {
    // Deleted before the event is set, so the waiting Run sees a null window and returns false.
    DeleteWindowObject();
    // The waiting Run is released before the message is logged, so logging never waits on it.
    m_CreateWndEvent.Set();
    DebugLog("CAppBase::ThreadProc() ウィンドウ作成に失敗しました");
    m_IntervalTimer.RequestStop();
    manager->UnregisterAppBase(this);
    return;
  }
  BringWindowToTop(GetHWnd());
  Auxiliary::CStartUpTimes::GetInstance()->Mark("ウィンドウ作成");
  m_CreateWndEvent.Set();
  Main();
  OnMainEnd();
  m_pWindow->Destroy();
  // The message hook is still attached here, so messages left in the queue are dispatched before
  // the application unregisters.
  PumpWindowMessage();
  m_IntervalTimer.RequestStop();
  if (m_IsQuitOnDestroy) Thread::CThreadManager::GetInstance()->StopAll();
  RequestQuit();
  // Needs the registration too, so it precedes UnregisterAppBase.
  manager->RemoveWinMsgHook(this);
  manager->UnregisterAppBase(this);
}

void CAppBase::Main() {
  while (PumpMessage()) Sleep(kMainLoopWait);
}

void CAppBase::Close() { PostMessageA(GetHWnd(), WM_CLOSE, 0, 0); }

void CAppBase::ForceClose() {
  // Set before the message is posted, so OnClose already sees it when WM_CLOSE is handled.
  m_IsForceClose = true;
  Close();
}

// Drains the queue first, so a close accepted during this pass is seen by the IsRunning check that
// follows.
bool CAppBase::PumpMessage() {
  PumpWindowMessage();
  return IsRunning();
}

void CAppBase::PumpWindowMessage() {
  MSG msg;
  // A null window takes messages for the calling thread only, so this must run on the thread that
  // created the window. WM_QUIT is removed like the rest and does not end the main loop.
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

void CAppBase::RequestQuit() { Thread::CThread::RequestStop(); }

HWND CAppBase::GetHWnd() { return m_pWindow ? m_pWindow->GetHWnd() : nullptr; }

void CAppBase::CreateWindowObject() {
  // SetWindowObject overwrites the pointer without deleting, so the former window has to go first.
  DeleteWindowObject();
  SetWindowObject(new CWindow());
}

void CAppBase::DeleteWindowObject() {
  delete m_pWindow;
  m_pWindow = nullptr;
}

LRESULT CAppBase::OnWindowMessage(HWND, UINT message, WPARAM, LPARAM) {
  switch (message) {
    case WM_DESTROY:
      if (m_IsQuitOnDestroy) PostQuitMessage(0);
      return 0;
    case WM_CLOSE:
      return OnClose();
    default:
      return 0;
  }
}

// WM_CLOSE never reaches the default procedure: the main routine sees PumpMessage turn false
// and the application thread destroys the window itself.
LRESULT CAppBase::OnClose() {
  // A forced close skips both the lock and the question.
  if (!m_IsForceClose) {
    Thread::CCriticalLock lock(&m_CloseLock);
    if (g_IsConfirmingClose) return 1;
    g_IsConfirmingClose = true;
    bool confirmed = ConfirmClose();
    g_IsConfirmingClose = false;
    if (!confirmed) return 1;
  }
  RequestQuit();
  return 1;
}

// Set these before constructing a frame: the constructor calls open once and does not retry later.
void CAppFrame::SetSoundDeviceHooks(WindowDeviceHook open, WindowDeviceHook close) {
  g_OpenSoundDevice = open;
  g_CloseSoundDevice = close;
}

CAppFrame::CAppFrame()
    : m_pAppBase(nullptr),
      m_hWnd(nullptr),
      m_IsSupported16(false),
      m_IsSupported24(false),
      m_IsSupported32(false),
      m_hSoundWnd(CAppManager::GetInstance()->GetHWnd()) {
  if (g_OpenSoundDevice) g_OpenSoundDevice(m_hSoundWnd);
  CAppManager* manager = CAppManager::GetInstance();
  manager->RegisterAppFrame(this);
  m_pAppBase = manager->GetAppBase();
  m_hWnd = manager->GetHWnd();
  // Without a registered application there is no window, and the three flags stay false. They are
  // read once here and later answered from the cache.
  if (IWindow* window = Window()) {
    m_IsSupported16 = window->IsSupportedBitDepth(16);
    m_IsSupported24 = window->IsSupportedBitDepth(24);
    m_IsSupported32 = window->IsSupportedBitDepth(32);
  }
}

CAppFrame::~CAppFrame() {
  CAppManager::GetInstance()->UnregisterAppFrame(this);
  if (g_CloseSoundDevice) g_CloseSoundDevice(m_hSoundWnd);
}

// Refreshes the application and window but leaves m_hSoundWnd alone, so the destructor closes the
// device on the same window the constructor opened.
void CAppFrame::Run() {
  m_pAppBase = CAppManager::GetInstance()->GetAppBase();
  m_hWnd = CAppManager::GetInstance()->GetHWnd();
  Main();
}

void CAppFrame::Main() {
  while (PumpMessage()) ::Sleep(kFrameLoopSleep);
}

void CAppFrame::Close() {
  if (m_pAppBase) m_pAppBase->Close();
}

void CAppFrame::ForceClose() {
  if (m_pAppBase) m_pAppBase->ForceClose();
}

void CAppFrame::RequestQuit() {
  if (m_pAppBase) m_pAppBase->RequestQuit();
}

// With no application this is false, so Main returns at once.
bool CAppFrame::PumpMessage() { return m_pAppBase && m_pAppBase->PumpMessage(); }

bool CAppFrame::SetFullScreen(int bitDepth) {
  IWindow* window = Window();
  return window && window->SetFullScreen(bitDepth);
}

bool CAppFrame::IsSupportedBitDepth(int bitDepth) {
  switch (bitDepth) {
    // Depth 0 is accepted without asking the window, while an unlisted depth such as 8 is refused.
    case 0: return true;
    case 16: return m_IsSupported16;
    case 24: return m_IsSupported24;
    case 32: return m_IsSupported32;
    default: return false;
  }
}

bool CAppFrame::IsFullScreen() {
  IWindow* window = Window();
  return window && window->IsFullScreen();
}

int CAppFrame::GetFullScreenBitDepth() {
  IWindow* window = Window();
  return window ? window->GetFullScreenBitDepth() : 0;
}

}  // namespace VostGameSDK4th::Base::AppFrame
