/*
 * Shows debug log lines in a list box that lives on an application thread of its own. A logging
 * thread only puts its line in m_Pending under m_PendingLock and posts a message; the window's
 * thread then swaps the queue out and fills the list. Open, or the first line or clear to arrive,
 * starts the application, and m_IsStarted keeps that to a single start.
 */
#include "sdk/base/app/DebugWindowApplication.h"

#include "sdk/base/file/AppInitializer.h"
#include "sdk/base/thread/StaticInstance.h"

namespace VostGameSDK4th::Base::Auxiliary {
namespace {

// Asks the window's own thread to take the lines handed over.
constexpr UINT kShowPendingLines = WM_APP + 0x129;
constexpr DWORD kListWindowStyle = 0x10EF0100;

}  // namespace

CDebugWindowApplication* CDebugWindowApplication::GetInstance() {
  return Thread::StaticInstance<CDebugWindowApplication>::Get();
}

void CDebugWindowApplication::Enable() {
  // Must come first: the constructor attaches the sink, and CDebugWindow::Enable opens only a sink
  // it finds attached.
  GetInstance();
  CDebugWindow::GetInstance()->Enable();
}

void CDebugWindowApplication::_OnExit() {
  ForceClose();
  RequestQuit();
}

CDebugWindowApplication::CDebugWindowApplication() : m_IsClearPending(false), m_IsStarted(false) {
  // The log is built first, so it outlives its sink at exit.
  CDebugWindow::GetInstance()->SetWindowSink(this);
  SetQuitOnDestroy(false);
  AppFrame::CAppInitializer::AddExitCallback(
      new Template::function_callback_vm0<CDebugWindowApplication>(this, &CDebugWindowApplication::_OnExit));
}

void CDebugWindowApplication::Main() {
  // HandOver posts nothing while there is no window handle, so these lines would otherwise wait
  // for the next one logged.
  ShowPendingLines();  // what was logged while the window was being made
  CAppBase::Main();
}

CDebugWindowApplication::~CDebugWindowApplication() {
  // Detaching takes the log's output lock, so an Output call in progress ends first and no later
  // one reaches this object.
  CDebugWindow::GetInstance()->SetWindowSink(nullptr);
  Stop();
}

void CDebugWindowApplication::GetWindowInfo(AppFrame::CWindowInfo* info) {
  // The window is itself a list box, so the LB_ messages go straight to its handle.
  info->m_WndClass.lpszClassName = "LISTBOX";
  info->m_Title = "デバッグ表示";
  info->m_Style = kListWindowStyle;
  info->m_X = 0;
  info->m_Y = 0;
  info->m_IsCenter = false;
  info->m_Width = 300;
  info->m_Height = 150;
}

void CDebugWindowApplication::Open() {
  {
    Thread::CCriticalLock lock(&m_PendingLock);
    if (m_IsStarted || GetHWnd()) return;
    m_IsStarted = true;
  }
  // Runs outside the lock: Run waits for the window, and lines logged while it is made need
  // m_PendingLock in HandOver.
  Run();
}

// The window is started without waiting for it; a failed start is not tried again.
void CDebugWindowApplication::StartOnce() {
  // HandOver holds m_PendingLock here, which makes the test and the set one step.
  if (m_IsStarted || GetHWnd()) return;
  m_IsStarted = true;
  Start(0);
}

void CDebugWindowApplication::Output(const char* line) {
  std::string text(line ? line : "");
  HandOver(&text);
}

void CDebugWindowApplication::Clear() { HandOver(nullptr); }

void CDebugWindowApplication::HandOver(const std::string* line) {
  {
    Thread::CCriticalLock lock(&m_PendingLock);
    // Once the window has been closed its lines go nowhere.
    if (m_IsStarted && !IsRunning()) return;
    if (line) {
      m_Pending.push_back(*line);
    } else {
      // Lines queued before the clear go too, later ones stay: "a", clear, "b" leaves only "b" in
      // the list.
      m_Pending.clear();
      m_IsClearPending = true;
    }
    StartOnce();
  }
  if (HWND window = GetHWnd()) PostMessageA(window, kShowPendingLines, 0, 0);
}

void CDebugWindowApplication::ShowPendingLines() {
  std::deque<std::string> lines;
  bool clear;
  {
    Thread::CCriticalLock lock(&m_PendingLock);
    // Swapping keeps the lock short, so loggers need not wait while the list is filled.
    lines.swap(m_Pending);
    clear = m_IsClearPending;
    m_IsClearPending = false;
  }
  HWND window = GetHWnd();
  if (!window) return;
  if (clear) SendMessageA(window, LB_RESETCONTENT, 0, 0);
  for (const std::string& line : lines) {
    SendMessageA(window, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    LRESULT count = SendMessageA(window, LB_GETCOUNT, 0, 0);
    // Indexes start at 0: with three lines in the list the newest is number 2.
    if (count != LB_ERR) SendMessageA(window, LB_SETCURSEL, static_cast<WPARAM>(count - 1), 0);
  }
}

LRESULT CDebugWindowApplication::OnWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kShowPendingLines) {
    ShowPendingLines();
    return 1;
  }
  return CAppBase::OnWindowMessage(window, message, wParam, lParam);
}

}  // namespace VostGameSDK4th::Base::Auxiliary
