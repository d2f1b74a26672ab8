#include <gtest/gtest.h>

#include "platform/win32/Windows.h"
#include "sdk/base/app/DebugWindowApplication.h"
#include "sdk/base/debug/DebugLog.h"
#include "sdk/base/file/AppInitializer.h"
#include "sdk/base/thread/ThreadManager.h"

#include <cstdlib>
#include <cstring>

namespace VostGameSDK4th::Base::Auxiliary {
namespace {

// Polls the list box (its own thread fills it) until it holds exactly `count` lines or a second passes.
LRESULT WaitForLines(HWND list, LRESULT count) {
  LRESULT now = 0;
  for (int i = 0; i < 100 && (now = SendMessageA(list, LB_GETCOUNT, 0, 0)) != count; ++i) Sleep(10);
  return now;
}

// The debug window is process-wide, so its life runs in a process of its own.
void ShowLinesThenClose() {
  DebugLog("before the window");  // no sink yet: goes nowhere
  CDebugWindowApplication::Enable();
  CDebugWindowApplication* application = CDebugWindowApplication::GetInstance();
  HWND list = application->GetHWnd();
  if (!list) std::exit(2);
  char title[64] = {};
  GetWindowTextA(list, title, sizeof(title));
  if (std::strcmp(title, "デバッグ表示") != 0) std::exit(3);
  DebugLog("first %d", 1);
  DebugLog("second 100%%\n");
  if (WaitForLines(list, 2) != 2) std::exit(4);
  char text[64] = {};
  SendMessageA(list, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(text));
  if (std::strcmp(text, "second 100%") != 0) std::exit(5);
  if (SendMessageA(list, LB_GETCURSEL, 0, 0) != 1) std::exit(6);  // the newest line is selected
  CDebugWindow::GetInstance()->Clear();
  DebugLog("third");
  if (WaitForLines(list, 1) != 1) std::exit(7);
  // Closing the window ends only the window.
  application->_OnExit();
  application->Stop();
  if (IsWindow(list)) std::exit(8);
  DebugLog("after the window");
  std::exit(0);
}

TEST(DebugWindowApplicationDeathTest, ShowsLoggedLinesUntilClosed) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ShowLinesThenClose(), ::testing::ExitedWithCode(0), "");
}

// Polls until the window is gone or two seconds pass.
bool WindowCloses(HWND window) {
  for (int i = 0; i < 200 && IsWindow(window); ++i) Sleep(10);
  return !IsWindow(window);
}

// Enabling the log's window sink opens the window before any line is logged; the application
// initializer's exit callbacks close it.
void OpenOnEnableAndCloseAtExit() {
  // Every thread stop has been asked already (as when the game window ends the program), so the
  // initializer's own stop of all threads returns at once and only the exit callback is left.
  Thread::CThreadManager::GetInstance()->StopAll();
  CDebugWindowApplication* application = CDebugWindowApplication::GetInstance();
  CDebugWindow::GetInstance()->Enable();
  HWND list = application->GetHWnd();
  if (!list) std::exit(2);
  delete new AppFrame::CAppInitializer(nullptr, nullptr, GetCommandLineA(), SW_SHOWNORMAL);
  if (!WindowCloses(list)) std::exit(3);
  std::exit(0);
}

TEST(DebugWindowApplicationDeathTest, EnableOpensTheWindowAndTheExitCallbackClosesIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(OpenOnEnableAndCloseAtExit(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace VostGameSDK4th::Base::Auxiliary
