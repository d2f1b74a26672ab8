// The window sink of the debug log: a small list-box window titled "デバッグ表示" that runs as an
// application of its own beside the game's, showing every logged line, the newest selected.
// Closing it leaves the program running.
#pragma once

#include "sdk/base/app/AppBase.h"
#include "sdk/base/debug/DebugWindow.h"
#include "sdk/base/thread/CriticalSection.h"

#include <deque>
#include <string>

namespace VostGameSDK4th::Base::Auxiliary {

class CDebugWindowApplication : public AppFrame::CAppBase, public IDebugWindowSink {
 public:
  // Switches the debug log's window sink on, which opens the window.
  static void Enable();
  static CDebugWindowApplication* GetInstance();

  // Attaches itself to the debug log as its window sink and registers _OnExit with the
  // application initializer.
  CDebugWindowApplication();
  ~CDebugWindowApplication() override;

  void Main() override;
  void GetWindowInfo(AppFrame::CWindowInfo* info) override;
  LRESULT OnWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

  // Called under the log's output lock: the line is handed over and the call returns at once,
  // so logging never waits for the window (nor for its creation).
  void Output(const char* line) override;
  void Clear() override;
  // Runs the window's application unless it is running; returns once its window exists.
  void Open() override;
  // Closes the window; the program's exit callbacks call it.
  void _OnExit();

 private:
  void StartOnce();
  void HandOver(const std::string* line);
  void ShowPendingLines();

  Thread::CCriticalSection m_PendingLock;
  std::deque<std::string> m_Pending;
  bool m_IsClearPending;
  bool m_IsStarted;
};

}  // namespace VostGameSDK4th::Base::Auxiliary
