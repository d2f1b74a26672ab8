/*
 * Runs real applications and checks their life from start to stop. The test thread calls Run,
 * talks to the window with SendMessageA, and reads the results once Stop has returned. Covered are
 * refused, accepted, forced and nested closes, a failed start, full-screen changes, and a frame on
 * a thread without an application. A whole program end is checked in a child process.
 */
#include <gtest/gtest.h>

#include "platform/win32/user/UserControl.h"
#include "sdk/base/app/AppBase.h"
#include "sdk/base/app/AppManager.h"
#include "sdk/base/app/GameAppBase.h"

#include <atomic>
#include <cstdlib>
#include <thread>

namespace VostGameSDK4th::Base::AppFrame {
namespace {

// A small application: it keeps running when its window is destroyed, so the process's other
// framework threads are never asked to stop, and it counts its close questions.
class TestApp : public CGameAppBase {
 public:
  TestApp() { SetQuitOnDestroy(false); }
  // Stops here, while the overrides and members that the application thread uses still exist.
  ~TestApp() override { Stop(); }
  void GetWindowInfo(CWindowInfo* info) override {
    info->m_Width = 320;
    info->m_Height = 240;
    info->m_Title = "test";
    // Registering a class with a cbSize of 0 fails, and the separate name keeps creation from
    // finding a class registered earlier.
    if (failCreation) {
      info->m_WndClass.lpszClassName = "Unregistrable";
      info->m_WndClass.cbSize = 0;
    }
  }
  bool ConfirmClose() override {
    ++questions;
    // Sent from the window's own thread, so the window procedure is entered again before this call
    // returns. If the second close asked too, the questions would nest without end.
    if (askAgain) SendMessageA(GetHWnd(), WM_CLOSE, 0, 0);  // a second close while asking
    return answer;
  }
  void OnMainEnd() override { mainEnded = true; }
  // Atomic because the application thread and the test thread share these; failCreation is plain
  // since it is set before Run.
  std::atomic<int> questions{0};
  std::atomic<bool> answer{false};
  std::atomic<bool> askAgain{false};
  std::atomic<bool> mainEnded{false};
  bool failCreation = false;
};

TEST(AppBaseTest, RunReturnsOnceTheWindowExists) {
  TestApp app;
  ASSERT_TRUE(app.Run());
  HWND window = app.GetHWnd();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(IsWindow(window));
  EXPECT_NE(GetWindowThreadProcessId(window, nullptr), GetCurrentThreadId());
  EXPECT_TRUE(app.IsRunning());
  // The answer comes back once the application thread has handled the message.
  EXPECT_EQ(SendMessageA(window, WM_CLOSE, 0, 0), 1);
  EXPECT_EQ(app.questions, 1);
  EXPECT_TRUE(app.IsRunning());
  EXPECT_TRUE(IsWindow(window));
  app.answer = true;
  // The result is 1 for the refused close and for the accepted one: it tells that the message was
  // handled, not that the window closed.
  EXPECT_EQ(SendMessageA(window, WM_CLOSE, 0, 0), 1);
  app.Stop();
  EXPECT_TRUE(app.mainEnded);
  EXPECT_FALSE(IsWindow(window));
  // One question was refused and one accepted.
  EXPECT_EQ(app.questions, 2);
}

TEST(AppBaseTest, ForceCloseSkipsTheQuestion) {
  TestApp app;
  ASSERT_TRUE(app.Run());
  HWND window = app.GetHWnd();
  app.ForceClose();
  app.Stop();
  EXPECT_EQ(app.questions, 0);
  EXPECT_FALSE(IsWindow(window));
}

TEST(AppBaseTest, ASecondCloseWhileAskingIsSwallowed) {
  TestApp app;
  app.askAgain = true;
  ASSERT_TRUE(app.Run());
  EXPECT_EQ(SendMessageA(app.GetHWnd(), WM_CLOSE, 0, 0), 1);
  EXPECT_EQ(app.questions, 1);
  // The answer is still false, so an ordinary close would be refused again.
  app.ForceClose();
  app.Stop();
}

TEST(AppBaseTest, FailedCreationReturnsAtOnce) {
  TestApp app;
  app.failCreation = true;
  EXPECT_FALSE(app.Run());
  app.Stop();
  EXPECT_EQ(app.GetWindow(), nullptr);
}

TEST(AppBaseTest, FullScreenChangesReachTheApplication) {
  // The second mode has the 320 by 240 size that TestApp gives its window. The modes must be in
  // place before Run, because Main changes the display on the application thread.
  const VostDisplayMode modes[] = {{1920, 1080, 32, 60}, {320, 240, 32, 60}};
  VostUseRecordedDisplay(modes, 2);
  struct FullScreenApp : TestApp {
    void OnFullScreenChanged(int bitDepth) override { changes.push_back(bitDepth); }
    void Main() override {
      // Built on the application thread, which is how the frame finds this application and its
      // window.
      CAppFrame frame;
      frameWindow = frame.GetHWnd();
      wentFullScreen = frame.SetFullScreen(32) && frame.IsFullScreen() && frame.GetFullScreenBitDepth() == 32;
      // A depth of 0 means windowed, so this reports the second change, and the list ends as 32,
      // 0.
      frame.SetFullScreen(0);
      frame.Run();
    }
    std::vector<int> changes;
    HWND frameWindow = nullptr;
    bool wentFullScreen = false;
  } app;
  ASSERT_TRUE(app.Run());
  app.ForceClose();
  // The application thread fills the vector and the plain members, so they are read only after
  // this.
  app.Stop();
  VostUseRecordedDisplay(nullptr, 0);
  EXPECT_TRUE(app.wentFullScreen);
  EXPECT_NE(app.frameWindow, nullptr);
  EXPECT_EQ(app.changes, (std::vector<int>{32, 0}));
}

TEST(AppFrameTest, WithoutAnApplicationEverythingAnswersNo) {
  CAppFrame frame;
  EXPECT_EQ(frame.GetAppBase(), nullptr);
  EXPECT_EQ(frame.GetHWnd(), nullptr);
  EXPECT_FALSE(frame.PumpMessage());
  frame.Main();  // returns at once
  // Windowed mode needs no display mode, so 0 is accepted even here.
  EXPECT_TRUE(frame.IsSupportedBitDepth(0));
  for (int depth : {15, 16, 24, 32}) EXPECT_FALSE(frame.IsSupportedBitDepth(depth)) << depth;
  EXPECT_FALSE(frame.SetFullScreen(32));
  EXPECT_FALSE(frame.IsFullScreen());
  EXPECT_EQ(frame.GetFullScreenBitDepth(), 0);
}

// The whole life of a program, in a process of its own since stopping every framework thread
// happens once per process.
void RunProgramToItsEnd() {
  // Unlike TestApp it leaves quit-on-destroy alone, so closing its window is expected to end the
  // other framework threads as well.
  struct Program : CGameAppBase {
    bool ConfirmClose() override { return true; }
  };
  auto* app = new Program();
  if (!app->Run()) std::exit(2);
  HWND window = app->GetHWnd();
  VostInjectClose(window);  // the window manager's close button
  Thread::CThreadManager::GetInstance()->WaitAll();
  bool ended = !IsWindow(window) && !app->IsRunning() && CAppManager::GetInstance()->GetAppBase() == nullptr;
  delete app;
  // Exit code 2 means the application did not start, 3 that a window, a running state or a
  // registration was left behind.
  std::exit(ended ? 0 : 3);
}

TEST(AppBaseDeathTest, CloseEndsEveryFrameworkThread) {
  // This style runs the test program afresh for the child, which therefore starts without threads
  // from earlier tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunProgramToItsEnd(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace VostGameSDK4th::Base::AppFrame
